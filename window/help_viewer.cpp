/*
 * A help dialog: a tool bar of four actions over a text browser whose pages come from a compiled
 * help file through the "help:" scheme. showTopic sets the file and the Home topic, checks whether
 * a contents page can be read, then goes to the topic. The browser's loadResource reads each page
 * from the file the viewer currently names, because it holds a reference to the viewer's file
 * name. The browser's history signals enable Back and Forward only when they lead somewhere, and
 * each change of source sets the window title from the page's own title.
 */
#include "window/help_viewer.h"

#include <QKeySequence>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/help.h"

namespace mvk::qt {

namespace {

// Pages of a compiled help file: links between them ("placing.htm") resolve against the page
// shown, in the "help:" scheme, and are read from the file by the help reader program, as every
// page is (platform/ui/help.h).
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QWidget* parent, const std::string& chmFile) : QTextBrowser(parent), chmFile_(chmFile) {}
    // Other schemes go to the default loader. A page that cannot be read becomes one paragraph
    // with the escaped error, so the browser shows why instead of an empty page.
    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() != "help")
            return QTextBrowser::loadResource(type, name);
        std::string error;
        auto page = mvk::ui::readHelpTopic(chmFile_, name.path().toStdString(), error);
        if (!page) {
            const std::string why = "Can't show the page: " + error + ".";
            return "<p>" + QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size())).toHtmlEscaped() +
                   "</p>";
        }
        return QString::fromUtf8(page->data(), static_cast<qsizetype>(page->size()));
    }

private:
    const std::string& chmFile_;  // the viewer's, which outlives it
};

// The topic becomes the URL's path, which loadResource and currentTopic read back:
// "/CONTENTS/about.htm" gives "help:/CONTENTS/about.htm".
QUrl TopicUrl(const std::string& topic) {
    return QUrl("help:" + QString::fromUtf8(topic.data(), static_cast<qsizetype>(topic.size())));
}

// The viewer's own words, in the language its pages are read in.
struct Labels {
    const char *back, *forward, *home, *contents, *title;
};
// Any language other than "ko" gets the English labels.
Labels LabelsForLanguage(const std::string& language) {
    if (language == "ko")
        return {"\xeb\x92\xa4\xeb\xa1\x9c",               // 뒤로
                "\xec\x95\x9e\xec\x9c\xbc\xeb\xa1\x9c",   // 앞으로
                "\xec\xb2\x98\xec\x9d\x8c",               // 처음
                "\xeb\xaa\xa9\xec\xb0\xa8",               // 목차
                "\xeb\x8f\x84\xec\x9b\x80\xeb\xa7\x90"};  // 도움말
    return {"Back", "Forward", "Home", "Contents", "Help"};
}

}  // namespace

HelpViewer::HelpViewer(QWidget* parent) : QDialog(parent) {
    setObjectName("helpViewer");
    resize(640, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("helpToolBar");
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(toolBar_);
    // The browser is given a reference to chmFile_, which is still empty here; it reads from
    // whatever file showTopic last set.
    browser_ = new HelpBrowser(this, chmFile_);
    browser_->setOpenLinks(true);
    layout->addWidget(browser_);

    language_ = mvk::ui::helpLanguage();
    const Labels labels = LabelsForLanguage(language_);
    back_ = toolBar_->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QString::fromUtf8(labels.back),
                                [this] { browser_->backward(); });
    forward_ = toolBar_->addAction(style()->standardIcon(QStyle::SP_ArrowForward),
                                   QString::fromUtf8(labels.forward), [this] { browser_->forward(); });
    home_ = toolBar_->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QString::fromUtf8(labels.home),
                                [this] { go(homeTopic_); });
    contents_ = toolBar_->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                    QString::fromUtf8(labels.contents), [this] { go(contentsTopic_); });
    back_->setObjectName("helpBack");
    forward_->setObjectName("helpForward");
    home_->setObjectName("helpHome");
    contents_->setObjectName("helpContents");
    // Alt+Left and Alt+Right as in any browser; the page's own keys (the browser's) do the same.
    back_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    forward_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    home_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    // These shortcuts act only while the focus is inside the viewer, so Alt+Left elsewhere in the
    // window is not taken by them.
    for (QAction* action : {back_, forward_, home_, contents_})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // All four actions start disabled because no page, history or contents exist yet; the signals
    // below enable Back and Forward as the history grows.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    home_->setEnabled(false);
    contents_->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { updateTitle(); });
}

void HelpViewer::showTopic(const std::string& chmFile, const std::string& topic) {
    // chmFile_ is set before go, because the browser reads the page through its reference to it.
    const bool otherFile = chmFile != chmFile_;
    chmFile_ = chmFile;
    homeTopic_ = topic;
    // The contents page is offered only when the file has it: a button that leads to an error
    // message is no help.
    std::string error;
    const std::string contents = mvk::ui::helpContentsTopic(topic);
    // A contents page that cannot be read leaves contentsTopic_ empty. That disables the button,
    // and go ignores an empty topic.
    contentsTopic_ = mvk::ui::readHelpPage(chmFile_, contents, error) ? contents : std::string();
    home_->setEnabled(true);
    contents_->setEnabled(!contentsTopic_.empty());
    go(topic);
    // The history is cleared after the new page is shown, so it starts with that page alone; the
    // actions are then read back from the browser to match it.
    if (otherFile)
        browser_->clearHistory();
    back_->setEnabled(browser_->isBackwardAvailable());
    forward_->setEnabled(browser_->isForwardAvailable());
    updateTitle();
}

std::string HelpViewer::currentTopic() const {
    return browser_->source().path().toStdString();
}

void HelpViewer::go(const std::string& topic) {
    if (topic.empty())
        return;
    const QUrl url = TopicUrl(topic);
    // Going to the page already shown reloads it, so a topic with the same path in a newly chosen
    // file is read again from that file.
    if (browser_->source() == url)
        browser_->reload();
    else
        browser_->setSource(url);
}

void HelpViewer::updateTitle() {
    const Labels labels = LabelsForLanguage(language_);
    setWindowTitle(browser_->documentTitle() + " - " + QString::fromUtf8(labels.title));
}

}  // namespace mvk::qt
