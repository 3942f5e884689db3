#pragma once
// The main window: the instrument face. It builds its widgets from the face table, turns their
// events into calls of the front panel's logic and mirrors PanelView back into the widgets.
// Wiring only. Lives on the UI thread and owns ScopeState.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "panel/FaceLayout.h"
#include "panel/PanelView.h"
#include "panel/ScopeState.h"

class QLabel;
class QLineEdit;
class Lamp;
class ScreenView;

class Scopeform : public QWidget {
    Q_OBJECT
  public:
    explicit Scopeform(QWidget* parent = nullptr);
    ~Scopeform() override;

    // Start-up: shows the window, runs the panel's start-up and gives the title line the focus.
    void Start();

    // What the logic has written, for tests and the other windows.
    ScopeState& state() { return *s_; }
    PanelView& panel() { return panel_; }

    // Copies lamps, captions, box texts and visibility from PanelView into the widgets and
    // repaints the screen; sets only what changed.
    void Mirror();

  protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void BuildFace();
    void OnClick(const QString& control);
    void OnMouseDown(const QString& control, int button);
    void OnScreenPointer(int buttons, double x, double y);
    void OnTitleStripPress(double x, double y);
    void OnTitleStripMove(int buttons, double x, double y);
    void OnKey(int keyCode);

    std::unique_ptr<ScopeState> s_;
    PanelView panel_;
    QImage face_;

    template <typename W, typename Field>
    struct Mirrored {
        W* widget;
        Field PanelView::*field;
    };
    std::vector<Mirrored<Lamp, Color>> lamps_;
    std::vector<Mirrored<QLabel, Caption>> labels_;
    std::vector<Mirrored<QLineEdit, Caption>> entries_;
    QWidget* frame1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    ScreenView* screen_ = nullptr;

    // The key event last seen and where, so that a key travelling up to the parents after the
    // focused control ignored it is handled once.
    const QEvent* lastKey_ = nullptr;
    QPointer<QObject> lastKeyTarget_;
};
