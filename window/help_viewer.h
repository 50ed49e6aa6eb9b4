// The window's help viewer: pages of a compiled help file, each read by the help reader program
// as HtmlHelp reads the first (platform/ui/help.h), with a tool bar to go Back and Forward through
// the pages seen, Home to the page the help was opened at, and to the Contents page.
#pragma once

#include <QAction>
#include <QDialog>
#include <QTextBrowser>
#include <QToolBar>
#include <string>

namespace mvk::qt {

class HelpViewer : public QDialog {
public:
    explicit HelpViewer(QWidget* parent);

    // Shows `topic` of `chmFile` ("/CONTENTS/about.htm", as HtmlHelp read it), which becomes the
    // Home page. Another file starts a history of its own.
    void showTopic(const std::string& chmFile, const std::string& topic);

    QTextBrowser* browser() const { return browser_; }
    QToolBar* toolBar() const { return toolBar_; }
    QAction* backAction() const { return back_; }
    QAction* forwardAction() const { return forward_; }
    QAction* homeAction() const { return home_; }
    QAction* contentsAction() const { return contents_; }
    // The page shown ("/CONTENTS/placing.htm").
    std::string currentTopic() const;
    const std::string& homeTopic() const { return homeTopic_; }
    // The contents page beside the Home page; empty when the file has none (the button is then
    // disabled).
    const std::string& contentsTopic() const { return contentsTopic_; }

private:
    void go(const std::string& topic);
    void updateTitle();

    QToolBar* toolBar_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QAction* back_ = nullptr;
    QAction* forward_ = nullptr;
    QAction* home_ = nullptr;
    QAction* contents_ = nullptr;
    std::string chmFile_, homeTopic_, contentsTopic_;
    std::string language_;  // of the viewer's own words, as of when it was made
};

}  // namespace mvk::qt
