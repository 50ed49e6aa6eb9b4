// The about box: the maker's contact data and three links. The data is read from MAKER.INI
// beside the plug-in, so that it can change without a new build.
#pragma once

#include <string>

#include "dialogs/small_controls.h"
#include "dialogs/templates.h"

struct ZTMakerData {
    std::string company, representative, address, telephone, fax, mail, web, software, softwareWeb;
};

// The maker's data from the file (MAKER.INI in the folder given, ending in a separator); the
// fields the file lacks stay empty.
ZTMakerData ReadMakerData(const std::string& folder);
// The same, from the plug-in's own folder.
ZTMakerData ReadMakerData();

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    ZTMakerData maker_;
    CHotStatic m_mail, m_web, m_software;
};
