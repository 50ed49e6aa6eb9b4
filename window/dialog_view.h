// The plug-in's dialogs as Qt widgets, made from their templates: each control at its place in
// dialog units (converted with the dialog's font), its caption, id, tab order and default button;
// Esc and the close box are Cancel. The widgets only show the dialog's controls and pass on what
// the user does (CDialog::user*), so the dialog's own handlers run as in the text form.
#pragma once

#include <QDialog>
#include <QEventLoop>
#include <map>

#include "platform/ui/dialog.h"

namespace mvk::qt {

class DialogView : public QDialog, public CDialog::View {
public:
    DialogView(CDialog& dialog, QWidget* owner);
    ~DialogView() override;

    // Shows the dialog modally and returns when it has ended.
    void run();
    CDialog& dialog() { return dialog_; }
    // The widget of control `id`, or nullptr.
    QWidget* widget(int id) const;
    // Dialog units to pixels with the dialog's font.
    QRect toPixels(const DialogItem& item) const;

    // CDialog::View
    void dialogChanged() override;
    void repaint(int id) override;

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void sync();
    // Runs a user action on the model, then shows what changed (and ends when the dialog did).
    template <typename F>
    void act(F&& f);
    void focusChanged(QWidget* old, QWidget* now);

    CDialog& dialog_;
    std::map<int, QWidget*> widgets_;
    QEventLoop loop_;
    int baseX_ = 6, baseY_ = 13;
    bool acting_ = false;
    bool syncing_ = false;
};

// Runs the dialog over `owner` until it ends (the window front end's runDialog).
void runDialogWidgets(CDialog& dialog, QWidget* owner);
// The innermost dialog shown, or nullptr (for tests and screenshots).
DialogView* activeDialogView();

}  // namespace mvk::qt
