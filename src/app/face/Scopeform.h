#pragma once
// The main window: the instrument face. It builds its widgets from the face table, turns their
// events into calls of the front panel's logic and mirrors PanelView back into the widgets.
// Wiring only; Program builds it with everything else and owns it. UI thread only.

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "core/PanelView.h"
#include "panel/FaceLayout.h"
#include "panel/FrontPanel.h"

class Program;
class QLabel;
class QLineEdit;
class Lamp;
class ScreenView;

class Scopeform : public QWidget, public WindowHost {
    Q_OBJECT
  public:
    // The face of `program`, which it calls for every command.
    explicit Scopeform(Program& program, QWidget* parent = nullptr);
    ~Scopeform() override;

    // The panels over the face that hand the focus back when they hide (the data logger's).
    void AddFocusReturningPanel(QWidget* panel) { panels_.push_back(panel); }
    // Escape typed anywhere in the face (whatever has the focus there) goes to `handler` first;
    // true when it took the key (it closed the logger's panel).
    void SetEscapeHandler(std::function<bool()> handler) { escape_ = std::move(handler); }
    // Where the screen finds the picture the sweep draws.
    void SetScreenImage(std::function<const QImage*()> source);
    // The title line takes the keys, as at start-up.
    void FocusTitle();
    // After a window or panel beside the face closes: the face is active and has the keys.
    void TakeFocusBack();

    // Copies lamps, captions, box texts and visibility from PanelView into the widgets and
    // repaints the screen; sets only what changed.
    void Mirror();

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void BuildFace();
    void Minimize() override;
    void CloseWindow() override;
    void OnClick(const QString& control);
    void OnMouseDown(const QString& control, int button);
    void OnScreenPointer(int buttons, double x, double y);
    void OnTitleStripPress(double x, double y);
    void OnTitleStripMove(int buttons, double x, double y);
    void OnKey(int keyCode);

    Program& program_;
    PanelView& panel_;
    QImage face_;

    template <typename W, typename Field>
    struct Mirrored {
        W* widget;
        Field PanelView::*field;
    };
    std::vector<Mirrored<Lamp, Color>> lamps_;
    std::vector<Mirrored<QLabel, Caption>> labels_;
    std::vector<std::pair<QLabel*, QFont>> readouts_;  // boxes whose text shrinks to fit
    std::vector<Mirrored<QLineEdit, Caption>> entries_;
    QWidget* frame1_ = nullptr;
    std::vector<QWidget*> panels_;
    std::function<bool()> escape_;
    QLineEdit* text1_ = nullptr;
    ScreenView* screenView_ = nullptr;

    // Off has run to its end; closing now ends the program.
    bool switchedOff_ = false;
    bool closingFromOutside_ = false;
    // The key event last seen and where, so that a key travelling up to the parents after the
    // focused control ignored it is handled once.
    const QEvent* lastKey_ = nullptr;
    QPointer<QObject> lastKeyTarget_;
};
