#include "app/instruments/spectrum/SpectrumPlot.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/widgets/FrequencyAxis.h"
#include "core/NumberStyle.h"

namespace {

// The plotting area is the picture less these margins; the left one holds the level labels. For a
// 640×400 picture the area is 576×352 at (52,24).
constexpr int kLeftMargin = 52;
constexpr int kRightMargin = 12;
constexpr int kTopMargin = 24;
constexpr int kBottomMargin = 24;

const QColor kBackground(0, 0, 0);
const QColor kGrid(60, 60, 60);
const QColor kMajorGrid(95, 95, 95);
const QColor kLabels(190, 190, 190);

}  // namespace

// Channel 0 is green, and any other value is light blue.
QColor SpectrumTraceColor(int channel) {
    Color c = channel == 0 ? kGreen : kLightBlue;
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

bool SpectrumPlot::setup(QSize size, const Style& style, const SpectrumSettings& settings) {
    // Returns false when nothing it depends on changed, so callers can skip the relayout and
    // background redraw. laidOut_ makes sure the first call always lays out.
    if (laidOut_ && size == size_ && style == style_ && settings == settings_) return false;
    laidOut_ = true;
    size_ = size;
    style_ = style;
    settings_ = settings;
    // The max(1, …) keeps at least one column and row when the size is smaller than the margins,
    // so DbAt never divides by a zero height.
    area_ = QRect(kLeftMargin, kTopMargin, std::max(1, size.width() - kLeftMargin - kRightMargin),
                  std::max(1, size.height() - kTopMargin - kBottomMargin));
    SpectrumAxis axis;
    axis.logarithmic = style.logarithmic;
    axis.columns = area_.width();
    columns_.configure(axis, settings);
    // Levels start at the floor, so markers drawn before any trace read the floor.
    for (auto& slot : levels_)
        slot.assign(static_cast<size_t>(area_.width()), SpectrumColumns::kFloorDb);
    for (int slot = 0; slot < kSlots; ++slot) {
        QPolygonF& points = polylines_[static_cast<size_t>(slot)];
        points.resize(area_.width());
        for (int c = 0; c < area_.width(); ++c)
            points[c] = QPointF(area_.left() + c + 0.5, area_.bottom() + 1.0);
    }
    MakeBackground();
    return true;
}

double SpectrumPlot::YOf(double db) const {
    // topDb maps to the area's top and topDb−rangeDb to its bottom. With topDb 0, rangeDb 120 and
    // height 352, −60 dB lands at 24+60·352/120 = 200.
    return area_.top() + (style_.topDb - db) * area_.height() / style_.rangeDb;
}

double SpectrumPlot::DbAt(double y) const {
    // This is the inverse of YOf.
    return style_.topDb - (y - area_.top()) * style_.rangeDb / area_.height();
}

double SpectrumPlot::XOf(double hz) const {
    // The axis maps frequencies within the area's width; the area's left edge shifts the result
    // into plot pixels.
    return area_.left() + columns_.axis().XOf(hz);
}

double SpectrumPlot::HzAt(double x) const {
    return columns_.axis().HzAt(x - area_.left());
}

int SpectrumPlot::ColumnAt(double x) const {
    // floor rather than truncation, so an x half a pixel left of the area gives −1 instead of
    // column 0.
    int c = static_cast<int>(std::floor(x - area_.left()));
    return c >= 0 && c < area_.width() ? c : -1;
}

void SpectrumPlot::MakeBackground() {
    background_ = QImage(size_, QImage::Format_RGB32);
    background_.fill(kBackground);
    QPainter p(&background_);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const SpectrumAxis& axis = columns_.axis();

    // Frequency lines: 1-2-5 decades on the log axis (every decade's other integers fainter),
    // even steps on the linear one.
    auto vertical = [&](double hz, bool major, bool label) {
        double x = XOf(hz);
        // A line outside the area is skipped together with its label.
        if (x < area_.left() || x > area_.right()) return;
        p.setPen(major ? kMajorGrid : kGrid);
        p.drawLine(QPointF(x, area_.top()), QPointF(x, area_.bottom()));
        if (!label) return;
        p.setPen(kLabels);
        p.drawText(QRectF(x - 30, area_.bottom() + 3, 60, kBottomMargin - 4),
                   Qt::AlignHCenter | Qt::AlignTop, HzLabel(hz));
    };
    if (axis.logarithmic) {
        for (const FrequencyGridLine& line : LogFrequencyGrid(10, 90000))
            vertical(line.hz, line.decade, line.labelled);
        // 20 kHz is added as an unlabelled-grade line that carries a label of its own.
        vertical(20000, false, true);
    } else {
        // Lines fall every 1 kHz; multiples of 5 kHz are major and multiples of 2 kHz are
        // labelled. Any step below lowHz is drawn at lowHz.
        for (double hz = 0; hz <= axis.highHz; hz += 1000) {
            bool major = static_cast<int>(hz) % 5000 == 0;
            vertical(std::max(hz, axis.lowHz), major, static_cast<int>(hz) % 2000 == 0);
        }
    }

    // Level lines every 10 dB (20 when the span is wide), labelled.
    int step = style_.rangeDb > 120 ? 20 : 10;
    // Rounds the top down to a multiple of the step. For topDb −5 and a step of 10, floor(−0.5)·10
    // = −10.
    int first = static_cast<int>(std::floor(style_.topDb / static_cast<double>(step))) * step;
    for (int db = first; db >= style_.topDb - style_.rangeDb; db -= step) {
        double y = YOf(db);
        if (y < area_.top() - 0.5) continue;
        // The 0 dB line is drawn brighter.
        p.setPen(db == 0 ? kMajorGrid : kGrid);
        p.drawLine(QPointF(area_.left(), y), QPointF(area_.right(), y));
        p.setPen(kLabels);
        p.drawText(QRectF(0, y - 8, kLeftMargin - 5, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(SignedFixedText(db, 0)));
    }
    p.setPen(kLabels);
    p.drawText(QRectF(4, 2, kLeftMargin + 40, 14), Qt::AlignLeft | Qt::AlignTop, style_.unit);
    // The frequency labels' unit, in the corner below the level labels.
    p.drawText(QRectF(4, area_.bottom() + 3, kLeftMargin - 24, kBottomMargin - 4),
               Qt::AlignLeft | Qt::AlignTop, "Hz");
    p.setPen(kMajorGrid);
    // Shrinking by one keeps the frame on the area's last row and column of pixels.
    p.drawRect(area_.adjusted(0, 0, -1, -1));
}

void SpectrumPlot::drawTrace(QPainter& p, int slot, const std::vector<double>& power,
                             double offsetDb, const QColor& color) {
    computeTrace(slot, power, offsetDb);
    drawComputedTrace(p, slot, color);
}

void SpectrumPlot::computeTrace(int slot, const std::vector<double>& power, double offsetDb) {
    std::vector<float>& level = levels_[static_cast<size_t>(slot)];
    QPolygonF& points = polylines_[static_cast<size_t>(slot)];
    // Writes one level per area column into buffers sized by setup, so setup must have run for the
    // current width.
    columns_.levels(power, offsetDb, level.data());
    const double bottom = area_.bottom() + 1.0;
    for (int c = 0; c < area_.width(); ++c) {
        // Levels above the top are pinned to it. Levels below the range go to bottom+1, just
        // outside the clip.
        double y =
            std::min(bottom, std::max<double>(area_.top(), YOf(level[static_cast<size_t>(c)])));
        points[c] = QPointF(area_.left() + c + 0.5, y);
    }
}

void SpectrumPlot::drawComputedTrace(QPainter& p, int slot, const QColor& color) const {
    p.setPen(QPen(color, 1.0));
    // Clipping is switched off again afterwards, so markers and text drawn later are not cut to
    // the area.
    p.setClipRect(area_);
    p.drawPolyline(polylines_[static_cast<size_t>(slot)]);
    p.setClipping(false);
}

namespace {

// A marker's tip: above the trace's level at the harmonic, below the area's top by its height.
constexpr double kMarkerHeight = 6;
constexpr double kNumberRise = 13;  // the number's centre above the tip

}  // namespace

double SpectrumPlot::MarkerTip(float levelDb) const {
    // A harmonic below the level axis is marked at the area's foot, clear of the frequency labels.
    return std::clamp(YOf(levelDb) - 4, area_.top() + 14.0, area_.bottom() - 1.0);
}

int SpectrumPlot::markerRects(int slot, const SpectrumReadouts& r,
                              std::array<QRect, SpectrumReadouts::kMaxHarmonic>& out) const {
    // The same positions drawMarkers uses. Each rectangle spans from the number's top to one pixel
    // below the tip: a tip at y 100 covers 79 to 101.
    if (!r.valid) return 0;
    const std::vector<float>& level = levels_[static_cast<size_t>(slot)];
    int n = 0;
    for (int h = 1; h <= SpectrumReadouts::kMaxHarmonic; ++h) {
        double x = XOf(r.harmonicHz[static_cast<size_t>(h - 1)]);
        int c = ColumnAt(x);
        // Harmonics outside the area are skipped, so the returned count covers only the shown
        // markers, packed from out[0].
        if (c < 0) continue;
        double y = MarkerTip(level[static_cast<size_t>(c)]);
        out[static_cast<size_t>(n++)] =
            QRectF(x - 10, y - kNumberRise - 8, 20, kNumberRise + 9).toAlignedRect();
    }
    return n;
}

void SpectrumPlot::drawMarkers(QPainter& p, int slot, const SpectrumReadouts& r,
                               const QColor& color) {
    if (!r.valid) return;
    const std::vector<float>& level = levels_[static_cast<size_t>(slot)];
    p.setPen(color);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    for (int h = 1; h <= SpectrumReadouts::kMaxHarmonic; ++h) {
        double x = XOf(r.harmonicHz[static_cast<size_t>(h - 1)]);
        int c = ColumnAt(x);
        if (c < 0) continue;
        double y = MarkerTip(level[static_cast<size_t>(c)]);
        QPointF tip(x, y);
        const QPointF triangle[] = {tip, tip + QPointF(-3.5, -kMarkerHeight),
                                    tip + QPointF(3.5, -kMarkerHeight)};
        p.setBrush(color);
        p.drawPolygon(triangle, 3);
        // Numbers laid out once: a marker costs no text layout per spectrum.
        QStaticText& number = markerNumbers_[static_cast<size_t>(h - 1)];
        if (number.text().isEmpty()) {
            number.setText(QString::number(h));
            number.prepare(QTransform(), font);
        }
        const QSizeF extent = number.size();
        // Centres the number on x, with its middle kNumberRise above the tip.
        p.drawStaticText(QPointF(x - extent.width() / 2, y - kNumberRise - extent.height() / 2),
                         number);
    }
    // The brush is reset so later shapes are drawn unfilled.
    p.setBrush(Qt::NoBrush);
}

QImage DrawSpectrumPicture(QSize size, const SpectrumSettings& settings,
                           const std::vector<double>* left, const std::vector<double>* right,
                           const SpectrumReadouts* leftReadouts,
                           const SpectrumReadouts* rightReadouts) {
    // A plot of its own with the default style, independent of any window's plot.
    SpectrumPlot plot;
    plot.setup(size, SpectrumPlot::Style{}, settings);
    // Painting goes onto a copy, so the plot's cached background stays clean.
    QImage picture = plot.background().copy();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const double offset = LevelOffsetDb();
    const std::vector<double>* spectra[] = {left, right};
    const SpectrumReadouts* readouts[] = {leftReadouts, rightReadouts};
    // All traces are drawn before any markers or text, so the text lies on top. drawTrace also
    // fills the levels that drawMarkers reads.
    for (int c = 0; c < 2; ++c)
        if (spectra[c]) plot.drawTrace(p, c, *spectra[c], offset, SpectrumTraceColor(c));
    QFont font = p.font();
    font.setPixelSize(12);
    for (int c = 0; c < 2; ++c) {
        // A channel without a spectrum or read-outs gets neither markers nor a text line.
        if (!spectra[c] || !readouts[c]) continue;
        const SpectrumReadouts& r = *readouts[c];
        plot.drawMarkers(p, c, r, SpectrumTraceColor(c));
        p.setFont(font);
        p.setPen(SpectrumTraceColor(c));
        const std::string figures =
            FrequencyText(r.peakHz) + "  " + LevelText(PowerToDbfs(r.fundamental), "dBFS") +
            "  THD " + DistortionText(r.thd) + "  THD+N " + DistortionText(r.thdn) + "  SNR " +
            LevelText(r.snrDb, "dB");
        // With invalid read-outs, drawMarkers draws nothing and the line reads "no tone".
        QString text = QString(c == 0 ? "L  " : "R  ") +
                       (r.valid ? QString::fromStdString(figures) : QString("no tone"));
        // Lines are 16 px apart: L sits at the area's top+16 and R at top+32.
        p.drawText(QPointF(plot.area().left() + 8, plot.area().top() + 16 + 16 * c), text);
    }
    // The painter is ended before the image is returned.
    p.end();
    return picture;
}
