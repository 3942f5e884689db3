#include "app/face/FaceWidgets.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

#include "app/face/FacePainter.h"
#include "app/widgets/ImageBands.h"

namespace {

QString Name(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Places a widget at its table rectangle: twips to whole pixels, as the design did.
void Place(QWidget* w, const FaceControl& c) {
    w->setObjectName(Name(c.name));
    w->setGeometry(c.rect.left / kTwipsPerPixel, c.rect.top / kTwipsPerPixel,
                   c.rect.width / kTwipsPerPixel, c.rect.height / kTwipsPerPixel);
}

}  // namespace

int ButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

int ButtonSet(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

void FitReadout(QLabel* box, const QFont& designFont) {
    QFont font = designFont;
    const int room = box->width() - 2;
    auto fits = [&] { return QFontMetrics(font).horizontalAdvance(box->text()) <= room; };
    if (!fits()) font.setFamilies({"Nimbus Sans Narrow", "DejaVu Sans Condensed"});
    while (font.pixelSize() > 6 && !fits()) font.setPixelSize(font.pixelSize() - 1);
    if (font != box->font()) box->setFont(font);
}

ClickArea::ClickArea(const FaceControl& control, QWidget* parent)
    : QWidget(parent), kind_(control.kind) {
    Place(this, control);
    setCursor(Qt::PointingHandCursor);
    setToolTip(Name(control.text));
    // The right button on a control is the control's, never the face's instrument menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void ClickArea::mousePressEvent(QMouseEvent* e) {
    if (kind_ == FaceKind::MouseDownArea) {
        emit pressed(objectName(), ButtonCode(e->button()));
        return;
    }
    if (e->button() == Qt::LeftButton) leftDown_ = true;
}

// A quick second click is a second click, so arrows can be tapped twice in a row.
void ClickArea::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
}

void ClickArea::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !leftDown_) return;
    leftDown_ = false;
    if (kind_ == FaceKind::ClickArea && rect().contains(e->position().toPoint()))
        emit clicked(objectName());
}

Lamp::Lamp(const FaceControl& control, QWidget* parent) : QWidget(parent), color_(Qt::blue) {
    Place(this, control);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Lamp::setLampColor(Color c) {
    const QColor q = ToQColor(c);
    if (q == color_) return;
    color_ = q;
    update();
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillRect(r, color_.darker(260));
    // A lit lens: the colour in the middle, a glint at the top.
    QRadialGradient lens(r.center() - QPointF(0, r.height() * 0.15), r.height() * 0.75);
    lens.setColorAt(0, color_.lighter(150));
    lens.setColorAt(0.55, color_);
    lens.setColorAt(1, color_.darker(190));
    p.setPen(Qt::NoPen);
    p.setBrush(lens);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 1.5, r.width() - 4, r.height() * 0.25), 1, 1);
}

ScreenView::ScreenView(const FaceControl& control, QWidget* parent) : QWidget(parent) {
    Place(this, control);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The right button moves cursor 2 over the screen.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void ScreenView::setImageSource(std::function<const QImage*()> source) {
    source_ = std::move(source);
    update();
}

void ScreenView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage* image = source_ ? source_() : nullptr;
    if (!image || image->isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // The picture has the screen's size: copied as it is, without the thread pool's wake-ups.
    if (image->deviceIndependentSize() == QSizeF(size())) {
        DrawImageInBands(p, QPointF(0, 0), *image, image->rect());
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect()), *image);
}

void ScreenView::mouseMoveEvent(QMouseEvent* e) {
    const QPointF pos = e->position();
    emit pointerMoved(ButtonSet(e->buttons()), pos.x() * kUnitsAcross / width(),
                      pos.y() * kUnitsDown / height());
}

TitleStrip::TitleStrip(const FaceControl& control, QWidget* parent) : QWidget(parent) {
    Place(this, control);
    setCursor(Qt::SizeAllCursor);
}

// The window moves while it is dragged, and the window system may still report a pointer
// position relative to where it was; the global position and our own idea of where the strip
// lies now never disagree.
QPointF TitleStrip::Local(const QMouseEvent* e) const {
    return e->globalPosition() - QPointF(mapToGlobal(QPoint(0, 0)));
}

void TitleStrip::mousePressEvent(QMouseEvent* e) {
    const QPointF p = Local(e);
    emit pressedAt(p.x() * kTwipsPerPixel, p.y() * kTwipsPerPixel);
}

void TitleStrip::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = Local(e);
    emit movedTo(ButtonSet(e->buttons()), p.x() * kTwipsPerPixel, p.y() * kTwipsPerPixel);
}
