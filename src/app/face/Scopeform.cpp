#include "app/face/Scopeform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/face/FacePainter.h"
#include "app/face/FaceWidgets.h"
#include "app/face/KeyCodes.h"
#include "app/program/Program.h"

namespace {

QString Str(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QRect PixelGeometry(const TwipsRect& r) {
    return QRect(r.left / kTwipsPerPixel, r.top / kTwipsPerPixel, r.width / kTwipsPerPixel,
                 r.height / kTwipsPerPixel);
}

Qt::Alignment AlignmentOf(Align a) {
    switch (a) {
        case Align::Left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case Align::Center:
            break;
    }
    return Qt::AlignCenter;
}

// Colours, font and alignment of a caption or box from its table entry.
void Style(QWidget* w, const FaceControl& c) {
    w->setObjectName(Str(c.name));
    w->setGeometry(PixelGeometry(c.rect));
    w->setFont(ToQFont(c.font));
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, ToQColor(c.fore));
    pal.setColor(QPalette::Text, ToQColor(c.fore));
    pal.setColor(QPalette::Window, ToQColor(c.back));
    pal.setColor(QPalette::Base, ToQColor(c.back));
    w->setPalette(pal);
    w->setAutoFillBackground(!c.transparent);
}

bool SetText(QLabel* w, const std::string& text) {
    const QString q = QString::fromStdString(text);
    if (w->text() == q) return false;
    w->setText(q);
    return true;
}

void SetVisible(QWidget* w, bool visible) {
    if (w->isVisibleTo(w->parentWidget()) != visible) w->setVisible(visible);
}

}  // namespace

Scopeform::Scopeform(Program& program, QWidget* parent)
    : QWidget(parent), program_(program), panel_(program.panel()) {
    setObjectName("Scopeform");
    setWindowTitle("QM-7104");
    // A skinned face without a frame, but an ordinary window with its own taskbar entry: the
    // program's main window, which the windows beside it never take down with them.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setFixedSize(kWindowWidthTwips / kTwipsPerPixel, kWindowHeightTwips / kTwipsPerPixel);
    setAttribute(Qt::WA_OpaquePaintEvent);
    BuildFace();
    // Key preview: the window hears every key before the focused control does.
    qApp->installEventFilter(this);
}

Scopeform::~Scopeform() {
    qApp->removeEventFilter(this);
}

void Scopeform::SetScreenImage(std::function<const QImage*()> source) {
    screenView_->setImageSource(std::move(source));
}

void Scopeform::FocusTitle() {
    if (text1_) text1_->setFocus();
}

void Scopeform::BuildFace() {
    face_ = PaintFace(devicePixelRatioF());
    std::vector<std::pair<std::string_view, QWidget*>> frames;
    auto parentOf = [&](const FaceControl& c) -> QWidget* {
        for (auto& [name, w] : frames)
            if (name == c.parent) return w;
        return this;
    };

    for (const FaceControl& c : FaceControls()) {
        switch (c.kind) {
            case FaceKind::ClickArea:
            case FaceKind::MouseDownArea: {
                auto* area = new ClickArea(c, parentOf(c));
                connect(area, &ClickArea::clicked, this, &Scopeform::OnClick);
                connect(area, &ClickArea::pressed, this, &Scopeform::OnMouseDown);
                break;
            }
            case FaceKind::Lamp: {
                auto* lamp = new Lamp(c, parentOf(c));
                lamps_.push_back({lamp, c.lamp});
                break;
            }
            case FaceKind::Caption:
            case FaceKind::Box: {
                auto* label = new QLabel(Str(c.text), parentOf(c));
                Style(label, c);
                label->setAlignment(AlignmentOf(c.align));
                label->setWordWrap(!c.parent.empty());
                if (c.caption) labels_.push_back({label, c.caption});
                if (c.kind == FaceKind::Box) readouts_.push_back({label, label->font()});
                break;
            }
            case FaceKind::EntryBox: {
                auto* entry = new QLineEdit(Str(c.text), parentOf(c));
                Style(entry, c);
                entry->setFrame(!c.parent.empty());
                entry->setAlignment(AlignmentOf(c.align));
                entries_.push_back({entry, c.caption});
                // What the user types is the box's text for the logic (the printout's title,
                // the load impedance).
                Caption PanelView::*field = c.caption;
                connect(entry, &QLineEdit::textEdited, this, [this, field](const QString& text) {
                    program_.capture().Held([&] { (panel_.*field).text = text.toStdString(); });
                });
                if (c.name == "Text1") text1_ = entry;
                break;
            }
            case FaceKind::Button: {
                auto* button = new QPushButton(Str(c.text), parentOf(c));
                button->setObjectName(Str(c.name));
                button->setContextMenuPolicy(Qt::PreventContextMenu);
                button->setGeometry(PixelGeometry(c.rect));
                const QString name = Str(c.name);
                connect(button, &QPushButton::clicked, this, [this, name] { OnClick(name); });
                break;
            }
            case FaceKind::Frame: {
                auto* frame = new QGroupBox(Str(c.text), this);
                Style(frame, c);
                // A raised panel over the face, its caption in the top border.
                frame->setStyleSheet(
                    "QGroupBox { background: #d6d8da; border: 1px solid #3a3e44;"
                    " border-radius: 3px; margin-top: 0px; padding-top: 10px; }"
                    "QGroupBox::title { subcontrol-origin: padding; left: 6px; top: 1px;"
                    " color: #1e1e1e; font-weight: bold; font-size: 11px; }");
                frame->hide();
                frame->setContextMenuPolicy(Qt::PreventContextMenu);
                frames.push_back({c.name, frame});
                frame1_ = frame;
                break;
            }
            case FaceKind::Screen:
                screenView_ = new ScreenView(c, this);
                connect(screenView_, &ScreenView::pointerMoved, this, &Scopeform::OnScreenPointer);
                break;
            case FaceKind::TitleStrip: {
                auto* strip = new TitleStrip(c, this);
                connect(strip, &TitleStrip::pressedAt, this, &Scopeform::OnTitleStripPress);
                connect(strip, &TitleStrip::movedTo, this, &Scopeform::OnTitleStripMove);
                break;
            }
            case FaceKind::Legend:
            case FaceKind::Group:
            case FaceKind::Bezel:
                break;  // painted on the face only
        }
    }
    // The title line lies over the top edge of the screen.
    if (text1_) text1_->raise();
    if (frame1_) frame1_->raise();
}

void Scopeform::Mirror() {
    for (auto& [lamp, field] : lamps_) lamp->setLampColor(panel_.*field);
    for (auto& [label, field] : labels_) {
        const Caption& c = panel_.*field;
        SetVisible(label, c.visible);
        if (!SetText(label, c.text)) continue;
        for (const auto& [box, font] : readouts_)
            if (box == label) FitReadout(box, font);
    }
    for (auto& [entry, field] : entries_) {
        const Caption& c = panel_.*field;
        const QString text = QString::fromStdString(c.text);
        if (entry->text() != text) entry->setText(text);
        SetVisible(entry, c.visible);
    }
    if (frame1_) SetVisible(frame1_, panel_.Frame1Visible);
    if (screenView_) screenView_->update();
}

void Scopeform::paintEvent(QPaintEvent*) {
    // The face is kept as a ready image; it is painted again only for another pixel ratio.
    if (face_.devicePixelRatio() != devicePixelRatioF()) face_ = PaintFace(devicePixelRatioF());
    QPainter p(this);
    p.fillRect(rect(), QColor(0x2A, 0x2C, 0x30));
    p.drawImage(QPointF(0, 0), face_);
}

void Scopeform::TakeFocusBack() {
    if (!isVisible()) return;
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

bool Scopeform::eventFilter(QObject* watched, QEvent* e) {
    // A panel over the face that hides with the focus inside would hand it on to the next
    // control, the title line, with its whole text selected: the next key typed would replace
    // the title. The face takes it instead.
    const bool panel = watched == frame1_ || std::find(panels_.begin(), panels_.end(), watched) != panels_.end();
    if (e->type() == QEvent::Hide && panel) {
        const QWidget* focus = QApplication::focusWidget();
        if (focus && static_cast<QWidget*>(watched)->isAncestorOf(focus))
            setFocus(Qt::OtherFocusReason);
    }
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // A key the focused control ignores travels on to its parents; it was heard already.
        const bool travelling = e == lastKey_ && lastKeyTarget_ && lastKeyTarget_->parent() == w;
        lastKey_ = e;
        lastKeyTarget_ = watched;
        if (w->window() == this && !travelling) {
            // A drop-down of the face's panels is a window of its own: its Escape closes it alone.
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && escape_ && escape_())
                return true;
            OnKey(QtKeyToKeyCode(static_cast<QKeyEvent*>(e)->key()));
        }
    }
    return false;  // never consumed: the focused control still receives the key
}

void Scopeform::OnClick(const QString& control) {
    program_.RunFaceCommand([&] { program_.logic().Click(control.toStdString()); });
}

void Scopeform::OnMouseDown(const QString& control, int button) {
    program_.RunFaceCommand([&] { program_.logic().MouseDown(control.toStdString(), button); });
}

void Scopeform::OnScreenPointer(int buttons, double x, double y) {
    program_.RunFaceCommand([&] { program_.logic().ScreenPointerMove(buttons, x, y); });
}

void Scopeform::OnTitleStripPress(double x, double y) {
    program_.capture().Held([&] { program_.logic().TitleStripDown(x, y); });
}

void Scopeform::OnTitleStripMove(int buttons, double x, double y) {
    program_.capture().Held([&] {
        if (const std::optional<TwipsOffset> offset = program_.logic().TitleStripMove(buttons, x, y))
            move(pos() + QPoint(int(std::lround(offset->dx / double(kTwipsPerPixel))),
                                int(std::lround(offset->dy / double(kTwipsPerPixel)))));
    });
}

void Scopeform::OnKey(int keyCode) {
    program_.RunFaceCommand([&] { program_.logic().KeyDown(keyCode); });
}

void Scopeform::Minimize() {
    showMinimized();
}

// The free area of the face tells where the instruments are; a control's own tip (or none) is
// left alone.
bool Scopeform::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        if (childAt(help->pos())) {
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        QStringList entries;
        for (const QAction* a : program_.instruments().windowActions())
            entries << a->text() + " (" + a->shortcut().toString(QKeySequence::NativeText) + ")";
        QToolTip::showText(help->globalPos(),
                           "Right-click here for the instrument menu:\n" + entries.join('\n'), this);
        return true;
    }
    return QWidget::event(e);
}

// The free area of the face: the controls, the screen and the panels over the face keep their
// own right button.
void Scopeform::contextMenuEvent(QContextMenuEvent* e) {
    program_.instruments().Popup(e->globalPos());
}

// Off ends the program, and so does the window manager's close, which switches off as Off does
// (a capture stops, the settings are saved). Other windows of the program close on their own.
void Scopeform::closeEvent(QCloseEvent* e) {
    if (!switchedOff_) {
        closingFromOutside_ = true;
        program_.capture().Held([&] { program_.logic().CloseFromOutside(); });
        closingFromOutside_ = false;
    }
    if (!switchedOff_) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
    QCoreApplication::quit();
}

void Scopeform::CloseWindow() {
    switchedOff_ = true;
    // From inside closeEvent the close under way goes on; a second one would be dropped.
    if (!closingFromOutside_) close();
}
