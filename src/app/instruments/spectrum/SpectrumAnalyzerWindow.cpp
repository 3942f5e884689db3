#include "app/instruments/spectrum/SpectrumAnalyzerWindow.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/SpectrumDisplay.h"
#include "analysis/SpectrumTexts.h"
#include "core/NumberStyle.h"
#include "app/widgets/ImageBands.h"
#include "app/widgets/RangeToldSpinBox.h"
#include "engine/InputChoice.h"
#include "platform/Files.h"

namespace {

constexpr size_t kSizes[] = {1024, 2048, 4096, 8192, 16384, 32768, 65536};
constexpr SpectrumAveraging kAveragings[] = {SpectrumAveraging::Off, SpectrumAveraging::Exponential,
                                             SpectrumAveraging::Linear};
constexpr SpectrumChannels kChannels[] = {SpectrumChannels::Both, SpectrumChannels::Left,
                                          SpectrumChannels::Right};

bool Shows(SpectrumChannels shown, int channel) {
    return shown == SpectrumChannels::Both || (shown == SpectrumChannels::Left) == (channel == 0);
}

template <typename T, size_t N>
int IndexOf(const T (&table)[N], T value) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == value) return static_cast<int>(i);
    return 0;
}

}  // namespace

// The plot: background, traces, markers and the cursor's read-out. Repainted after each update.
class SpectrumPlotView : public QWidget {
  public:
    explicit SpectrumPlotView(SpectrumAnalyzer& analyzer, QWidget* parent)
        : QWidget(parent), analyzer_(analyzer) {
        setObjectName("spectrumPlot");
        setMouseTracking(true);
        setMinimumSize(480, 260);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    const SpectrumPlot& plot() const { return plot_; }
    const QString& cursorText() const { return cursorText_; }

    // After an update of the analysis: redraws what the new spectra change, and no more. The
    // traces and markers are drawn into a picture of the plot kept between updates, each trace
    // as a run of pixels down each column (from the mid-points towards its neighbours, as a line
    // through the points would cover it). In strips of columns, only the rows between the ends
    // of runs that moved are put back from the background, drawn again and repainted on the
    // screen: a steady tone's line stays, the noise floor's band is redrawn.
    // True when it computed the levels of the spectra shown (plot().levels()).
    bool UpdateTraces() {
        if (Layout() || stale_) {
            Refresh();
            return false;
        }
        ComputeTraces();
        const QRect area = plot_.area();
        const int columns = area.width();
        std::fill(dirty_.begin(), dirty_.end(), Run{});
        for (int first = 0; first < columns; first += kStripColumns) {
            // Per strip, the rows some old run covered and its new run does not (put back from
            // the background), and those a new run covers and its old run did not (drawn over).
            Run back{area.bottom() + 1, area.top() - 1}, over = back;
            auto add = [&](Run& box, int from, int to) {
                if (from > to) return;
                box.top = std::min(box.top, std::max(from, area.top()));
                box.bottom = std::max(box.bottom, std::min(to, area.bottom()));
            };
            for (int c = first; c < std::min(columns, first + kStripColumns); ++c) {
                for (int slot : shownSlots_) {
                    Run& old = runs_[static_cast<size_t>(slot)][static_cast<size_t>(c)];
                    const Run now = RunAt(slot, c);
                    if (now == old) continue;
                    // An empty run has top > bottom; the difference of two runs lies above or
                    // below the other one.
                    if (now.empty() || old.empty()) {
                        add(back, old.top, old.bottom);
                        add(over, now.top, now.bottom);
                    } else {
                        add(back, old.top, std::min(old.bottom, now.top - 1));
                        add(back, std::max(old.top, now.bottom + 1), old.bottom);
                        add(over, now.top, std::min(now.bottom, old.top - 1));
                        add(over, std::max(now.top, old.bottom + 1), now.bottom);
                    }
                    old = now;
                }
            }
            const int left = area.left() + first, width = std::min(kStripColumns, columns - first);
            // Put back row by row: a run of pixels down a column would touch a cache line each.
            if (!back.empty()) Restore(QRect(left, back.top, width, back.bottom - back.top + 1));
            if (!over.empty()) Mark(QRect(left, over.top, width, over.bottom - over.top + 1));
        }
        // The markers: put back where they were, then drawn where they are.
        const std::array<QRect, SpectrumReadouts::kMaxHarmonic> old = markers_;
        const int oldCount = markerCount_;
        MarkersNow();
        for (int i = 0; i < oldCount; ++i) Restore(old[i]);
        for (int i = 0; i < markerCount_; ++i) Restore(markers_[i]);
        DrawTraces(false);
        UpdateScreen();
        if (cursorX_ >= 0) update(area.left(), area.top(), area.width(), 22);
        return true;
    }
    // The harmonics the markers stand on, taken at the pace of the read-out texts: measuring
    // them at every update would cost more than drawing the spectrum. Their heights follow the
    // traces at every update.
    void TakeMarkerReadouts() {
        if (markersShown_ >= 0) markerReadouts_ = analyzer_.readouts(markersShown_);
        markerChannel_ = markersShown_;
    }
    // The whole plot again, at the next paint (the settings changed).
    void Refresh() {
        stale_ = true;
        update();
    }
    // True when the layout changed (size, axes, analysis).
    bool Layout() {
        const SpectrumPreferences& p = analyzer_.preferences();
        SpectrumPlot::Style style{p.logarithmic, p.topDb, p.rangeDb, AxisUnit()};
        if (!plot_.setup(size(), style, analyzer_.settings())) return false;
        for (auto& runs : runs_) runs.assign(static_cast<size_t>(plot_.area().width()), Run{});
        dirty_.assign(static_cast<size_t>(plot_.area().width()), Run{});
        stale_ = true;
        return true;
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        Layout();
        if (stale_) Rebuild();
        QPainter p(this);
        // Only the region being repainted is copied.
        for (const QRect& r : e->region()) DrawImageInBands(p, r.topLeft(), canvas_, r);
        DrawCursor(p, firstShown_);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        cursorX_ = e->position().x();
        update();
    }
    void leaveEvent(QEvent*) override {
        cursorX_ = -1;
        cursorText_.clear();
        update();
    }

  private:
    static constexpr int kStripColumns = 24;

    // The picture afresh: the background, the traces and the markers.
    void Rebuild() {
        stale_ = false;
        if (canvas_.size() != plot_.background().size())
            canvas_ = QImage(plot_.background().size(), QImage::Format_RGB32);
        // Written through pointers: scanLine() would look at sharing for every pixel.
        pixels_ = canvas_.bits();
        backgroundPixels_ = plot_.background().constBits();
        stride_ = canvas_.bytesPerLine();
        ComputeTraces();
        // Drawn afresh, the markers stay where the updates have them, unless they are another
        // channel's now.
        if (markersShown_ != markerChannel_) TakeMarkerReadouts();
        {
            QPainter canvas(&canvas_);
            canvas.drawImage(0, 0, plot_.background());
        }
        for (int slot : shownSlots_)
            for (int c = 0; c < plot_.area().width(); ++c)
                runs_[static_cast<size_t>(slot)][static_cast<size_t>(c)] = RunAt(slot, c);
        MarkersNow();
        DrawTraces(true);
    }

    // A trace's pixels in one column: rows top to bottom; empty (top > bottom) below the area.
    struct Run {
        int top = 1;
        int bottom = 0;
        bool empty() const { return top > bottom; }
        bool operator==(const Run&) const = default;
    };
    Run RunAt(int slot, int c) const {
        const QPolygonF& points = plot_.points(slot);
        const int last = static_cast<int>(points.size()) - 1;
        const double y = points[c].y();
        const double before = c > 0 ? (points[c - 1].y() + y) / 2 : y;
        const double after = c < last ? (points[c + 1].y() + y) / 2 : y;
        const QRect area = plot_.area();
        Run run{static_cast<int>(std::floor(std::min({y, before, after}))),
                static_cast<int>(std::floor(std::max({y, before, after})))};
        run.top = std::max(run.top, area.top());
        run.bottom = std::min(run.bottom, area.bottom());
        return run;
    }
    // Pixel (x, y) of the picture and of the background (both RGB32, of one size).
    QRgb& Pixel(int x, int y) { return reinterpret_cast<QRgb*>(pixels_ + y * stride_)[x]; }
    QRgb BackgroundPixel(int x, int y) const {
        return reinterpret_cast<const QRgb*>(backgroundPixels_ + y * stride_)[x];
    }
    // Puts the background back in `r` of the picture and has the screen show it anew.
    void Restore(QRect r) {
        r &= canvas_.rect();
        if (r.isEmpty()) return;
        const size_t bytes = static_cast<size_t>(r.width()) * sizeof(QRgb);
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(&Pixel(r.left(), y),
                        reinterpret_cast<const QRgb*>(backgroundPixels_ + y * stride_) + r.left(),
                        bytes);
        Mark(r);
    }
    // The traces are drawn again over `r` of the picture and the screen shows it anew.
    void Mark(QRect r) {
        r &= canvas_.rect();
        if (r.isEmpty()) return;
        const QRect area = plot_.area();
        for (int x = std::max(r.left(), area.left()); x <= std::min(r.right(), area.right()); ++x) {
            Run& d = dirty_[static_cast<size_t>(x - area.left())];
            d = d.empty() ? Run{r.top(), r.bottom()}
                          : Run{std::min(d.top, r.top()), std::max(d.bottom, r.bottom())};
        }
        shown_.push_back(r);
    }
    // Has the screen show the rectangles put back, neighbours joined where that adds little:
    // every rectangle costs a copy and a request to the display, and the many narrow strips of a
    // noise floor would split the region into hundreds.
    void UpdateScreen() {
        const auto area = [](const QRect& q) { return int64_t{q.width()} * q.height(); };
        QRect joined;
        for (const QRect& r : shown_) {
            const QRect both = joined | r;
            if (joined.isEmpty() || 4 * area(both) <= 5 * (area(joined) + area(r))) {
                joined = both;
            } else {
                update(joined);
                joined = r;
            }
        }
        if (!joined.isEmpty()) update(joined);
        shown_.clear();  // a fixed capacity: no allocation
    }
    // The runs of every trace shown (peak holds first, under their spectra) where the picture
    // was put back (all of them when `whole`), then the markers.
    void DrawTraces(bool whole) {
        const int left = plot_.area().left();
        for (int slot : shownSlots_) {
            QColor color = SpectrumTraceColor(slot % 2);
            const QRgb rgb = (slot >= 2 ? color.darker(220) : color).rgb();
            const std::vector<Run>& runs = runs_[static_cast<size_t>(slot)];
            for (size_t c = 0; c < runs.size(); ++c) {
                const Run& d = dirty_[c];
                const int from = whole ? runs[c].top : std::max(runs[c].top, d.top);
                const int to = whole ? runs[c].bottom : std::min(runs[c].bottom, d.bottom);
                for (int y = from; y <= to; ++y) Pixel(left + static_cast<int>(c), y) = rgb;
            }
        }
        if (markersShown_ >= 0) {
            QPainter canvas(&canvas_);
            plot_.drawMarkers(canvas, markersShown_, markerReadouts_, QColor(255, 255, 255));
        }
    }

    void MarkersNow() {
        markerCount_ =
            markersShown_ >= 0 ? plot_.markerRects(markersShown_, markerReadouts_, markers_) : 0;
    }

    // The level axis' unit: the shown channels', both when they differ (one input calibrated).
    QString AxisUnit() const {
        const SpectrumChannels shown = analyzer_.preferences().channels;
        const QString left = analyzer_.traceUnit(0), right = analyzer_.traceUnit(1);
        if (shown == SpectrumChannels::Left) return left;
        if (shown == SpectrumChannels::Right) return right;
        return left == right ? left : left + " | " + right;
    }

    // The levels of every trace shown (peak holds drawn first, under their spectra).
    void ComputeTraces() {
        const SpectrumPreferences& prefs = analyzer_.preferences();
        shownSlots_.clear();  // a fixed capacity: no allocation
        firstShown_ = -1;
        for (int c = 0; c < 2; ++c) {
            if (!Shows(prefs.channels, c)) continue;
            if (prefs.peakHold) {
                plot_.computeTrace(2 + c, analyzer_.peakHold(c), analyzer_.offsetDb(c));
                shownSlots_.push_back(2 + c);
            }
            plot_.computeTrace(c, analyzer_.power(c), analyzer_.offsetDb(c));
            shownSlots_.push_back(c);
            if (firstShown_ < 0) firstShown_ = c;
        }
        markersShown_ = prefs.markers ? firstShown_ : -1;
    }

    void DrawCursor(QPainter& p, int first) {
        int column = cursorX_ >= 0 ? plot_.ColumnAt(cursorX_) : -1;
        if (column < 0 || first < 0) {
            cursorText_.clear();
            return;
        }
        double hz = plot_.HzAt(plot_.area().left() + column + 0.5);
        cursorText_ = QString::fromStdString(FrequencyText(hz));
        for (int c = 0; c < 2; ++c) {
            if (!Shows(analyzer_.preferences().channels, c)) continue;
            float level = plot_.levels(c)[static_cast<size_t>(column)];
            const std::string figure = level > SpectrumColumns::kFloorDb
                                           ? LevelText(level, analyzer_.traceUnit(c))
                                           : kNoFigureText;
            cursorText_ += QString("   %1 %2")
                               .arg(c == 0 ? "L" : "R")
                               .arg(QString::fromStdString(figure));
        }
        QRect area = plot_.area();
        p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DashLine));
        p.drawLine(QPointF(area.left() + column + 0.5, area.top()),
                   QPointF(area.left() + column + 0.5, area.bottom()));
        p.setPen(QColor(230, 230, 230));
        p.drawText(area.adjusted(0, 4, -6, 0), Qt::AlignRight | Qt::AlignTop, cursorText_);
    }

    SpectrumAnalyzer& analyzer_;
    SpectrumPlot plot_;
    double cursorX_ = -1;
    QString cursorText_;
    // What the picture shows: each trace's run per column and the markers' places.
    std::array<std::vector<Run>, SpectrumPlot::kSlots> runs_;
    std::vector<Run> dirty_;  // per column, the rows put back or drawn over this update
    std::array<QRect, SpectrumReadouts::kMaxHarmonic> markers_{};
    int markerCount_ = 0;
    SpectrumReadouts markerReadouts_;
    int markerChannel_ = -1;  // whose readouts markerReadouts_ are
    QVarLengthArray<int, SpectrumPlot::kSlots> shownSlots_;
    QVarLengthArray<QRect, 256> shown_;  // put back this update, for the screen
    int firstShown_ = -1;
    int markersShown_ = -1;
    QImage canvas_;            // the plot with its traces and markers, without the cursor
    uchar* pixels_ = nullptr;  // the picture's and the background's first rows (Rebuild sets them)
    const uchar* backgroundPixels_ = nullptr;
    qsizetype stride_ = 0;
    bool stale_ = true;  // the picture needs drawing afresh
};

// The waterfall: a row every quarter of a second, newest at the top, the strongest level each
// column showed in that time, in a perceptual colour map over the plot's dB range.
class WaterfallView : public QWidget {
  public:
    static constexpr int kRows = 480;  // two minutes
    static constexpr int64_t kRowFrames = 44100 / 4;

    WaterfallView(SpectrumAnalyzer& analyzer, const SpectrumPlotView& plot, QWidget* parent)
        : QWidget(parent), analyzer_(analyzer), plot_(plot) {
        setObjectName("waterfall");
        setMinimumHeight(120);
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (int i = 0; i < 256; ++i) {
            Color c = WaterfallColor(i / 255.0);
            palette_[static_cast<size_t>(i)] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
        }
    }

    // After an update of the analysis: folds the spectra into the row being gathered, taking
    // their levels per column from the plot when it has just computed them (`plotLevels`).
    void Add(int64_t frames, bool plotLevels) {
        QRect area = plot_.plot().area();
        SpectrumAxis axis;
        axis.logarithmic = analyzer_.preferences().logarithmic;
        axis.columns = area.width();
        if (image_.width() != area.width() || !(axis.logarithmic == columns_.axis().logarithmic) ||
            !(settings_ == analyzer_.settings())) {
            settings_ = analyzer_.settings();
            columns_.configure(axis, settings_);
            image_ = QImage(area.width(), kRows, QImage::Format_RGB32);
            image_.fill(palette_[0]);
            row_.assign(static_cast<size_t>(area.width()), SpectrumColumns::kFloorDb);
            scratch_.assign(row_.size(), 0.0f);
            newest_ = 0;
            gathered_ = 0;
        }
        for (int c = 0; c < 2; ++c) {
            if (!Shows(analyzer_.preferences().channels, c)) continue;
            const float* level = scratch_.data();
            if (plotLevels && plot_.plot().levels(c).size() == row_.size())
                level = plot_.plot().levels(c).data();
            else
                columns_.levels(analyzer_.power(c), analyzer_.offsetDb(c), scratch_.data());
            for (size_t i = 0; i < row_.size(); ++i) row_[i] = std::max(row_[i], level[i]);
        }
        gathered_ += frames;
        if (gathered_ < kRowFrames) return;
        gathered_ = 0;
        newest_ = (newest_ + kRows - 1) % kRows;
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(newest_));
        const SpectrumPreferences& p = analyzer_.preferences();
        double bottom = p.topDb - p.rangeDb;
        for (size_t i = 0; i < row_.size(); ++i) {
            double t = (row_[i] - bottom) / p.rangeDb;
            line[i] = palette_[static_cast<size_t>(std::clamp(t, 0.0, 1.0) * 255)];
            row_[i] = SpectrumColumns::kFloorDb;
        }
        // The picture moves down a row; the labels beside it stay.
        update(area.left(), 0, area.width(), height());
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        QRect area = plot_.plot().area();
        // A new row repaints the picture alone; the labels beside it need drawing only when
        // their margin is part of the paint.
        if (!QRect(area.left(), 0, area.width(), height()).contains(e->rect())) {
            p.fillRect(rect(), Qt::black);
            p.setPen(QColor(190, 190, 190));
            p.drawText(QRectF(2, 2, area.left() - 4, 16), Qt::AlignLeft, "now");
            p.drawText(QRectF(2, height() - 18, area.left() - 4, 16), Qt::AlignLeft, "-2 min");
            DrawLevelScale(p, area.left());
        }
        if (image_.isNull()) {
            p.fillRect(QRect(area.left(), 0, area.width(), height()), Qt::black);
            return;
        }
        // Rows newest_ .. kRows - 1, then 0 .. newest_ - 1, from the top down.
        double scale = static_cast<double>(height()) / kRows;
        int upper = kRows - newest_;
        p.drawImage(QRectF(area.left(), 0, area.width(), upper * scale), image_,
                    QRectF(0, newest_, image_.width(), upper));
        if (newest_ > 0)
            p.drawImage(QRectF(area.left(), upper * scale, area.width(), newest_ * scale), image_,
                        QRectF(0, 0, image_.width(), newest_));
    }

  private:
    // The colours' levels: a bar beside the picture from the dB axis' top to its bottom, each
    // end labelled.
    void DrawLevelScale(QPainter& p, int right) const {
        const SpectrumPreferences& prefs = analyzer_.preferences();
        const int top = 20;
        const int bottom = height() - 20;
        if (bottom - top < 24) return;
        const int x = right - 9;
        for (int y = top; y < bottom; ++y) {
            const double t = 1 - static_cast<double>(y - top) / (bottom - top - 1);
            p.setPen(QColor::fromRgb(palette_[static_cast<size_t>(std::clamp(t, 0.0, 1.0) * 255)]));
            p.drawLine(x, y, x + 5, y);
        }
        p.setPen(QColor(190, 190, 190));
        p.drawText(QRectF(2, top - 2, x - 4, 14), Qt::AlignRight | Qt::AlignTop,
                   QString::number(prefs.topDb));
        p.drawText(QRectF(2, bottom - 12, x - 4, 14), Qt::AlignRight | Qt::AlignBottom,
                   QString::number(prefs.topDb - prefs.rangeDb));
        p.drawText(QRectF(2, (top + bottom) / 2 - 7, x - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                   "dB");
    }

    SpectrumAnalyzer& analyzer_;
    const SpectrumPlotView& plot_;
    SpectrumSettings settings_;
    SpectrumColumns columns_;
    QImage image_;
    std::vector<float> row_;
    std::vector<float> scratch_;
    std::array<QRgb, 256> palette_{};
    int newest_ = 0;
    int64_t gathered_ = 0;
};

SpectrumAnalyzerWindow::SpectrumAnalyzerWindow(SpectrumHost& host, FileDialog& dialog,
                                               MessageBox& messages, QWidget* parent)
    : InstrumentWindow(kName, parent),
      host_(host),
      analyzer_(host.analyzer()),
      dialog_(dialog),
      messages_(messages) {
    BuildControls();
    // The first control takes the focus, not a number field: a text cursor blinking there would
    // repaint the field twice a second for as long as the window is open.
    size_->setFocus();
    ShowPreferences();
    // Settings the remote commands change show at once.
    connect(&host_, &SpectrumHost::changed, this, &SpectrumAnalyzerWindow::ShowPreferences);
    connect(&timer_, &QTimer::timeout, this, &SpectrumAnalyzerWindow::Tick);
    timer_.start(kTickMilliseconds);
}

SpectrumAnalyzerWindow::~SpectrumAnalyzerWindow() {
    analyzer_.setFrozen(false);
}

void SpectrumAnalyzerWindow::BuildControls() {
    plot_ = new SpectrumPlotView(analyzer_, this);
    waterfall_ = new WaterfallView(analyzer_, *plot_, this);

    auto* strip = new QVBoxLayout;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const char* names[] = {"Left", "Right"};
    for (int c = 0; c < 2; ++c) {
        auto* box = new QGroupBox(tr(names[c]), this);
        auto* layout = new QVBoxLayout(box);
        readouts_[c] = new QLabel(box);
        readouts_[c]->setObjectName(c == 0 ? "leftReadouts" : "rightReadouts");
        readouts_[c]->setFont(fixed);
        // Plain and opaque: a new text four times a second repaints the label alone.
        readouts_[c]->setTextFormat(Qt::PlainText);
        readouts_[c]->setAutoFillBackground(true);
        // A fixed size for the longest text: a new text then lays nothing out again.
        const QFontMetrics metrics(fixed);
        readouts_[c]->setFixedSize(metrics.horizontalAdvance(QString(24, '0')),
                                   metrics.lineSpacing() * 10 + metrics.descent());
        overload_[c] = new QLabel("OVL", box);
        overload_[c]->setObjectName(c == 0 ? "leftOverload" : "rightOverload");
        overload_[c]->setStyleSheet(
            "QLabel { color: white; background: #c00000; padding: 1px 4px; }");
        overload_[c]->setVisible(false);
        // Its place is kept while it is dark: lighting it moves nothing and grows nothing.
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        policy.setRetainSizeWhenHidden(true);
        overload_[c]->setSizePolicy(policy);
        layout->addWidget(overload_[c]);
        layout->addWidget(readouts_[c]);
        strip->addWidget(box);
    }

    auto* settings = new QGroupBox(tr("Analysis"), this);
    auto* form = new QFormLayout(settings);
    auto combo = [&](const char* name) {
        auto* box = new QComboBox(settings);
        box->setObjectName(name);
        return box;
    };
    size_ = combo("size");
    for (size_t n : kSizes) size_->addItem(QString::number(n));
    window_ = combo("window");
    for (const SpectrumWindowNames& n : SpectrumWindowTable())
        window_->addItem(QString::fromUtf8(n.caption.data(), qsizetype(n.caption.size())));
    averaging_ = combo("averaging");
    averaging_->addItems({tr("Off"), tr("Exponential"), tr("Linear")});
    // Numbers typed out of range are told on the status line; the value in force stays.
    auto number = [&](const char* name) {
        auto* box = new RangeToldIntBox(settings);
        box->setObjectName(name);
        box->onOutOfRange = [this](const QString& why) { status_->setText(why); };
        // A value takes effect when typed in whole, not digit by digit.
        box->setKeyboardTracking(false);
        return box;
    };
    averages_ = number("averages");
    averages_->setRange(1, SpectrumPreferences::kMaxAverages);
    channels_ = combo("channels");
    channels_->addItems({tr("Both"), tr("Left"), tr("Right")});
    topDb_ = number("topDb");
    topDb_->setRange(SpectrumPreferences::kMinTopDb, SpectrumPreferences::kMaxTopDb);
    topDb_->setSingleStep(10);
    rangeDb_ = number("rangeDb");
    rangeDb_->setRange(SpectrumPreferences::kMinRangeDb, SpectrumPreferences::kMaxRangeDb);
    rangeDb_->setSingleStep(10);
    auto check = [&](const QString& text, const char* name) {
        auto* box = new QCheckBox(text, settings);
        box->setObjectName(name);
        return box;
    };
    peakHold_ = check(tr("&Peak hold"), "peakHold");
    logAxis_ = check(tr("&Log frequency"), "logAxis");
    markers_ = check(tr("&Harmonic markers"), "markers");
    waterfallShown_ = check(tr("&Waterfall"), "waterfallShown");
    form->addRow(tr("Points"), size_);
    form->addRow(tr("Window"), window_);
    form->addRow(tr("Average"), averaging_);
    form->addRow(tr("Over"), averages_);
    form->addRow(tr("Channels"), channels_);
    form->addRow(tr("Top dB"), topDb_);
    form->addRow(tr("Range dB"), rangeDb_);
    form->addRow(peakHold_);
    form->addRow(logAxis_);
    form->addRow(markers_);
    form->addRow(waterfallShown_);
    strip->addWidget(settings);

    freeze_ = new QPushButton(tr("&Freeze"), this);
    freeze_->setObjectName("freeze");
    freeze_->setCheckable(true);
    auto* reset = new QPushButton(tr("&Reset"), this);
    reset->setObjectName("reset");
    reset->setToolTip(tr("Start the averages and the peak hold again"));
    auto* csv = new QPushButton(tr("&Export CSV\u2026"), this);
    csv->setObjectName("exportCsv");
    auto* png = new QPushButton(tr("Export P&NG\u2026"), this);
    png->setObjectName("exportPng");
    auto* buttons = new QGridLayout;
    buttons->addWidget(freeze_, 0, 0);
    buttons->addWidget(reset, 0, 1);
    buttons->addWidget(csv, 1, 0);
    buttons->addWidget(png, 1, 1);
    buttons->addWidget(MakeCloseButton(), 2, 1);
    strip->addLayout(buttons);
    status_ = new QLabel(this);
    status_->setObjectName("status");
    status_->setWordWrap(true);
    status_->setMaximumWidth(settings->sizeHint().width());
    strip->addWidget(status_);
    strip->addStretch(1);

    auto* plots = new QVBoxLayout;
    plots->addWidget(plot_, 3);
    plots->addWidget(waterfall_, 2);
    auto* top = new QHBoxLayout(this);
    top->addLayout(plots, 1);
    top->addLayout(strip);
    resize(1100, 700);

    for (QComboBox* box : {size_, window_, averaging_, channels_})
        connect(box, &QComboBox::currentIndexChanged, this, &SpectrumAnalyzerWindow::TakeControls);
    for (QSpinBox* box : {averages_, topDb_, rangeDb_})
        connect(box, &QSpinBox::valueChanged, this, &SpectrumAnalyzerWindow::TakeControls);
    for (QCheckBox* box : {peakHold_, logAxis_, markers_, waterfallShown_})
        connect(box, &QCheckBox::toggled, this, &SpectrumAnalyzerWindow::TakeControls);
    connect(freeze_, &QPushButton::toggled, this, [this](bool on) { analyzer_.setFrozen(on); });
    connect(reset, &QPushButton::clicked, this, [this] {
        analyzer_.reset();
        plot_->Refresh();
    });
    connect(csv, &QPushButton::clicked, this, [this] {
        if (auto path = ChooseFileToWrite(dialog_, messages_, "Export spectrum",
                                          {"Comma-separated values (*.csv)"}))
            ExportCsv(*path);
    });
    connect(png, &QPushButton::clicked, this, [this] {
        if (auto path = ChooseFileToWrite(dialog_, messages_, "Export spectrum picture",
                                          {"PNG picture (*.png)"}))
            ExportPng(*path);
    });
}

void SpectrumAnalyzerWindow::ShowPreferences() {
    showing_ = true;
    const SpectrumPreferences& p = analyzer_.preferences();
    size_->setCurrentIndex(IndexOf(kSizes, p.analysis.size));
    for (size_t i = 0; i < SpectrumWindowTable().size(); ++i)
        if (SpectrumWindowTable()[i].window == p.analysis.window) window_->setCurrentIndex(int(i));
    averaging_->setCurrentIndex(IndexOf(kAveragings, p.analysis.averaging));
    averages_->setValue(p.analysis.averages);
    averages_->setEnabled(p.analysis.averaging != SpectrumAveraging::Off);
    channels_->setCurrentIndex(IndexOf(kChannels, p.channels));
    topDb_->setValue(p.topDb);
    rangeDb_->setValue(p.rangeDb);
    peakHold_->setChecked(p.peakHold);
    logAxis_->setChecked(p.logarithmic);
    markers_->setChecked(p.markers);
    waterfallShown_->setChecked(p.waterfall);
    waterfall_->setVisible(p.waterfall);
    waterfall_->update();  // its level scale follows the dB axis
    freeze_->setChecked(analyzer_.frozen());
    showing_ = false;
    plot_->Refresh();
}

void SpectrumAnalyzerWindow::TakeControls() {
    if (showing_) return;
    status_->clear();
    SpectrumPreferences p = analyzer_.preferences();
    p.analysis.size = kSizes[size_->currentIndex()];
    p.analysis.window = SpectrumWindowTable()[size_t(window_->currentIndex())].window;
    p.analysis.averaging = kAveragings[averaging_->currentIndex()];
    p.analysis.averages = averages_->value();
    p.channels = kChannels[channels_->currentIndex()];
    p.topDb = topDb_->value();
    p.rangeDb = rangeDb_->value();
    bool holdChanged = p.peakHold != peakHold_->isChecked();
    p.peakHold = peakHold_->isChecked();
    p.logarithmic = logAxis_->isChecked();
    p.markers = markers_->isChecked();
    p.waterfall = waterfallShown_->isChecked();
    setPreferences(p);
    // Peak hold switched on starts from now.
    if (holdChanged && p.peakHold) analyzer_.reset();
}

void SpectrumAnalyzerWindow::setPreferences(const SpectrumPreferences& p) {
    host_.SetPreferences(p);  // shown again through changed()
}

void SpectrumAnalyzerWindow::Tick() {
    const int64_t before = analyzer_.frames();
    const bool updated = host_.Update();
    // With no input coming (capture stopped, frozen) the window looks less often; the first new
    // spectrum brings the pace back.
    idleTicks_ = updated ? 0 : idleTicks_ + 1;
    const int interval = idleTicks_ >= kIdleTicks ? kIdleTickMilliseconds : kTickMilliseconds;
    if (timer_.interval() != interval) timer_.start(interval);
    if (updated) {
        const bool plotLevels = plot_->UpdateTraces();
        if (waterfall_->isVisible()) {
            const int64_t hop = static_cast<int64_t>(
                std::min(analyzer_.settings().size / 2, SpectrumStream::kMaxHop));
            // A fresh start (after a pause) counts its frames from 0.
            const int64_t after = analyzer_.frames();
            waterfall_->Add((after >= before ? after - before : after) * hop, plotLevels);
        }
        // The texts follow the spectra at a pace they can be read at, the last spectra included.
        readoutPace_.Offer();
    }
}

QString SpectrumAnalyzerWindow::ReadoutText(int channel) const {
    return QString::fromStdString(SpectrumReadoutText(analyzer_, channel));
}

QString SpectrumAnalyzerWindow::CursorText() const {
    return plot_->cursorText();
}

double SpectrumAnalyzerWindow::PlotX(double hz) const {
    return plot_->plot().XOf(hz);
}

void SpectrumAnalyzerWindow::ShowReadouts() {
    plot_->TakeMarkerReadouts();
    for (int c = 0; c < 2; ++c) {
        readouts_[c]->setText(ReadoutText(c));
        overload_[c]->setVisible(analyzer_.overload(c));
    }
}

bool SpectrumAnalyzerWindow::ExportCsv(const std::string& path) {
    const std::string text = SpectrumExportCsv(analyzer_);
    // A folder the user named that is missing is an error, never made on the quiet.
    const std::string why = WriteFileAtomically(path, text);
    if (why.empty()) return true;
    messages_.show("The spectrum could not be written to " + path + ": " + why + ".",
                   "Export spectrum", MessageIcon::Warning);
    return false;
}

bool SpectrumAnalyzerWindow::ExportPng(const std::string& path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The settings that shape the spectrum, and both channels' read-outs as the window shows
    // them, side by side.
    const QString averaging = averaging_->currentIndex() == 0
                                  ? averaging_->currentText()
                                  : averaging_->currentText() + " over " + averages_->cleanText();
    QStringList lines{QString("Input %1   Points %2   Window %3   Average %4   Channels %5")
                          .arg(QString::fromStdString(
                                   host_.state().conf.GetString(kInputKey, "(the scope's input)")),
                               size_->currentText(), window_->currentText(), averaging,
                               channels_->currentText())};
    const QStringList left = readouts_[0]->text().split('\n');
    const QStringList right = readouts_[1]->text().split('\n');
    int width = 0;
    for (const QString& line : left) width = std::max(width, int(line.size()));
    lines << QString("Left").leftJustified(width + 4) + "Right";
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i)
        lines << left.value(i).leftJustified(width + 4) + right.value(i);
    if (!WithCaptionStrip(plot_->grab().toImage(), lines).save(&buffer, "PNG")) {
        messages_.show("The picture could not be made.", "Export spectrum", MessageIcon::Warning);
        return false;
    }
    const std::string why = WriteFileAtomically(
        path, std::string_view(png.constData(), static_cast<size_t>(png.size())));
    if (why.empty()) return true;
    messages_.show("The picture could not be written to " + path + ": " + why + ".",
                   "Export spectrum", MessageIcon::Warning);
    return false;
}
