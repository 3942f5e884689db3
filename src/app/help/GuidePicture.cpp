/*
 * Draws the help guide's picture: the instrument face as it looks at start-up, reduced into its
 * box on a white page, with a black leader line from each guide caption to the control it names.
 * PaintStartupFace builds that face from the face table over the painted panel, and GuideTargetBox
 * maps a caption's target control into guide coordinates. GuideLeaderOf joins that box to the
 * caption's own box, and PaintGuidePicture draws one leader per entry of GuideCaptions().
 */
#include "app/help/GuidePicture.h"

#include <QPainter>
#include <cmath>

#include "app/face/FacePainter.h"
#include "panel/FaceLayout.h"

namespace {

GuideBox FaceArea() {
    return GuideFaceArea(kFaceBitmapWidth, kFaceBitmapHeight);
}

// The face as it looks at start-up: the painted panel, then the screen, lamps in their start
// colours and the design texts of boxes and captions, all from the face table.
QImage PaintStartupFace(qreal dpr) {
    QImage face = PaintFace(dpr);
    QPainter p(&face);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (const FaceControl& c : FaceControls()) {
        if (!c.parent.empty()) continue;  // panels hidden at start
        const QRectF r = FaceRect(c.rect);
        switch (c.kind) {
            case FaceKind::Screen: {
                p.fillRect(r, Qt::black);
                // The grid of ten by eight divisions.
                p.setPen(QPen(QColor(0x00, 0x60, 0x00), 1));
                // Lines at i/10 and i/8 of the width and height, leaving out the screen's border,
                // so nine vertical and seven horizontal lines split it into ten by eight
                // divisions.
                for (int i = 1; i < 10; ++i)
                    p.drawLine(QPointF(r.left() + r.width() * i / 10, r.top()),
                               QPointF(r.left() + r.width() * i / 10, r.bottom()));
                for (int i = 1; i < 8; ++i)
                    p.drawLine(QPointF(r.left(), r.top() + r.height() * i / 8),
                               QPointF(r.right(), r.top() + r.height() * i / 8));
                break;
            }
            case FaceKind::Lamp: {
                // Only the lamps named Text2 and Text17 are drawn lit; every other lamp gets the
                // off colour.
                const bool on = c.name == "Text2" || c.name == "Text17";
                p.fillRect(r, ToQColor(on ? kLampOn : kLampOff));
                break;
            }
            case FaceKind::Box:
            case FaceKind::Caption:
            case FaceKind::EntryBox: {
                // The background is filled before the hidden-label check, so the two scale labels
                // still show their box colour, only without text.
                if (!c.transparent) p.fillRect(r, ToQColor(c.back));
                if (c.name == "lblVscaleL" || c.name == "lblVscaleR") break;  // hidden at start
                p.setFont(ToQFont(c.font));
                p.setPen(ToQColor(c.fore));
                // Same mapping as the face window uses for its widgets: left and right are
                // vertically centred, anything else is centred both ways.
                const int align = c.align == Align::Left    ? Qt::AlignLeft | Qt::AlignVCenter
                                  : c.align == Align::Right ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignCenter;
                p.drawText(r, align, QString::fromUtf8(c.text.data(), qsizetype(c.text.size())));
                break;
            }
            default:
                break;
        }
    }
    return face;
}

}  // namespace

GuideBox GuideTargetBox(const GuideCaption& caption) {
    const FaceControl* control = FindFaceControl(caption.target);
    // A target name missing from the face table gives a default-constructed box rather than
    // failing.
    if (!control) return {};
    const QRectF r = FaceRect(WindowRect(*control));
    return FaceToGuide({r.x(), r.y(), r.width(), r.height()}, FaceArea(), kFaceBitmapWidth);
}

LeaderLine GuideLeaderOf(const GuideCaption& caption) {
    return GuideLeader(GuideTargetBox(caption), GuideCaptionBox(caption));
}

QImage PaintGuidePicture(qreal devicePixelRatio) {
    // The ratio is held at 1 or more, so the image is never smaller than the guide's size; at 1.5
    // each side is 1.5 times the guide size, rounded up.
    const qreal dpr = std::max<qreal>(1.0, devicePixelRatio);
    QImage image(int(std::ceil(kGuidePictureWidth * dpr)),
                 int(std::ceil(kGuidePictureHeight * dpr)), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // The face is painted at the picture's own resolution, then reduced.
    const GuideBox area = FaceArea();
    const QImage face = PaintStartupFace(dpr);
    p.drawImage(QRectF(area.x, area.y, area.width, area.height), face);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.drawRect(QRectF(area.x, area.y, area.width, area.height));

    // Leader lines crisp, without antialiasing, so they stay black when reduced to a pixel.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    for (const GuideCaption& caption : GuideCaptions()) {
        const LeaderLine line = GuideLeaderOf(caption);
        p.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
        // A small dot marks the line's first end.
        p.drawEllipse(QPointF(line.x1, line.y1), 1.3, 1.3);
    }
    return image;
}
