/*
 * Keeps the windows the face's right-button menu opens, each named and reachable by an
 * application-wide shortcut. AddInstrument items carry a create function: the menu makes the
 * window on first open, places it from its saved geometry or beside the face, and records in the
 * settings whether it is open and where it stands. AddWindow items are opened, closed and queried
 * only through their hooks, and nothing is saved for them. RestoreOpenWindows, called after the
 * items are added, reopens the instruments that were open when the program last ended.
 */
#include "app/program/InstrumentMenu.h"

#include <QAction>
#include <QApplication>
#include <QMargins>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "app/instruments/InstrumentWindow.h"
#include "panel/WindowPlacement.h"

namespace {

PlaceRect ToPlace(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}
QRect ToQRect(const PlaceRect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

// The frame a window manager adds around a window. Before a window is shown it has none yet:
// another open window's tells it; without one, a title bar and borders of the usual size.
QMargins FrameMargins(const QWidget* face) {
    // Only a visible plain window other than the face can tell its frame; dialogs and tool windows
    // have a different window type and are skipped.
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == face || !w->isVisible() || w->windowType() != Qt::Window) continue;
        const QRect frame = w->frameGeometry();
        const QRect inside = w->geometry();
        // Both rectangles use Qt's inclusive right and bottom, so the differences are exact: a
        // frame starting 8 left of and 36 above its inside gives left 8 and top 36.
        if (frame != inside)
            return QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                            frame.right() - inside.right(), frame.bottom() - inside.bottom());
    }
    // No framed window to learn from: a guess at a common title bar and border.
    return QMargins(8, 36, 8, 8);
}

// The free part (no panels) of the screen a rectangle lies on most, or of the face's.
QRect AvailableFor(const QRect& r, const QWidget* face) {
    const QScreen* best = nullptr;
    long bestArea = 0;
    // The screen sharing the largest area wins; a rectangle with 300×400 on one screen and 100×400
    // on another belongs to the first, and a tie keeps the earlier screen.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(r);
        const long area = long(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    // A rectangle on no screen at all, such as one saved on a screen since removed, falls back to
    // the face's screen.
    if (!best) best = face->screen();
    return best->availableGeometry();
}

}  // namespace

InstrumentMenu::InstrumentMenu(QWidget* face, ConfStore& conf)
    : QObject(face), face_(face), conf_(conf), menu_(new QMenu(face)) {
    menu_->setObjectName("instrumentMenu");
}

InstrumentMenu::~InstrumentMenu() {
    // Set before deleting, so the destroyed handlers leave each window's ".open" flag true and
    // RestoreOpenWindows reopens them at the next start.
    ending_ = true;
    for (Item& item : items_) delete item.window.data();
}

void InstrumentMenu::AddInstrument(std::string name, std::string prefix, QString caption,
                                   QKeySequence shortcut,
                                   std::function<InstrumentWindow*()> create) {
    Add({std::move(name), std::move(create), {}, std::move(prefix), {}, {}}, caption, shortcut);
}

void InstrumentMenu::AddWindow(std::string name, QString caption, QKeySequence shortcut,
                               Hooks hooks) {
    Add({std::move(name), {}, std::move(hooks), {}, {}, {}}, caption, shortcut);
}

void InstrumentMenu::Add(Item item, const QString& caption, const QKeySequence& shortcut) {
    auto* action = new QAction(caption, face_);
    action->setObjectName(QString::fromStdString(item.name));
    action->setShortcut(shortcut);
    // From every window of the program: the guide, the topics and each instrument too.
    action->setShortcutContext(Qt::ApplicationShortcut);
    item.caption = caption;
    // Copied because the item is moved into items_ below; the action finds its item by name each
    // time, since a pointer into the vector could dangle when it grows.
    const std::string name = item.name;
    connect(action, &QAction::triggered, this, [this, name] { OpenWindow(name); });
    // On the face too, so the shortcut works without the menu.
    face_->addAction(action);
    menu_->addAction(action);
    items_.push_back(std::move(item));
}

// Only the actions belonging to items; other actions on the menu are left out.
QList<QAction*> InstrumentMenu::windowActions() const {
    QList<QAction*> actions;
    for (QAction* a : menu_->actions())
        if (std::any_of(items_.begin(), items_.end(), [&](const Item& item) {
                return a->objectName() == QString::fromStdString(item.name);
            }))
            actions << a;
    return actions;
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
    // An instrument is closed only if it exists; a hook window's close is called only while it
    // reports itself open.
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
    // Only instruments are restored; hook windows keep no open flag here.
    for (Item& item : items_)
        if (item.create && conf_.GetBool(item.key + ".open", false)) Open(item);
}

void InstrumentMenu::Open(Item& item) {
    if (!item.create) {
        if (item.hooks.open) item.hooks.open();
        return;
    }
    // A window is made once; later opens only show, raise and activate it.
    if (!item.window) {
        InstrumentWindow* w = item.create();
        // A create that returns nothing leaves the item without a window and its flag untouched.
        if (!w) return;
        item.window = w;
        w->setSettingsKey(item.key);
        // Every instrument's title names the program and the instrument the same way.
        w->setWindowTitle(QString::fromUtf8("QM-7104 \u2014 ") + item.caption);
        Place(item, *w);
        w->installEventFilter(this);
        const std::string key = item.key;
        connect(w, &QObject::destroyed, this, [this, key] {
            if (ending_) return;
            conf_.SetBool(key + ".open", false);
            if (onClosed_) onClosed_();
        });
        // Marked open at creation, so a window still open at exit comes back next time.
        conf_.SetBool(item.key + ".open", true);
    }
    const bool first = !item.window->isVisible();
    item.window->show();
    if (first) {
        // Shown, it takes at least its layout's size, which may be more than it was given; and
        // the window manager's frame may differ from the one guessed. Both are known only now.
        KeepInside(*item.window);
        // Checked again once events run and 300 ms later, when the window manager's real frame is
        // known; the window as context drops the timers if it is destroyed first.
        for (const int ms : {0, 300})
            QTimer::singleShot(ms, item.window, [this, w = item.window] { KeepInside(*w); });
    }
    item.window->raise();
    item.window->activateWindow();
}

void InstrumentMenu::KeepInside(InstrumentWindow& w) {
    QRect frame = w.frameGeometry();
    // A frame equal to the geometry means none has been added yet, so the guessed margins stand
    // in.
    if (frame == w.geometry()) frame = w.geometry().marginsAdded(FrameMargins(face_));
    const QRect kept = ToQRect(
        KeepOnScreen(ToPlace(frame), ToPlace(AvailableFor(frame, face_)), ToPlace(frame)));
    // Only moved, never resized.
    if (kept.topLeft() != frame.topLeft()) w.move(kept.topLeft());
}

void InstrumentMenu::Place(const Item& item, InstrumentWindow& w) {
    const QMargins m = FrameMargins(face_);
    const QSize grow(m.left() + m.right(), m.top() + m.bottom());
    // Frame margins are added because the placement functions work in frame rectangles.
    const QSize minimum = w.minimumSizeHint().expandedTo(w.minimumSize()) + grow;
    QRect frame;
    if (const std::optional<std::string> kept = conf_.Get(item.key + ".geometry"))
        if (const std::optional<WindowGeometry> g = ParseWindowGeometry(*kept)) {
            // Where it was, but on a screen as it is now.
            const QRect was(g->x, g->y, g->width + grow.width(), g->height + grow.height());
            frame = ToQRect(KeepOnScreen(ToPlace(was), ToPlace(AvailableFor(was, face_)),
                                         ToPlace(QRect(QPoint(), minimum))));
        }
    if (frame.isNull()) {
        // A size the window was explicitly given is kept; otherwise its size hint is used.
        const QSize inside = w.testAttribute(Qt::WA_Resized) ? w.size() : w.sizeHint();
        std::vector<PlaceRect> open;
        for (const Item& other : items_)
            if (other.window && other.window != &w && other.window->isVisible())
                open.push_back(ToPlace(other.window->frameGeometry()));
        const QRect faceFrame = face_->frameGeometry();
        frame = ToQRect(PlaceBesideFace(ToPlace(faceFrame), ToPlace(QRect(QPoint(), inside + grow)),
                                        ToPlace(AvailableFor(faceFrame, face_)), open,
                                        ToPlace(QRect(QPoint(), minimum))));
    }
    // The inside size is the frame's less the margins; move takes the frame's corner, as was
    // saved.
    w.resize(frame.size() - grow);
    w.move(frame.topLeft());
}

void InstrumentMenu::KeepGeometry(const Item& item) {
    const InstrumentWindow* w = item.window;
    // A maximized, minimized or full-screen window keeps its last normal geometry in the settings.
    if (!w || !w->isVisible() || w->isMaximized() || w->isMinimized() || w->isFullScreen()) return;
    conf_.SetString(item.key + ".geometry",
                    FormatWindowGeometry({w->x(), w->y(), w->width(), w->height()}));
}

bool InstrumentMenu::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
        for (const Item& item : items_)
            if (item.window == watched) KeepGeometry(item);
    // Always false, so the move or resize still reaches the window.
    return false;
}
