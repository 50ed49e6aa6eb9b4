// Message boxes as the plug-in calls them: the Win32 form with owner, text, caption and style,
// and the class library's short form with the application's caption.
#pragma once

#include "platform/win/types.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONSTOP;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONMASK = 0xF0;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Texts are UTF-8. The owner window is accepted for the caller's sake; the front end decides
// where the box appears.
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);

// The class library's message box: the caption is the application's name.
int AfxMessageBox(const char* text, UINT style = MB_OK);

// The caption AfxMessageBox uses (the host application's name unless a program sets another).
void SetAfxMessageBoxCaption(const char* caption);
