#pragma once
// Draws the spectrum analyzer's plot with a QPainter: the grid and its labels as a ready image
// (made again only when the size, the axes or the analysis change), each spectrum as one polyline
// of a point per pixel column, and the harmonic markers. The window and qm7104-render both use
// it. Its arrays are sized by setup(); drawing a trace allocates nothing. UI thread (or the
// renderer's only thread).

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <array>
#include <vector>

#include "analysis/SpectrumDisplay.h"
#include "analysis/SpectrumReadouts.h"

class QPainter;

class SpectrumPlot {
  public:
    struct Style {
        bool logarithmic = true;
        int topDb = 0;
        int rangeDb = 140;
        QString unit = "dBFS";
        bool operator==(const Style&) const = default;
    };
    // Traces a plot keeps levels for: left, right, and their peak holds.
    static constexpr int kSlots = 4;

    // Lays the plot out in a picture of `size` pixels; true when that changed anything.
    bool setup(QSize size, const Style& style, const SpectrumSettings& settings);
    const QImage& background() const { return background_; }
    // The plotting area inside the labels.
    QRect area() const { return area_; }
    const Style& style() const { return style_; }

    // Computes the spectrum's level per column into `slot` and draws it as a polyline.
    void drawTrace(QPainter& p, int slot, const std::vector<double>& power, double offsetDb,
                   const QColor& color);
    // The same in two steps, so a window can learn what changed before it paints: the levels
    // and the polyline's points of the slot, then the polyline as computed last.
    void computeTrace(int slot, const std::vector<double>& power, double offsetDb);
    void drawComputedTrace(QPainter& p, int slot, const QColor& color) const;
    // The polyline's points of the slot, a point per column of the area.
    const QPolygonF& points(int slot) const { return polylines_[static_cast<size_t>(slot)]; }
    // The levels the last drawTrace of that slot computed, a value per column of the area.
    const std::vector<float>& levels(int slot) const { return levels_[static_cast<size_t>(slot)]; }
    // Markers numbered 1 (the fundamental) to 10 on the harmonics within the axis, at the levels
    // the slot's trace shows.
    void drawMarkers(QPainter& p, int slot, const SpectrumReadouts& r, const QColor& color);
    // Where those markers are drawn, their numbers included; returns how many it wrote.
    int markerRects(int slot, const SpectrumReadouts& r,
                    std::array<QRect, SpectrumReadouts::kMaxHarmonic>& out) const;

    double YOf(double db) const;
    double DbAt(double y) const;
    double XOf(double hz) const;
    double HzAt(double x) const;
    // The column of the area under a picture's x, or -1 outside.
    int ColumnAt(double x) const;

  private:
    void MakeBackground();
    // The y of a marker's tip over a column of that level, inside the area.
    double MarkerTip(float levelDb) const;

    QSize size_;
    Style style_;
    SpectrumSettings settings_;
    bool laidOut_ = false;
    QImage background_;
    QRect area_;
    SpectrumColumns columns_;
    std::array<std::vector<float>, kSlots> levels_;
    std::array<QPolygonF, kSlots> polylines_;
    std::array<QStaticText, SpectrumReadouts::kMaxHarmonic> markerNumbers_;
};

// The plot of one or two spectra with their read-outs, as a picture (qm7104-render --spectrum).
QImage DrawSpectrumPicture(QSize size, const SpectrumSettings& settings,
                           const std::vector<double>* left, const std::vector<double>* right,
                           const SpectrumReadouts* leftReadouts,
                           const SpectrumReadouts* rightReadouts);

// The trace colours: the scope's left (green) and right (light blue) traces.
QColor SpectrumTraceColor(int channel);
