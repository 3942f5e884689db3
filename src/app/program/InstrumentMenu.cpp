#include "app/program/InstrumentMenu.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

#include "app/instruments/InstrumentWindow.h"

namespace {

// A kept place is used only if the window's title bar would be on a screen now: the screens
// may have changed since.
bool OnAScreen(const QRect& r) {
    const QRect titleBar(r.left(), r.top(), r.width(), 24);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(titleBar)) return true;
    return false;
}

}  // namespace

InstrumentMenu::InstrumentMenu(QWidget* face, ConfStore& conf)
    : QObject(face), face_(face), conf_(conf), menu_(new QMenu(face)) {
    menu_->setObjectName("instrumentMenu");
}

InstrumentMenu::~InstrumentMenu() {
    ending_ = true;
    for (Item& item : items_) delete item.window.data();
}

void InstrumentMenu::AddInstrument(std::string name, std::string prefix, QString caption,
                                   QKeySequence shortcut,
                                   std::function<InstrumentWindow*()> create) {
    Add({std::move(name), std::move(create), {}, std::move(prefix), {}}, caption, shortcut);
}

void InstrumentMenu::AddWindow(std::string name, QString caption, QKeySequence shortcut,
                               Hooks hooks) {
    Add({std::move(name), {}, std::move(hooks), {}, {}}, caption, shortcut);
}

void InstrumentMenu::Add(Item item, const QString& caption, const QKeySequence& shortcut) {
    auto* action = new QAction(caption, face_);
    action->setObjectName(QString::fromStdString(item.name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    const std::string name = item.name;
    connect(action, &QAction::triggered, this, [this, name] { OpenWindow(name); });
    // On the face too, so the shortcut works without the menu.
    face_->addAction(action);
    menu_->addAction(action);
    items_.push_back(std::move(item));
}

void InstrumentMenu::Popup(const QPoint& globalPosition) {
    menu_->popup(globalPosition);
}

InstrumentMenu::Item* InstrumentMenu::Find(std::string_view name) {
    for (Item& item : items_)
        if (MnemonicMatches(item.name, name)) return &item;
    return nullptr;
}

const InstrumentMenu::Item* InstrumentMenu::Find(std::string_view name) const {
    return const_cast<InstrumentMenu*>(this)->Find(name);
}

InstrumentWindow* InstrumentMenu::window(std::string_view name) const {
    const Item* item = Find(name);
    return item ? item->window.data() : nullptr;
}

std::vector<std::string> InstrumentMenu::WindowNames() const {
    std::vector<std::string> names;
    for (const Item& item : items_) names.push_back(item.name);
    return names;
}

bool InstrumentMenu::OpenWindow(std::string_view name) {
    Item* item = Find(name);
    if (!item) return false;
    Open(*item);
    return true;
}

bool InstrumentMenu::CloseWindow(std::string_view name) {
    Item* item = Find(name);
    if (!item) return false;
    if (item->create) {
        if (item->window) item->window->close();
    } else if (item->hooks.close && IsWindowOpen(name)) {
        item->hooks.close();
    }
    return true;
}

bool InstrumentMenu::IsWindowOpen(std::string_view name) const {
    const Item* item = Find(name);
    if (!item) return false;
    if (item->create) return !item->window.isNull();
    return item->hooks.isOpen && item->hooks.isOpen();
}

void InstrumentMenu::RestoreOpenWindows() {
    for (Item& item : items_)
        if (item.create && conf_.GetBool(item.key + ".open", false)) Open(item);
}

void InstrumentMenu::Open(Item& item) {
    if (!item.create) {
        if (item.hooks.open) item.hooks.open();
        return;
    }
    if (!item.window) {
        InstrumentWindow* w = item.create();
        if (!w) return;
        item.window = w;
        w->setSettingsKey(item.key);
        if (const std::optional<std::string> kept = conf_.Get(item.key + ".geometry"))
            if (const std::optional<WindowGeometry> g = ParseWindowGeometry(*kept);
                g && OnAScreen(QRect(g->x, g->y, g->width, g->height))) {
                w->resize(g->width, g->height);
                w->move(g->x, g->y);
            }
        w->installEventFilter(this);
        const std::string key = item.key;
        connect(w, &QObject::destroyed, this, [this, key] {
            if (ending_) return;
            conf_.SetBool(key + ".open", false);
            if (onClosed_) onClosed_();
        });
        conf_.SetBool(item.key + ".open", true);
    }
    item.window->show();
    item.window->raise();
    item.window->activateWindow();
}

void InstrumentMenu::KeepGeometry(const Item& item) {
    const InstrumentWindow* w = item.window;
    if (!w || !w->isVisible() || w->isMaximized() || w->isMinimized() || w->isFullScreen()) return;
    conf_.SetString(item.key + ".geometry",
                    FormatWindowGeometry({w->x(), w->y(), w->width(), w->height()}));
}

bool InstrumentMenu::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
        for (const Item& item : items_)
            if (item.window == watched) KeepGeometry(item);
    return false;
}
