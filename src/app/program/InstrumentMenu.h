#pragma once
// The instrument menu: one entry per window beside the face (the logger, the panel guide, the
// instruments), each with its remote name, caption and keyboard shortcut. A right-click on the
// face's free area shows it, the guide's Instruments menu lists the same entries, the shortcuts
// work in every window of the program, and the
// remote layer opens and closes the same windows by name through WindowCatalog
// (Program::instruments(): `:DISPlay:WINDow:OPEN <name>`).
// An entry is either a factory of an InstrumentWindow (the menu creates the window on opening,
// raises the one already open, and keeps its place and open state in qm7104.conf) or a set of
// hooks for a window that is made elsewhere (the logger's panel, the guide). The instruments'
// entries come from the registry (app/program/InstrumentRegistry.h). UI thread only.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/ConfStore.h"
#include "panel/WindowCatalog.h"

class InstrumentWindow;
class QAction;
class QMenu;
class QWidget;

class InstrumentMenu : public QObject, public WindowCatalog {
    Q_OBJECT
  public:
    // How a window that is not an InstrumentWindow opens, closes and says whether it is open.
    struct Hooks {
        std::function<void()> open;
        std::function<void()> close;
        std::function<bool()> isOpen;
    };

    // The shortcuts belong to `face`; the windows' places and open state go to `conf` (the
    // program's qm7104.conf, ScopeState::conf), which Off writes.
    InstrumentMenu(QWidget* face, ConfStore& conf);
    // Closes the instrument windows still open.
    ~InstrumentMenu() override;

    // An instrument window, made by `create` when opened and deleted when closed. `name` is the
    // remote name, a SCPI mnemonic ("MEASurement"); `prefix` that of its keys in qm7104.conf
    // ("measurement"); `caption` the menu's text; `shortcut` may be empty.
    void AddInstrument(std::string name, std::string prefix, QString caption,
                       QKeySequence shortcut, std::function<InstrumentWindow*()> create);
    // A window made elsewhere (the logger's panel, the guide).
    void AddWindow(std::string name, QString caption, QKeySequence shortcut, Hooks hooks);

    // Shows the menu at a point of the screen.
    void Popup(const QPoint& globalPosition);
    QMenu* menu() const { return menu_; }
    // The entries that open a window, in the menu's order (the guide's Instruments menu).
    QList<QAction*> windowActions() const;
    // The open instrument window of that name, or null.
    InstrumentWindow* window(std::string_view name) const;
    // Opens the instrument windows that were open at the last Off, where they were.
    void RestoreOpenWindows();
    // Called after an instrument window has closed (the face takes the focus back).
    void setOnWindowClosed(std::function<void()> handler) { onClosed_ = std::move(handler); }

    std::vector<std::string> WindowNames() const override;
    bool OpenWindow(std::string_view name) override;
    bool CloseWindow(std::string_view name) override;
    bool IsWindowOpen(std::string_view name) const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    struct Item {
        std::string name;
        std::function<InstrumentWindow*()> create;  // or hooks
        Hooks hooks;
        std::string key;  // settings prefix of an instrument
        QString caption;
        QPointer<InstrumentWindow> window;
    };
    void Add(Item item, const QString& caption, const QKeySequence& shortcut);
    Item* Find(std::string_view name);
    const Item* Find(std::string_view name) const;
    void Open(Item& item);
    // A new window beside the face, a kept one where it was; either wholly on a screen.
    void Place(const Item& item, InstrumentWindow& w);
    // Moves a shown window whose frame reaches past its screen's free area back inside it.
    void KeepInside(InstrumentWindow& w);
    void KeepGeometry(const Item& item);

    QWidget* face_;
    ConfStore& conf_;
    QMenu* menu_;
    std::vector<Item> items_;
    std::function<void()> onClosed_;
    // While the program ends, windows closing are not remembered as closed.
    bool ending_ = false;
};
