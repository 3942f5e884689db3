#pragma once
// The network analyzer's plot: gain over phase on a shared log frequency axis, the sweep growing
// point by point, reference traces behind it, the half-power and phase-crossing markers, and a
// cursor that follows the pointer and reads frequency, gain and phase. Draws only what it is
// handed. UI thread only.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/BodeTypes.h"

class BodePlot : public QWidget {
    Q_OBJECT
  public:
    struct Trace {
        std::vector<BodePoint> points;
        QColor color;
    };

    explicit BodePlot(QWidget* parent = nullptr);

    // The frequency axis spans at least this range.
    void SetSpan(double startHz, double stopHz);
    // The sweep (drawn last, in front) and the references behind it.
    void SetSweep(const std::vector<BodePoint>* points) {
        sweep_ = points;
        update();
    }
    void SetReferences(std::vector<Trace> refs) {
        refs_ = std::move(refs);
        update();
    }
    void SetUnwrapped(bool on) {
        unwrapped_ = on;
        update();
    }
    // Vertical marker lines: frequency, label, colour.
    struct Marker {
        double hz;
        QString label;
        QColor color;
    };
    void SetMarkers(std::vector<Marker> markers) {
        markers_ = std::move(markers);
        update();
    }

    // Called with the cursor's frequency as the pointer moves over the plot (nothing when it
    // leaves), so the window can read gain and phase there.
    void SetCursorHandler(std::function<void(std::optional<double>)> h) {
        onCursor_ = std::move(h);
    }
    std::optional<double> CursorHz() const { return cursorHz_; }
    void SetCursorHz(std::optional<double> hz);

    // The plot as a picture, for Export PNG.
    QImage Picture(QSize size);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

  private:
    void Draw(QPainter& p, QRect area);
    QRect PlotArea(QRect area) const;

    double startHz_ = 20.0, stopHz_ = 20000.0;
    const std::vector<BodePoint>* sweep_ = nullptr;
    std::vector<Trace> refs_;
    std::vector<Marker> markers_;
    bool unwrapped_ = false;
    std::optional<double> cursorHz_;
    std::function<void(std::optional<double>)> onCursor_;
};
