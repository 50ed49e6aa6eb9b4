/*
 * Reads the maker's contact data from MAKER.INI, section Maker, and shows it in the about box,
 * turning the mail, web and software fields into links.
 */
#include "dialogs/about_dlg.h"

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "platform/win/private_profile.h"

namespace {
std::string profileValue(const std::string& file, const char* key) {
    // A missing key yields the empty default, and a longer value is cut to fit the buffer.
    char value[512] = "";
    GetPrivateProfileStringA("Maker", key, "", value, sizeof value, file.c_str());
    return value;
}
}  // namespace

ZTMakerData ReadMakerData(const std::string& folder) {
    // The folder is joined directly, so it must end in a separator.
    const std::string file = folder + "MAKER.INI";
    ZTMakerData data;
    data.company = profileValue(file, "Company");
    // A file that is there but cannot be read (not a regular file, too large, another
    // encoding) is said once; the box shows no maker data then.
    if (const std::string& problem = mvk::privateProfileLastError(); !problem.empty()) {
        ZTPrintf("\nERROR : Can't read the maker's data: %s.", problem.c_str());
        return data;
    }
    // Only the first read is checked for a file problem; the other keys are read only when it
    // found none.
    data.representative = profileValue(file, "Representative");
    data.address = profileValue(file, "Address");
    data.telephone = profileValue(file, "Telephone");
    data.fax = profileValue(file, "Fax");
    data.mail = profileValue(file, "Mail");
    data.web = profileValue(file, "Web");
    data.software = profileValue(file, "Software");
    data.softwareWeb = profileValue(file, "SoftwareWeb");
    return data;
}

ZTMakerData ReadMakerData() {
    return ReadMakerData(g_pKazGlobal ? g_pKazGlobal->moduleFolder : std::string());
}

// The data is read once at construction; OnInitDialog only copies it into the controls.
CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(AboutDialogTemplate(), parent), maker_(ReadMakerData()) {}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_LINK_MAIL, m_mail);
    DDX_Control(dx, IDC_LINK_WEB, m_web);
    DDX_Control(dx, IDC_LINK_SOFTWARE, m_software);
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const std::pair<int, const std::string*> values[] = {
        {IDC_ABOUT_COMPANY, &maker_.company}, {IDC_ABOUT_REPRESENTATIVE, &maker_.representative},
        {IDC_ABOUT_ADDRESS, &maker_.address}, {IDC_ABOUT_TELEPHONE, &maker_.telephone},
        {IDC_ABOUT_FAX, &maker_.fax},         {IDC_LINK_MAIL, &maker_.mail},
        {IDC_LINK_WEB, &maker_.web},          {IDC_LINK_SOFTWARE, &maker_.software},
    };
    for (const auto& [id, text] : values)
        if (CWnd* control = GetDlgItem(id))
            control->SetWindowText(*text);
    // The mail link gets a mailto target only when there is an address, while the web and software
    // targets are set even when empty.
    if (!maker_.mail.empty())
        m_mail.SetTarget("mailto:" + maker_.mail + "?subject=제품문의:");
    m_web.SetTarget(maker_.web);
    m_software.SetTarget(maker_.softwareWeb);
    return TRUE;
}
