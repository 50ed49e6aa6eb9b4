// Resource ids of the setup program, shared by its code and its resource script.
#pragma once

#define IDD_SETUP 100
#define IDD_PAGE_R14 101
#define IDD_PAGE_2000 102
#define IDD_PAGE_2004 103

#define IDI_SETUP 200

#define IDC_TAB 1001
#define IDC_PRODUCTS 1002
#define IDC_EXPLANATION 1003
#define IDC_INSTRUCTION 1004
#define IDC_LIST_LABEL 1005

#define IDS_TITLE_INSTALL 50
#define IDS_TITLE_REMOVE 51
#define IDS_OK_INSTALL 52
#define IDS_OK_REMOVE 53
#define IDS_DONE_INSTALL 54
#define IDS_DONE_REMOVE 55
#define IDS_NO_AUTOCAD 56
#define IDS_REGISTRY_FAILED 57
#define IDS_MISSING_FILES 58
#define IDS_UNKNOWN_ERROR 59
