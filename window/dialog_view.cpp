/*
 * Builds a Qt dialog from a CDialog's template and keeps the two in step. Each template item
 * becomes a widget placed in dialog units. User actions call the dialog's user* methods through
 * act, and sync copies every control's state back onto the widgets. Once setView has linked them,
 * the dialog notifies the view through dialogChanged and repaint. run pushes the view on a static
 * stack and spins a local event loop until the dialog ends; the flags acting_ and syncing_ keep
 * widget signals raised during sync from feeding back into the dialog.
 */
#include "window/dialog_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <vector>

#include "platform/ui/message_box.h"
#include "window/qt_dc.h"

namespace mvk::qt {
namespace {

std::vector<DialogView*>& shown() {
    // Stack of the views whose run is in progress, newest last. run pushes and pops in order, so
    // nested dialogs unwind in reverse.
    static std::vector<DialogView*> views;
    return views;
}

QString q(const std::string& text) {
    // Converts by explicit length rather than stopping at the first null.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The face the templates name is a Windows Korean font; a Korean face of fonts-nanum stands in.
QFont dialogFont(const DialogTemplate& t) {
    QFont font;
    // The first installed family wins; if none is installed the default QFont is kept and only its
    // size is set.
    for (const char* family : {"NanumGothic", "NanumBarunGothic", "Noto Sans CJK KR"}) {
        if (QFontDatabase::hasFamily(family)) {
            font = QFont(family);
            break;
        }
    }
    // A template point size of zero or below gives 10 points.
    font.setPointSize(t.pointSize > 0 ? t.pointSize : 10);
    return font;
}

// Rows of the series list are as high as the control asks.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Only the height is replaced; the width stays what the style asks.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

private:
    int height_;
};

// An owner-drawn button: the dialog paints it through a device context; a static edge frames it.
class OwnerDrawButton : public QWidget {
public:
    OwnerDrawButton(CDialog& dialog, int id, QWidget* parent) : QWidget(parent), dialog_(dialog), id_(id) {
        setFocusPolicy(Qt::StrongFocus);
        // paintEvent fills the whole rectangle itself, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        PainterDC dc(painter);
        RECT item;
        item.right = width();
        item.bottom = height();
        // The dialog paints the content first and the edge is drawn after it, so whatever the
        // dialog paints, the frame stays on top.
        dialog_.userDrawItem(id_, dc, item);
        // The static edge: a sunken line round the control.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(palette().color(QPalette::Dark));
        // Dark on the top and left, light on the right and bottom makes the control look pressed
        // in.
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Fires only when released inside the control, so dragging off before letting go cancels
        // the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && clicked)
            clicked();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Space clicks; other keys go to QWidget, so Tab and the rest still move the focus.
        if (e->key() == Qt::Key_Space && clicked)
            clicked();
        else
            QWidget::keyPressEvent(e);
    }

private:
    CDialog& dialog_;
    int id_;
};

QIcon iconOf(const IconImage* image) {
    // A null image, a zero size, or a pixel count other than width times height (16 by 16 needs
    // 256) gives an empty icon rather than reading out of range.
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->argb.size() != static_cast<std::size_t>(image->width * image->height))
        return {};
    QImage picture(image->width, image->height, QImage::Format_ARGB32);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            picture.setPixel(x, y, image->argb[static_cast<std::size_t>(y * image->width + x)]);
    return QIcon(QPixmap::fromImage(picture));
}

}  // namespace

DialogView::DialogView(CDialog& dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
    setWindowModality(Qt::ApplicationModal);
    setFont(dialogFont(dialog.dialogTemplate()));
    // Windows' dialog base units of the font: the average width of the letters and the height.
    const QFontMetrics metrics(font());
    // The 52 letters' total width is divided by 52 and rounded to nearest: 390 pixels gives (390 +
    // 26) / 52 = 8, not the 7 plain division would give.
    baseX_ = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 26) / 52;
    baseY_ = metrics.height();
    // build needs baseX_ and baseY_ already set, and setView comes after it so that the dialog's
    // first notifications find the widgets in place.
    build();
    dialog_.setView(this);
    // Focus changes are watched application-wide; focusChanged keeps only those inside this view.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { focusChanged(old, now); });
}

DialogView::~DialogView() {
    // Unlinks the view so the dialog does not notify a destroyed one.
    dialog_.setView(nullptr);
}

QRect DialogView::toPixels(const DialogItem& item) const {
    // x and width count quarters of baseX_, y and height eighths of baseY_: with baseX_ 7 and
    // baseY_ 16, x 10 gives 70 / 4 = 17 pixels and y 12 gives 24.
    return QRect(item.x * baseX_ / 4, item.y * baseY_ / 8, item.width * baseX_ / 4, item.height * baseY_ / 8);
}

QWidget* DialogView::widget(int id) const {
    auto it = widgets_.find(id);
    // Unknown ids give null, including -1, which build never stores.
    return it == widgets_.end() ? nullptr : it->second;
}

template <typename F>
void DialogView::act(F&& f) {
    // An action that starts during another one or during sync is dropped, so a handler's own
    // widget changes cannot recurse into the dialog.
    if (acting_ || syncing_)
        return;
    acting_ = true;
    f();
    acting_ = false;
    // One sync after the action, with acting_ cleared, shows everything the handlers changed at
    // once.
    sync();
}

void DialogView::build() {
    const DialogTemplate& t = dialog_.dialogTemplate();
    setFixedSize(t.width * baseX_ / 4, t.height * baseY_ / 8);
    QWidget* previous = nullptr;
    std::vector<QWidget*> groups;
    for (const DialogItem& item : t.items) {
        const int id = item.id;
        QWidget* w = nullptr;
        switch (item.kind) {
            case ControlKind::PushButton: {
                auto* b = new QPushButton(q(item.caption), this);
                b->setAutoDefault(false);
                // With autoDefault off, focusing a button does not make it the default; only the
                // template's default button answers Enter.
                b->setDefault(item.isDefault());
                if (item.style & BS_FLAT)
                    b->setFlat(true);
                connect(b, &QPushButton::clicked, this, [this, id] {
                    act([&] {
                        // The cancel id goes to userCancel, every other button to userClick.
                        if (id == IDCANCEL)
                            dialog_.userCancel();
                        else
                            dialog_.userClick(id);
                    });
                });
                w = b;
                break;
            }
            case ControlKind::GroupBox: {
                auto* g = new QGroupBox(q(item.caption), this);
                if (item.style & BS_CENTER)
                    g->setAlignment(Qt::AlignHCenter);
                groups.push_back(g);
                w = g;
                break;
            }
            case ControlKind::Static: {
                auto* l = new QLabel(q(item.caption), this);
                Qt::Alignment align = (item.style & SS_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
                align |= (item.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
                l->setAlignment(align);
                // Only notify statics with an id get the event filter; mouse tracking delivers
                // moves without a button held, and tab focus lets them take the focus.
                if ((item.style & SS_NOTIFY) && id != -1) {
                    l->setMouseTracking(true);
                    l->installEventFilter(this);
                    l->setFocusPolicy(Qt::TabFocus);
                }
                w = l;
                break;
            }
            case ControlKind::Edit:
            case ControlKind::NumericEdit: {
                auto* e = new QLineEdit(this);
                e->setReadOnly(item.style & ES_READONLY);
                // textEdited fires only for typing, not for the setText that sync makes.
                connect(e, &QLineEdit::textEdited, this, [this, id](const QString& text) {
                    act([&] { dialog_.userType(id, text.toStdString()); });
                });
                w = e;
                break;
            }
            case ControlKind::ComboBox: {
                auto* c = new QComboBox(this);
                // Editable when the CBS_DROPDOWN bits are set; NoInsert keeps Enter from adding
                // the typed text as an entry.
                c->setEditable(item.style & CBS_DROPDOWN);
                c->setInsertPolicy(QComboBox::NoInsert);
                // activated fires only for a choice the user makes, not for setCurrentIndex in
                // sync.
                connect(c, &QComboBox::activated, this,
                        [this, id](int index) { act([&] { dialog_.userSelect(id, index); }); });
                if (c->lineEdit())
                    connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, id](const QString& text) {
                        act([&] { dialog_.userType(id, text.toStdString()); });
                    });
                w = c;
                break;
            }
            case ControlKind::CheckBox:
            case ControlKind::RadioButton: {
                QAbstractButton* b = item.kind == ControlKind::CheckBox
                                         ? static_cast<QAbstractButton*>(new QCheckBox(q(item.caption), this))
                                         : new QRadioButton(q(item.caption), this);
                // Auto-exclusion is off so the dialog alone decides which radio button is checked;
                // sync copies its choice.
                b->setAutoExclusive(false);
                connect(b, &QAbstractButton::clicked, this,
                        [this, id] { act([&] { dialog_.userClick(id); }); });
                w = b;
                break;
            }
            case ControlKind::OwnerDrawButton: {
                auto* o = new OwnerDrawButton(dialog_, id, this);
                o->clicked = [this, id] { act([&] { dialog_.userClick(id); }); };
                w = o;
                break;
            }
        }
        QRect place = toPixels(item);
        if (item.kind == ControlKind::ComboBox)
            place.setHeight(w->sizeHint().height());  // the template gives the height dropped down
        w->setGeometry(place);
        // Items with id -1 are not registered: they are never looked up, synced or reported as
        // focused.
        if (id != -1) {
            w->setObjectName(QString("control%1").arg(id));
            w->setProperty("controlId", id);
            widgets_[id] = w;
        }
        // The tab order is the template's order.
        if (previous && w->focusPolicy() != Qt::NoFocus)
            setTabOrder(previous, w);
        // previous moves on only to widgets that take the focus, so unfocusable items are skipped
        // in the chain.
        if (w->focusPolicy() != Qt::NoFocus)
            previous = w;
    }
    // Group boxes are put under the controls placed over them, whatever their place in the
    // template.
    for (QWidget* g : groups)
        g->lower();
}

void DialogView::sync() {
    if (syncing_)
        return;
    syncing_ = true;
    setWindowTitle(q(dialog_.GetWindowText()));
    for (CWnd* control : dialog_.controls()) {
        const DialogItem* item = control->item();
        if (!item || item->id == -1)
            continue;
        QWidget* w = widget(item->id);
        if (!w)
            continue;
        // Signals stay blocked while the widget is updated, so setChecked, setText and
        // setCurrentIndex do not call back into the dialog.
        const QSignalBlocker block(w);
        w->setEnabled(control->IsWindowEnabled());
        w->setVisible(control->IsWindowVisible());
        const QString text = q(control->GetWindowText());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (item->kind == ControlKind::CheckBox || item->kind == ControlKind::RadioButton)
                b->setChecked(static_cast<CButton*>(control)->GetCheck() != 0);
            if (b->text() != text)
                b->setText(text);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text() != text)
                l->setText(text);
            const CWnd::Look& look = control->look();
            // A look that is not custom leaves the label's palette, font and cursor as they were.
            if (look.custom) {
                QPalette p = l->palette();
                p.setColor(QPalette::WindowText, toQColor(look.color));
                l->setPalette(p);
                QFont f = l->font();
                f.setUnderline(look.underline);
                l->setFont(f);
                l->setCursor(look.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->text() != text)
                e->setText(text);
            auto* edit = dynamic_cast<CEdit*>(control);
            // The selection is copied only when it is not empty and the control holds the dialog's
            // focus.
            if (edit && edit->selectionEnd() > edit->selectionStart() && dialog_.focusId() == item->id)
                e->setSelection(edit->selectionStart(), edit->selectionEnd() - edit->selectionStart());
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            auto* combo = static_cast<CComboBox*>(control);
            // The list is rebuilt only when the count or any entry's text differs, not on every
            // sync.
            bool same = c->count() == combo->GetCount();
            for (int i = 0; same && i < c->count(); ++i)
                same = c->itemText(i) == q(combo->displayText(i));
            if (!same) {
                c->clear();
                for (int i = 0; i < combo->GetCount(); ++i)
                    c->addItem(iconOf(combo->displayIcon(i)), q(combo->displayText(i)));
                // A row height above zero is taken to mean the entries carry icons.
                const bool icons = combo->displayRowHeight() > 0;
                if (icons) {
                    c->setIconSize(QSize(16, 16));
                    c->view()->setItemDelegate(new RowHeightDelegate(combo->displayRowHeight(), c));
                }
                // The list drops down as wide as its widest entry, a scroll bar, a digit's width
                // and, with icons, the icon's.
                const QFontMetrics metrics(c->font());
                int widest = 0;
                for (int i = 0; i < c->count(); ++i)
                    widest = std::max(widest, metrics.horizontalAdvance(c->itemText(i)));
                // Widest entry 120, scroll bar 16, digit 7 and icons 16 give a list at least 159
                // pixels wide.
                c->view()->setMinimumWidth(widest + c->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                           metrics.horizontalAdvance(QStringLiteral("0")) + (icons ? 16 : 0));
                c->setToolTip(q(combo->displayToolTip()));
            }
            c->setCurrentIndex(combo->GetCurSel());
            if (c->lineEdit() && c->lineEdit()->text() != text)
                c->lineEdit()->setText(text);
        } else {
            w->update();
        }
    }
    // The focus the dialog gave a control (a field that keeps it until its value is taken).
    if (QWidget* w = widget(dialog_.focusId());
        w && isVisible() && QApplication::focusWidget() != w &&
        !(qobject_cast<QComboBox*>(w) && w->isAncestorOf(QApplication::focusWidget())))
        w->setFocus(Qt::OtherFocusReason);
    // syncing_ is cleared before showing or hiding, so focus changes these cause reach
    // focusChanged.
    syncing_ = false;
    if (dialog_.IsWindowVisible() && !isVisible()) {
        show();
        raise();
        activateWindow();
    } else if (!dialog_.IsWindowVisible() && isVisible()) {
        hide();
    }
    // An ended dialog quits the local loop, which lets run return.
    if (dialog_.ended())
        loop_.quit();
}

// While an action runs, only the visibility follows at once; the rest waits for the sync that act
// makes afterwards.
void DialogView::dialogChanged() {
    // Changes made by the dialog's handlers are shown once the action is done.
    if (!acting_)
        sync();
    else if (!dialog_.IsWindowVisible() && isVisible())
        hide();  // the angle pick: out of the way before the prompt waits
    else if (dialog_.IsWindowVisible() && !isVisible())
        show();
}

void DialogView::repaint(int id) {
    if (QWidget* w = widget(id))
        w->update();
}

void DialogView::reject() {
    // Esc and closing the window go through the dialog's cancel; the view closes only once the
    // dialog ends or hides.
    act([&] { dialog_.userCancel(); });
}

void DialogView::focusChanged(QWidget*, QWidget* now) {
    // Moves outside the view, and those caused by an action or by sync, are ignored.
    if (!now || acting_ || syncing_ || !isAncestorOf(now))
        return;
    QWidget* w = now;
    // Climbs to the widget that carries the control id, as from a combo box's line edit up to the
    // combo box.
    while (w && w != this && !w->property("controlId").isValid())
        w = w->parentWidget();
    if (!w || w == this)
        return;
    const int id = w->property("controlId").toInt();
    if (id == dialog_.focusId())
        return;
    // Buttons take the focus when clicked: their click moves it (and may be refused there).
    if (qobject_cast<QAbstractButton*>(w) || dynamic_cast<OwnerDrawButton*>(w))
        return;
    act([&] { dialog_.userFocus(id); });
}

bool DialogView::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    const QVariant id = w ? w->property("controlId") : QVariant();
    if (id.isValid()) {
        // A control the dialog does not know gives null; moves and leaves are then skipped, while
        // a release is still sent as a click.
        CWnd* control = dialog_.GetDlgItem(id.toInt());
        switch (event->type()) {
            case QEvent::MouseMove:
            case QEvent::Enter:
                if (control)
                    act([&] { control->OnMouseMove(); });
                break;
            case QEvent::Leave:
                if (control)
                    act([&] { control->OnMouseLeave(); });
                break;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                    act([&] { dialog_.userClick(id.toInt()); });
                // The release is consumed for every button, so the label does not handle it as
                // well.
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DialogView::run() {
    // Pushed before sync and show, so activeDialogView returns this view while it starts.
    shown().push_back(this);
    sync();
    show();
    if (QWidget* first = widget(dialog_.focusId()))
        first->setFocus(Qt::OtherFocusReason);
    // A dialog that ended during the first sync skips the loop.
    if (!dialog_.ended())
        loop_.exec();
    hide();
    shown().pop_back();
}

void runDialogWidgets(CDialog& dialog, QWidget* owner) {
    // A new dialog is parented to the topmost running view, so it stays above it; with none
    // running, to the owner.
    QWidget* parent = shown().empty() ? owner : shown().back();
    // The view lives only while run does; its destructor unlinks it from the dialog.
    DialogView view(dialog, parent);
    view.run();
}

DialogView* activeDialogView() {
    return shown().empty() ? nullptr : shown().back();
}

}  // namespace mvk::qt
