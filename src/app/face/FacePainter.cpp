/*
 * Paints the instrument's front panel into one image from the face table. The background comes
 * first: brushed metal, the dark trim strip with its grips, the panel's edge and four screws. Then
 * a single pass over FaceControls() sends each control, by its kind, to a painter for bezels,
 * engraved groups, legends, keys, lamp sockets or read-out wells; table order is paint order, so a
 * later control covers an earlier one. All drawing is in logical face pixels, and the image
 * carries the device pixel ratio so QPainter scales it. ToQColor, ToQFont and FaceRect also serve
 * the face widgets.
 */
#include "app/face/FacePainter.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <cmath>
#include <random>

namespace {

// The panel is brushed aluminium; these are its greys.
const QColor kPanelTop(0xD2, 0xD4, 0xD6);
const QColor kPanelBottom(0xB4, 0xB7, 0xBB);
const QColor kTrimTop(0x3A, 0x3E, 0x44);
const QColor kTrimBottom(0x1F, 0x22, 0x26);
constexpr double kTrimHeight = 36;

// Takes the view's explicit length, so views that are not null-terminated convert correctly.
QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Paints a vertical grey gradient, then one hairline streak per device pixel row. At a ratio of 2,
// step is 0.5 logical pixels, so a 100-pixel-high area gets 200 streaks.
void PaintBrushedMetal(QPainter& p, const QRectF& area, qreal dpr) {
    QLinearGradient base(area.topLeft(), area.bottomLeft());
    base.setColorAt(0, kPanelTop);
    base.setColorAt(1, kPanelBottom);
    p.fillRect(area, base);

    // Fine horizontal streaks, one per device pixel row, from a fixed seed so every start
    // paints the same face.
    std::mt19937 rng(7104);
    // Each row draws alpha first and light second from the one engine; reordering or adding a draw
    // shifts every later streak.
    std::uniform_int_distribution<int> alpha(0, 18);
    std::uniform_int_distribution<int> light(0, 1);
    const qreal step = 1.0 / dpr;
    p.save();
    // Antialiasing is off for the streaks so each hairline covers whole device rows instead of
    // blending into its neighbours; save/restore hands the caller's hints back.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (qreal y = area.top(); y < area.bottom(); y += step) {
        const int a = alpha(rng);
        // Light streaks are white at alpha 0 to 18, and dark ones black at half that, 0 to 9.
        p.setPen(QPen(light(rng) ? QColor(255, 255, 255, a) : QColor(0, 0, 0, a / 2), step));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    p.restore();
}

// The gradient's centre sits 1.2 pixels up and left of the head's centre, so the bright spot is
// off-centre. The slot is a 5.2-pixel line tilted across it. Pen and brush are left set for the
// caller.
void PaintScrew(QPainter& p, QPointF c) {
    QRadialGradient head(c - QPointF(1.2, 1.2), 5);
    head.setColorAt(0, QColor(0xF4, 0xF4, 0xF4));
    head.setColorAt(1, QColor(0x80, 0x84, 0x88));
    p.setPen(QPen(QColor(0x50, 0x52, 0x56), 0.8));
    p.setBrush(head);
    p.drawEllipse(c, 4.2, 4.2);
    p.setPen(QPen(QColor(0x44, 0x46, 0x4A), 1.1));
    p.drawLine(c + QPointF(-2.6, 1.0), c + QPointF(2.6, -1.0));
}

// Fills the full-width strip from the top. The 1-pixel edge lines sit on half-pixel centres so
// each fills exactly one row: light along the top, dark along the bottom.
void PaintTrim(QPainter& p) {
    const QRectF trim(0, 0, kFaceBitmapWidth, kTrimHeight);
    QLinearGradient g(trim.topLeft(), trim.bottomLeft());
    g.setColorAt(0, kTrimTop);
    g.setColorAt(1, kTrimBottom);
    p.fillRect(trim, g);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(kFaceBitmapWidth, 0.5));
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    p.drawLine(QPointF(0, kTrimHeight - 0.5), QPointF(kFaceBitmapWidth, kTrimHeight - 0.5));
    // Grip ridges at both ends of the strip, where the window is dragged.
    for (double x0 : {52.0, kFaceBitmapWidth - 60.0}) {
        // Six ridges 4 pixels apart from each start, so the left set spans x 52 to 72. Each ridge
        // is a dark line with a light line one pixel to its right, from y 10 to 26.
        for (int i = 0; i < 6; ++i) {
            const double x = x0 + i * 4;
            p.setPen(QPen(QColor(0, 0, 0, 150), 1));
            p.drawLine(QPointF(x + 0.5, 10), QPointF(x + 0.5, 26));
            p.setPen(QPen(QColor(255, 255, 255, 45), 1));
            p.drawLine(QPointF(x + 1.5, 10), QPointF(x + 1.5, 26));
        }
    }
}

// The screen's bezel: a dark moulded frame around the screen and its status line.
void PaintBezel(QPainter& p, const QRectF& r) {
    // Three layers: an outer rounded frame with a diagonal gradient (radius 9), an inner face
    // inset 4 (radius 6), then the black well.
    QPainterPath outer;
    outer.addRoundedRect(r, 9, 9);
    QLinearGradient lip(r.topLeft(), r.bottomRight());
    lip.setColorAt(0, QColor(0x5A, 0x5E, 0x64));
    lip.setColorAt(1, QColor(0x16, 0x18, 0x1B));
    p.setPen(QPen(QColor(0x10, 0x10, 0x12), 1));
    p.setBrush(lip);
    p.drawPath(outer);

    const QRectF face = r.adjusted(4, 4, -4, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x28, 0x2C));
    p.drawRoundedRect(face, 6, 6);

    // The recess the screen, title line and status line sit in.
    const QRectF well = r.adjusted(8, 8, -8, -3);
    // The well is inset 8 at the sides and top but only 3 at the bottom. Its dark outline lies
    // half a pixel outside it.
    p.setBrush(Qt::black);
    p.drawRoundedRect(well, 3, 3);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(well.adjusted(-0.5, -0.5, 0.5, 0.5), 3, 3);
}

// A sunken well around a read-out box.
void PaintWell(QPainter& p, const QRectF& r) {
    // The box grows 1.5 pixels on each side and is filled black. Dark lines top and left and light
    // lines bottom and right make it look sunk; the light lines are shifted half a pixel out.
    const QRectF w = r.adjusted(-1.5, -1.5, 1.5, 1.5);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawRect(w);
    p.setPen(QPen(QColor(0x60, 0x62, 0x66), 1));
    p.drawLine(w.topLeft(), w.topRight());
    p.drawLine(w.topLeft(), w.bottomLeft());
    p.setPen(QPen(QColor(0xF2, 0xF2, 0xF2), 1));
    p.drawLine(w.bottomLeft() + QPointF(0, 0.5), w.bottomRight() + QPointF(0.5, 0.5));
    p.drawLine(w.topRight() + QPointF(0.5, 0), w.bottomRight() + QPointF(0.5, 0.5));
}

// The bezel a lamp sits in.
void PaintLampSocket(QPainter& p, const QRectF& r) {
    // Only the dark surround, 1.5 pixels beyond the lamp's rectangle, is painted into the face.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x24, 0x26, 0x2A));
    p.drawRoundedRect(r.adjusted(-1.5, -1.5, 1.5, 1.5), 2, 2);
}

// The clip is the whole face minus the legend gaps, so the outline breaks around any legend that
// crosses it. The light line offset by (1, 1) goes first and the dark one over it. Restoring drops
// the clip before later controls are painted.
void PaintGroup(QPainter& p, const QRectF& r, const QRegion& legendGaps) {
    p.save();
    QRegion clip(QRect(0, 0, kFaceBitmapWidth, kFaceBitmapHeight));
    p.setClipRegion(clip.subtracted(legendGaps));
    p.setBrush(Qt::NoBrush);
    // An engraved line: dark, with a light line beside it.
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.drawRoundedRect(r.adjusted(1, 1, 1, 1), 4, 4);
    p.setPen(QPen(QColor(0x40, 0x44, 0x4A, 200), 1));
    p.drawRoundedRect(r, 4, 4);
    p.restore();
}

// Must place text exactly as PaintLegend's drawText does, or the gaps miss the legend. Example: a
// 100-wide box at left 20 with 40-wide text, centred, gives left 20 + 50 − 20 = 50. The height is
// the font's full line height, centred on the box.
QRectF LegendTextRect(const FaceControl& c) {
    const QFontMetricsF fm(ToQFont(c.font));
    const QRectF box = FaceRect(c.rect);
    const double w = fm.horizontalAdvance(Text(c.text));
    double left = box.left();
    if (c.align == Align::Center) left = box.center().x() - w / 2;
    if (c.align == Align::Right) left = box.right() - w;
    const double h = fm.height();
    return QRectF(left, box.center().y() - h / 2, w, h);
}

void PaintLegend(QPainter& p, const FaceControl& c) {
    p.setFont(ToQFont(c.font));
    p.setPen(ToQColor(c.fore));
    // TextDontClip lets a caption wider than its box draw in full. Any alignment other than Left
    // or Right is centred.
    int flags = Qt::AlignVCenter | Qt::TextDontClip;
    flags |= c.align == Align::Left    ? Qt::AlignLeft
             : c.align == Align::Right ? Qt::AlignRight
                                       : Qt::AlignHCenter;
    p.drawText(FaceRect(c.rect), flags, Text(c.text));
}

struct ButtonColors {
    QColor top, bottom, ink;
};

// Grey, and any look not listed, gets the grey key colours after the switch.
ButtonColors ColorsOf(ButtonLook look) {
    switch (look) {
        case ButtonLook::Go:
            return {QColor(0x4E, 0xA8, 0x4E), QColor(0x2A, 0x70, 0x2A), QColor(0xFF, 0xFF, 0xFF)};
        case ButtonLook::Halt:
            return {QColor(0xD0, 0x48, 0x3C), QColor(0x8E, 0x22, 0x1C), QColor(0xFF, 0xFF, 0xFF)};
        case ButtonLook::Power:
            return {QColor(0x3A, 0x3C, 0x40), QColor(0x18, 0x19, 0x1B), QColor(0xFF, 0x5A, 0x4A)};
        case ButtonLook::Grey:
            break;
    }
    return {QColor(0x62, 0x67, 0x6E), QColor(0x36, 0x3A, 0x40), QColor(0xF2, 0xF2, 0xF2)};
}

void PaintArrow(QPainter& p, const QRectF& r, Glyph glyph, const QColor& ink) {
    // s is 26% of the key's shorter side, so a 20 x 16 key gives s = 4.16. The tip lies s from the
    // centre; the base lies 0.7 s behind, with a half-width of 1.1 s.
    const double s = std::min(r.width(), r.height()) * 0.26;
    const QPointF c = r.center();
    QPolygonF tri;
    switch (glyph) {
        case Glyph::ArrowUp:
            tri << c + QPointF(0, -s) << c + QPointF(s * 1.1, s * 0.7)
                << c + QPointF(-s * 1.1, s * 0.7);
            break;
        case Glyph::ArrowDown:
            tri << c + QPointF(0, s) << c + QPointF(s * 1.1, -s * 0.7)
                << c + QPointF(-s * 1.1, -s * 0.7);
            break;
        case Glyph::ArrowLeft:
            tri << c + QPointF(-s, 0) << c + QPointF(s * 0.7, -s * 1.1)
                << c + QPointF(s * 0.7, s * 1.1);
            break;
        case Glyph::ArrowRight:
            tri << c + QPointF(s, 0) << c + QPointF(-s * 0.7, -s * 1.1)
                << c + QPointF(-s * 0.7, s * 1.1);
            break;
        case Glyph::None:
            return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(tri);
}

// A raised key with its caption or arrow, a pixel inside its click area.
void PaintButton(QPainter& p, const FaceControl& c) {
    const QRectF area = FaceRect(c.rect);
    // Inset 1.5 on three sides and 2 at the bottom, leaving room inside the click area for the
    // shadow offset 1.4 downward.
    const QRectF key = area.adjusted(1.5, 1.5, -1.5, -2.0);
    const ButtonColors colors = ColorsOf(c.look);
    // The corner radius is at most 3, and a quarter of the height for short keys: an 8-pixel key
    // gets 2.
    const double radius = std::min(3.0, key.height() / 4);

    // Drop shadow, then the key body, its top highlight and its edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(key.translated(0.6, 1.4), radius, radius);
    QLinearGradient body(key.topLeft(), key.bottomLeft());
    body.setColorAt(0, colors.top);
    body.setColorAt(1, colors.bottom);
    p.setBrush(body);
    p.setPen(QPen(QColor(0x14, 0x15, 0x17), 0.9));
    p.drawRoundedRect(key, radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 70), 0.8));
    p.drawLine(key.topLeft() + QPointF(radius, 1), key.topRight() + QPointF(-radius, 1));

    if (c.glyph != Glyph::None) {
        PaintArrow(p, key, c.glyph, colors.ink);
        return;
    }
    QFont font = ToQFont(c.font);
    // Short keys get a smaller caption so it never touches the edges.
    const QString caption = Text(c.text);
    // Shrinks from the design pixel size one pixel at a time. It stops at the first size whose
    // width fits in the key width minus 3 and whose cap height fits in the height minus 6. If none
    // fits, the font ends at 6 pixels.
    for (int px = font.pixelSize(); px > 5; --px) {
        font.setPixelSize(px);
        const QFontMetricsF fm(font);
        if (fm.horizontalAdvance(caption) <= key.width() - 3 && fm.capHeight() <= key.height() - 6)
            break;
    }
    p.setFont(font);
    p.setPen(colors.ink);
    p.drawText(key.translated(0, -0.3), Qt::AlignCenter, caption);
}

}  // namespace

QColor ToQColor(Color c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Design family names choose a list of installed families, tried in order.
QFont ToQFont(const FaceFont& font) {
    QFont f;
    // Design families of the face, and the installed faces that stand in for them.
    if (font.family == "Legend" || font.family == "Arial")
        f.setFamilies({"Nimbus Sans", "Liberation Sans", "DejaVu Sans"});
    else
        f.setFamilies({"Nimbus Sans", "DejaVu Sans"});
    // Points at 96 dpi: the face is laid out in pixels whatever the screen's dpi.
    f.setPixelSize(std::max(1, int(std::lround(font.points * 96.0 / 72.0))));
    f.setBold(font.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QRectF FaceRect(const TwipsRect& r) {
    const PixelRect p = ToPixels(r);
    return QRectF(p.x, p.y, p.width, p.height);
}

QImage PaintFace(qreal devicePixelRatio) {
    // A ratio below 1 is raised to 1. The image size is the logical size times the ratio, rounded
    // up, so a fractional ratio never crops the last row or column.
    const qreal dpr = std::max<qreal>(1.0, devicePixelRatio);
    QImage image(int(std::ceil(kFaceBitmapWidth * dpr)), int(std::ceil(kFaceBitmapHeight * dpr)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const QRectF all(0, 0, kFaceBitmapWidth, kFaceBitmapHeight);
    PaintBrushedMetal(p, all, dpr);
    PaintTrim(p);
    // The panel's edge.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x6A, 0x6E, 0x74), 1));
    // Inset half a pixel so the 1-pixel edge lies wholly inside the image.
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    // Two screws hold the trim, two the foot of the panel.
    for (QPointF screw :
         {QPointF(24, kTrimHeight / 2), QPointF(kFaceBitmapWidth - 24, kTrimHeight / 2),
          QPointF(6, kFaceBitmapHeight - 7), QPointF(kFaceBitmapWidth - 7, kFaceBitmapHeight - 7)})
        PaintScrew(p, screw);

    // Where a legend crosses a group's outline, the outline stops short of the text.
    QRegion gaps;
    // Each legend's text box, widened 3 pixels each side, is gathered first, because groups
    // painted earlier in the table need every gap.
    for (const FaceControl& c : FaceControls())
        if (c.kind == FaceKind::Legend)
            gaps += LegendTextRect(c).adjusted(-3, 0, 3, 0).toAlignedRect();

    // Click and MouseDown areas both get a key. A Box gets its well around WindowRect rather than
    // its own rectangle. Kinds not listed paint nothing here.
    for (const FaceControl& c : FaceControls()) {
        switch (c.kind) {
            case FaceKind::Bezel:
                PaintBezel(p, FaceRect(c.rect));
                break;
            case FaceKind::Group:
                PaintGroup(p, FaceRect(c.rect), gaps);
                break;
            case FaceKind::Legend:
                PaintLegend(p, c);
                break;
            case FaceKind::ClickArea:
            case FaceKind::MouseDownArea:
                PaintButton(p, c);
                break;
            case FaceKind::Lamp:
                PaintLampSocket(p, FaceRect(c.rect));
                break;
            case FaceKind::Box:
                PaintWell(p, FaceRect(WindowRect(c)));
                break;
            default:
                break;
        }
    }
    return image;
}
