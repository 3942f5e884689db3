#pragma once
// The small widgets the face is made of: transparent click areas over the painted buttons,
// lamps, the scope screen and the title strip. They only turn Qt events into the instrument's
// terms (control names, buttons as 1/2/4 sums, screen units, twips). UI thread only.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/Colors.h"
#include "panel/FaceLayout.h"

// Held buttons as the instrument counts them: 1 left, 2 right, 4 middle, sums for several.
int ButtonSet(Qt::MouseButtons buttons);
// One button as the instrument counts it (0 for others).
int ButtonCode(Qt::MouseButton button);

// A read-out box's text in its design font, or smaller where a long number would not fit.
void FitReadout(QLabel* box, const QFont& designFont);

// A transparent area over a painted button. A Click area reports a left click (press and
// release over it); a MouseDown area reports every press with its button.
class ClickArea : public QWidget {
    Q_OBJECT
  public:
    ClickArea(const FaceControl& control, QWidget* parent);

  signals:
    void clicked(const QString& control);
    void pressed(const QString& control, int button);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    FaceKind kind_;
    bool leftDown_ = false;
};

// An indicator lamp: red for on, blue for off.
class Lamp : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color)
  public:
    Lamp(const FaceControl& control, QWidget* parent);
    QColor color() const { return color_; }
    void setLampColor(Color c);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QColor color_;
};

// The scope screen: paints the surface's image and reports pointer moves in screen units.
class ScreenView : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kUnitsAcross = 8980;
    static constexpr double kUnitsDown = 5055;

    ScreenView(const FaceControl& control, QWidget* parent);
    // Where the picture comes from; the widget draws it scaled to its own size.
    void setImageSource(std::function<const QImage*()> source);

  signals:
    void pointerMoved(int buttons, double x, double y);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    std::function<const QImage*()> source_;
};

// The strip along the top of the face by which the borderless window is dragged.
class TitleStrip : public QWidget {
    Q_OBJECT
  public:
    TitleStrip(const FaceControl& control, QWidget* parent);

  signals:
    // Positions in twips from the strip's top left corner.
    void pressedAt(double x, double y);
    void movedTo(int buttons, double x, double y);

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    QPointF Local(const QMouseEvent* e) const;
};
