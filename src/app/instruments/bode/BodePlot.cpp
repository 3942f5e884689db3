/*
 * A widget that draws the analyzer's gain and phase in two stacked panels over one log frequency
 * axis. Painting and Picture share Draw, so an export looks like the screen. Each draw fits the
 * vertical ranges to the references and the sweep together. Mouse moves map x back to a frequency
 * with the same log mapping and report it through the cursor handler. The sweep is held by
 * pointer, so the vector handed to SetSweep must outlive its use here.
 */
#include "app/instruments/bode/BodePlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/widgets/FrequencyAxis.h"
#include "core/NumberStyle.h"

namespace {

const QColor kBackground(16, 20, 24);
const QColor kGrid(60, 66, 72);
const QColor kMinorGrid(36, 40, 46);
const QColor kText(200, 204, 208);
const QColor kGain(250, 210, 60);
const QColor kPhase(80, 200, 240);
const QColor kOverload(240, 60, 60);

// Round limits on a step, with at least `minSpan` between them.
std::pair<double, double> NiceRange(double lo, double hi, double step, double minSpan) {
    // This also catches NaN, since a comparison with NaN is false. Such input becomes 0..0 and is
    // then widened to the minimum span.
    if (!(hi >= lo)) lo = hi = 0.0;
    const double mid = 0.5 * (lo + hi);
    if (hi - lo < minSpan) lo = mid - minSpan / 2, hi = mid + minSpan / 2;
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step};
}

}  // namespace

BodePlot::BodePlot(QWidget* parent) : QWidget(parent) {
    setObjectName("bodePlot");
    setMouseTracking(true);
    setMinimumSize(480, 360);
}

void BodePlot::SetSpan(double startHz, double stopHz) {
    startHz_ = startHz;
    stopHz_ = stopHz;
    update();
}

// The handler hears every call, even one that repeats the frequency.
void BodePlot::SetCursorHz(std::optional<double> hz) {
    cursorHz_ = hz;
    if (onCursor_) onCursor_(hz);
    update();
}

QRect BodePlot::PlotArea(QRect area) const {
    // The margins leave 56 px at the left for level labels and 28 px at the bottom for frequency
    // labels.
    return area.adjusted(56, 10, -16, -28);
}

void BodePlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Draw(p, rect());
}

QImage BodePlot::Picture(QSize size) {
    // The same drawing at a chosen size, whatever the widget's size on screen.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    Draw(p, QRect(QPoint(0, 0), size));
    return image;
}

void BodePlot::mouseMoveEvent(QMouseEvent* e) {
    const QRect a = PlotArea(rect());
    const double x = e->position().x();
    if (x < a.left() || x > a.right()) {
        SetCursorHz(std::nullopt);
        return;
    }
    // `t` is the fraction across the plot, from 0 to 1. The width floor of 1 avoids dividing by
    // zero. Example: 20 Hz to 20 kHz with t = 0.5 gives 20 × 1000^0.5 ≈ 632 Hz.
    const double t = (x - a.left()) / std::max(1, a.width());
    SetCursorHz(startHz_ * std::pow(stopHz_ / startHz_, t));
}

void BodePlot::leaveEvent(QEvent*) {
    SetCursorHz(std::nullopt);
}

void BodePlot::Draw(QPainter& p, QRect area) {
    p.fillRect(area, kBackground);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRect a = PlotArea(area);
    const int gap = 18;
    // Gain takes 55 % of the height left after the gap, and phase takes the rest. A 600 px area
    // gives gain 582 × 55 / 100 = 320 px.
    const QRect gainArea(a.left(), a.top(), a.width(), (a.height() - gap) * 55 / 100);
    const QRect phaseArea(a.left(), gainArea.bottom() + gap, a.width(),
                          a.bottom() - gainArea.bottom() - gap);
    // The log mapping needs startHz_ above zero and different from stopHz_.
    const double lf0 = std::log10(startHz_), lf1 = std::log10(stopHz_);
    auto xOf = [&](double hz) {
        return a.left() + (std::log10(hz) - lf0) / (lf1 - lf0) * a.width();
    };

    // The ranges cover the sweep and the references.
    std::vector<const std::vector<BodePoint>*> all;
    for (const auto& r : refs_) all.push_back(&r.points);
    if (sweep_) all.push_back(sweep_);
    // These are sentinels. With no points at all, gLo stays above gHi and the gain range falls
    // back to −40..0 dB.
    double gLo = 1e300, gHi = -1e300, pLo = 1e300, pHi = -1e300;
    for (const auto* pts : all) {
        const auto ph = UnwrappedPhase(*pts);
        for (size_t i = 0; i < pts->size(); ++i) {
            // A gain below −200 dB, minus infinity included, counts as −200, so a silent point
            // cannot stretch the range without bound.
            const double g = std::max((*pts)[i].gainDb, -200.0);
            gLo = std::min(gLo, g);
            gHi = std::max(gHi, g);
            const double v = unwrapped_ ? ph[i] : (*pts)[i].phaseDeg;
            pLo = std::min(pLo, v);
            pHi = std::max(pHi, v);
        }
    }
    if (gLo > gHi) gLo = -40, gHi = 0;
    const auto [g0, g1] = NiceRange(gLo, gHi, 10.0, 20.0);
    // Wrapped phase always spans −180..180°. Unwrapped phase fits the data in 45° steps, at least
    // 90° wide.
    double p0 = -180, p1 = 180;
    if (unwrapped_ && pLo <= pHi) std::tie(p0, p1) = NiceRange(pLo, pHi, 45.0, 90.0);
    auto yGain = [&](double g) {
        // Values below the range floor sit on the panel's bottom edge.
        return gainArea.bottom() - (std::max(g, g0) - g0) / (g1 - g0) * gainArea.height();
    };
    auto yPhase = [&](double d) {
        return phaseArea.bottom() - (d - p0) / (p1 - p0) * phaseArea.height();
    };

    QFont f = p.font();
    f.setPointSizeF(8.5);
    p.setFont(f);
    // Frequency grid: decades strong, 2..9 faint, labels at 1, 2 and 5.
    for (const FrequencyGridLine& line : LogFrequencyGrid(startHz_, stopHz_)) {
        const double x = xOf(line.hz);
        p.setPen(line.decade ? kGrid : kMinorGrid);
        p.drawLine(QPointF(x, gainArea.top()), QPointF(x, gainArea.bottom()));
        p.drawLine(QPointF(x, phaseArea.top()), QPointF(x, phaseArea.bottom()));
        if (line.labelled) {
            p.setPen(kText);
            // Each frequency label is centred in a 60 px box under the phase panel.
            p.drawText(QRectF(x - 30, phaseArea.bottom() + 4, 60, 16), Qt::AlignHCenter,
                       HzLabel(line.hz));
        }
    }
    // A panel's level lines across the plot, each labelled at the left.
    auto drawLevels = [&](double lo, double hi, double step, auto yOf, const QString& unit) {
        // The 1e-9 slack keeps the top line when repeated float additions land just past `hi`.
        for (double v = lo; v <= hi + 1e-9; v += step) {
            const double y = yOf(v);
            p.setPen(kGrid);
            p.drawLine(QPointF(a.left(), y), QPointF(a.right(), y));
            p.setPen(kText);
            p.drawText(QRectF(area.left(), y - 8, a.left() - area.left() - 6, 16), Qt::AlignRight,
                       QString::fromStdString(SignedFixedText(v, 0)) + unit);
        }
    };
    // Spans over 80 dB get lines every 20 dB. Phase spans over 360° get lines every 90°.
    drawLevels(g0, g1, (g1 - g0) > 80 ? 20.0 : 10.0, yGain, " dB");
    drawLevels(p0, p1, (p1 - p0) > 360 ? 90.0 : 45.0, yPhase, "°");
    p.setPen(kGrid);
    p.drawRect(gainArea);
    p.drawRect(phaseArea);
    p.setPen(kText);
    p.drawText(gainArea.adjusted(6, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, "Gain");
    p.drawText(phaseArea.adjusted(6, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, "Phase");

    auto drawTrace = [&](const std::vector<BodePoint>& pts, QColor gc, QColor pc, bool dots) {
        if (pts.empty()) return;
        const auto ph = UnwrappedPhase(pts);
        QPainterPath gain, phase;
        for (size_t i = 0; i < pts.size(); ++i) {
            const QPointF gp(xOf(pts[i].hz), yGain(pts[i].gainDb));
            // Each path starts at its first point and joins the rest in order.
            i == 0 ? gain.moveTo(gp) : gain.lineTo(gp);
        }
        // Wrapped phase: no line across a jump of a whole turn.
        for (size_t i = 0; i < pts.size(); ++i) {
            const double v = unwrapped_ ? ph[i] : pts[i].phaseDeg;
            const QPointF pp(xOf(pts[i].hz), yPhase(v));
            // In wrapped mode, a step of more than 180° between raw phases is taken as a wrap, and
            // the path starts again there.
            const bool jump = i > 0 && !unwrapped_ && std::fabs(v - pts[i - 1].phaseDeg) > 180.0;
            (i == 0 || jump) ? phase.moveTo(pp) : phase.lineTo(pp);
        }
        p.save();
        // Each clip reaches 2 px past its panel, so a line on the edge stays whole but does not
        // run into the other panel.
        p.setClipRect(gainArea.adjusted(0, -2, 0, 2));
        p.setPen(QPen(gc, 1.8));
        p.drawPath(gain);
        p.setClipRect(phaseArea.adjusted(0, -2, 0, 2));
        p.setPen(QPen(pc, 1.8));
        p.drawPath(phase);
        p.setClipping(false);
        if (dots) {
            // A dot on each curve at every measured point, an overloaded one larger and red.
            p.setPen(Qt::NoPen);
            for (size_t i = 0; i < pts.size(); ++i) {
                const double r = pts[i].overload ? 3.5 : 2.2;
                const double v = unwrapped_ ? ph[i] : pts[i].phaseDeg;
                p.setBrush(pts[i].overload ? kOverload : gc);
                p.drawEllipse(QPointF(xOf(pts[i].hz), yGain(pts[i].gainDb)), r, r);
                // Phase dots are drawn only inside their panel. Gain dots need no test: the gain
                // range covers every point, and lower values are held at the floor.
                if (phaseArea.contains(QPointF(xOf(pts[i].hz), yPhase(v)).toPoint())) {
                    p.setBrush(pts[i].overload ? kOverload : pc);
                    p.drawEllipse(QPointF(xOf(pts[i].hz), yPhase(v)), r, r);
                }
            }
        }
        p.restore();
    };
    // References are drawn first, each with a darker phase and no dots. The sweep comes last, in
    // front.
    for (const auto& r : refs_) drawTrace(r.points, r.color, r.color.darker(130), false);
    if (sweep_) drawTrace(*sweep_, kGain, kPhase, true);

    // Marker labels stack down the panel 14 px apart, one row per marker within the span.
    int labelRow = 0;
    for (const auto& m : markers_) {
        if (m.hz < startHz_ || m.hz > stopHz_) continue;
        const double x = xOf(m.hz);
        p.setPen(QPen(m.color, 1.2, Qt::DashLine));
        p.drawLine(QPointF(x, gainArea.top()), QPointF(x, phaseArea.bottom()));
        p.setPen(m.color);
        // On the left half a label reads rightward from the line. On the right half it ends 4 px
        // before the line, in a 300 px box.
        const bool right = x < a.center().x();
        p.drawText(QRectF(right ? x + 4 : x - 304, gainArea.top() + 18 + 14 * labelRow++, 300, 14),
                   right ? Qt::AlignLeft : Qt::AlignRight, m.label);
    }
    if (cursorHz_) {
        const double x = xOf(*cursorHz_);
        p.setPen(QPen(QColor(230, 230, 230, 160), 1.0));
        p.drawLine(QPointF(x, gainArea.top()), QPointF(x, phaseArea.bottom()));
    }
}
