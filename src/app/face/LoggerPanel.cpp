/*
 * Builds the data logger's set-up panel, Frame2, as Qt widgets from a static table of controls in
 * twips, and links them to a logger through a LoggerView of strings and flags. User edits and
 * check toggles write straight into the view. Buttons and Enter in the set-up boxes call the
 * logger through Run, which may hand the call to an injected runner. After each such call, each
 * pointer move and each logger tick, Mirror copies the view back into the widgets, shows or hides
 * the panel and repaints the graph. Build must run before Mirror, which uses the widget pointers
 * Build sets.
 */
#include "app/face/LoggerPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <string_view>

#include "app/face/FacePainter.h"
#include "logger/LogGraph.h"
#include "panel/FaceLayout.h"

// The graph Picture4: paints the logger's surface and reports pointer moves in its units.
class LogGraphView : public QWidget {
  public:
    // Holds the surface by reference, so the surface must outlive the view; LoggerPanel passes its
    // own member picture4_. Mouse tracking reports moves with no button held, and the opaque
    // attribute holds because the image covers the whole widget.
    LogGraphView(const QtSurface& surface, QWidget* parent) : QWidget(parent), surface_(surface) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    std::function<void(double)> pointerMoved;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The surface's image is scaled to fill the widget's rectangle.
        p.drawImage(rect(), surface_.image());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Converts widget pixels to graph units: a pointer halfway across gives kLogGraphWidth /
        // 2. Nothing is reported until a handler is set.
        if (pointerMoved) pointerMoved(e->position().x() * kLogGraphWidth / width());
    }

  private:
    const QtSurface& surface_;
};

namespace {

enum class Kind { Caption, Entry, Readout, Check, Button, Frame, Graph };

// A row of the panel table. field points at the LoggerView string the widget mirrors. parent names
// a Frame row, which must come earlier in the table because lookup only searches frames already
// built; an empty or unmatched name means Frame2 itself.
struct Control {
    std::string_view name;
    Kind kind;
    TwipsRect rect;  // in Frame2, or in `parent`
    std::string_view text = {};
    std::string LoggerView::*field = nullptr;
    std::string_view parent = {};
    Align align = Align::Left;
};

// Enter in these boxes applies the set-up and redraws the graph.
constexpr std::string_view kSetupBoxes[] = {"Text31", "Text32", "Text33",
                                            "Text34", "Text35", "Text36"};

// Frame2's controls, in twips. The graph stands at 480, 1500 with the scale ticks to its left.
const Control kControls[] = {
    {"lblFileName", Kind::Caption, {120, 330, 1290, 240}, "Data File Name"},
    {"Text30", Kind::Entry, {1440, 300, 3030, 285}, {}, &LoggerView::Text30},
    {"Command2", Kind::Button, {4560, 285, 735, 315}, "Save"},
    {"Command6", Kind::Button, {5355, 285, 735, 315}, "Load"},
    {"lblAsLog", Kind::Caption, {6165, 330, 1170, 240}, "as .log file"},

    {"lblInterval", Kind::Caption, {120, 720, 1680, 240}, "Measurement Interval"},
    {"lblTilde", Kind::Caption, {1800, 720, 150, 240}, "~"},
    {"Text31", Kind::Entry, {1950, 690, 600, 285}, {}, &LoggerView::Text31},
    {"lblSeconds", Kind::Caption, {2610, 720, 1350, 240}, "seconds (1-60)"},
    {"Command8", Kind::Button, {4560, 675, 735, 315}, "Export"},
    {"lblAsCsv", Kind::Caption, {5355, 720, 1200, 240}, "as CSV file"},

    {"lblDuration", Kind::Caption, {120, 1110, 1920, 240}, "Duration (in HH:MM:SS)"},
    {"Text35", Kind::Entry, {2070, 1080, 1020, 285}, {}, &LoggerView::Text35},
    {"Check1", Kind::Check, {3240, 1080, 840, 285}, "Left"},
    {"Check2", Kind::Check, {4140, 1080, 900, 285}, "Right"},

    {"Picture4", Kind::Graph, {480, 1500, 5655, 3615}},

    {"lblTopScale", Kind::Caption, {6240, 1500, 1095, 240}, "Top Scale"},
    {"Text32", Kind::Entry, {6240, 1740, 1095, 285}, {}, &LoggerView::Text32},
    {"Command4", Kind::Button, {6240, 2250, 1095, 375}, "Start"},
    {"Command5", Kind::Button, {6240, 2700, 1095, 375}, "Stop"},
    {"Command3", Kind::Button, {6240, 3150, 1095, 375}, "Exit"},
    {"Command7", Kind::Button, {6240, 3600, 1095, 375}, "Help"},
    {"lblBtmScale", Kind::Caption, {6240, 4230, 1095, 240}, "Btm Scale"},
    {"Text33", Kind::Entry, {6240, 4470, 1095, 285}, {}, &LoggerView::Text33},
    {"lblScaleUnits", Kind::Caption, {6240, 4800, 1095, 240}, "in V,W,dBr"},

    {"Command12", Kind::Button, {480, 5220, 450, 315}, "<- "},
    {"Command9", Kind::Button, {960, 5220, 450, 315}, "<< "},
    {"lblGraphStart", Kind::Caption, {1440, 5265, 960, 240}, "Graph start", {}, {}, Align::Right},
    {"Text36", Kind::Entry, {2430, 5235, 630, 285}, {}, &LoggerView::Text36},
    {"lblGraphWidth", Kind::Caption, {3090, 5265, 960, 240}, "Graph width", {}, {}, Align::Right},
    {"Text34", Kind::Entry, {4080, 5235, 630, 285}, {}, &LoggerView::Text34},
    {"Command11", Kind::Button, {5205, 5220, 450, 315}, "-> "},
    {"Command10", Kind::Button, {5685, 5220, 450, 315}, ">> "},

    {"lblElapsed", Kind::Caption, {120, 5700, 1380, 240}, "Elapsed Time"},
    {"Text38", Kind::Readout, {120, 5940, 1380, 285}, {}, &LoggerView::Text38},
    {"lblSamples", Kind::Caption, {120, 6300, 1380, 240}, "# Samples"},
    {"Text37", Kind::Readout, {120, 6540, 1380, 285}, {}, &LoggerView::Text37},

    {"Frame3", Kind::Frame, {1620, 5640, 2580, 1320}, "Cursor Position"},
    {"lblCursorTime", Kind::Caption, {120, 360, 1140, 240}, "Elapsed Time", {}, "Frame3"},
    {"Text39", Kind::Readout, {1320, 330, 1140, 285}, {}, &LoggerView::Text39, "Frame3"},
    {"lblCursorSample", Kind::Caption, {120, 780, 1140, 240}, "Sample Count", {}, "Frame3"},
    {"Text42", Kind::Readout, {1320, 750, 1140, 285}, {}, &LoggerView::Text42, "Frame3"},

    {"Frame4", Kind::Frame, {4320, 5640, 3015, 1320}},
    {"lblLeftLevel", Kind::Caption, {120, 360, 1080, 240}, "Left level", {}, "Frame4"},
    {"Text40", Kind::Readout, {1260, 330, 1020, 285}, {}, &LoggerView::Text40, "Frame4"},
    {"lblRightLevel", Kind::Caption, {120, 780, 1080, 240}, "Right level", {}, "Frame4"},
    {"Text41", Kind::Readout, {1260, 750, 1020, 285}, {}, &LoggerView::Text41, "Frame4"},
    {"Label94", Kind::Caption, {2340, 540, 615, 240}, {}, &LoggerView::Label94, "Frame4"},
};

// The eleven scale ticks beside the graph: long ones from x 240, short ones from x 340.
constexpr int kLongTicks[] = {1500, 2200, 2900, 3600, 4300, 4980};
// Tick y values are in twips; paintEvent draws each from its start x to kTickEnd, the graph's left
// edge.
constexpr int kShortTicks[] = {1850, 2550, 3250, 3950, 4650};
constexpr int kTickEnd = 480;

QString Str(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Integer division truncates, so a twip value that is not a whole multiple of kTwipsPerPixel
// rounds down.
QRect Pixels(const TwipsRect& r) {
    return QRect(r.left / kTwipsPerPixel, r.top / kTwipsPerPixel, r.width / kTwipsPerPixel,
                 r.height / kTwipsPerPixel);
}

// Uses the same 5655 x 3615 twips as the Picture4 row; keep the two in step, or the graph image is
// stretched to a different widget size.
constexpr QtSurface::Geometry kGraphGeometry{5655 / kTwipsPerPixel, 3615 / kTwipsPerPixel,
                                             kLogGraphWidth, kLogGraphHeight};

// Frame2's title sits inside its padding. Frame3 and Frame4 get a 6-pixel top margin for their
// titles. Entry and read-out boxes are green on black.
const char* kPanelStyle =
    "QGroupBox#Frame2 { background: rgb(224,224,224); border: 1px solid #3a3e44;"
    " border-radius: 3px; margin-top: 0px; }"
    "QGroupBox#Frame2::title { subcontrol-origin: padding; left: 6px; top: 2px;"
    " color: #1e1e1e; font-weight: bold; font-size: 11px; }"
    "QGroupBox#Frame3, QGroupBox#Frame4 { background: rgb(224,224,224);"
    " border: 1px solid #9a9a9a; margin-top: 6px; }"
    "QGroupBox#Frame3::title, QGroupBox#Frame4::title { subcontrol-origin: margin; left: 6px;"
    " padding: 0 2px; color: #1e1e1e; }"
    "QLineEdit { background: black; color: rgb(0,255,0); border: 1px solid #6a6a6a; }"
    "QLabel { color: black; background: transparent; }";

}  // namespace

// The graph surface takes the application's device pixel ratio at construction. The panel starts
// hidden; Mirror shows it once view_.Frame2Visible is set.
LoggerPanel::LoggerPanel(ScopeState& s, const PanelView& panel, MessageBox& messages,
                         FileDialog& dialog, QWidget* parent)
    : QGroupBox("Data Logger Setup", parent),
      dialog_(dialog),
      picture4_(qApp->devicePixelRatio(), kGraphGeometry),
      logger_(s, panel, view_, picture4_, clock_, timer1_, messages) {
    setObjectName("Frame2");
    setGeometry(Pixels({kLeft, kTop, kWidth, kHeight}));
    setStyleSheet(kPanelStyle);
    setMouseTracking(true);
    picture4_.setBackColor(kBlack);
    // The surface is cleared to black before the first paint.
    picture4_.clear();
    Build();
    // Registered after Build, because Mirror needs the widgets. Changes the logger makes on its
    // own ticks reach the screen through it.
    logger_.SetTickObserver([this] { Mirror(); });
    hide();
}

LoggerPanel::~LoggerPanel() = default;

void LoggerPanel::Build() {
    const QFont font = ToQFont(kDesignFont);
    std::vector<std::pair<std::string_view, QWidget*>> frames;
    // Returns the built frame whose name matches the row's parent, else the panel itself.
    auto parentOf = [&](const Control& c) -> QWidget* {
        for (auto& [name, w] : frames)
            if (name == c.parent) return w;
        return this;
    };

    for (const Control& c : kControls) {
        QWidget* w = nullptr;
        switch (c.kind) {
            case Kind::Caption: {
                auto* label = new QLabel(Str(c.text), parentOf(c));
                label->setAlignment((c.align == Align::Right ? Qt::AlignRight : Qt::AlignLeft) |
                                    Qt::AlignVCenter);
                // Label94 is recognised by its field rather than by name; Mirror needs the pointer
                // to update its unit text.
                if (c.field == &LoggerView::Label94) label94_ = label;
                w = label;
                break;
            }
            case Kind::Entry:
            case Kind::Readout: {
                auto* box = new QLineEdit(parentOf(c));
                box->setAlignment(Qt::AlignCenter);
                box->setReadOnly(c.kind == Kind::Readout);
                auto field = c.field;
                // textEdited fires only on user edits, not on setText, so Mirror writing text back
                // never feeds into the view again.
                connect(box, &QLineEdit::textEdited, this,
                        [this, field](const QString& text) { view_.*field = text.toStdString(); });
                // Only boxes named in kSetupBoxes act on Enter; their call goes through Run like
                // the buttons.
                for (std::string_view setup : kSetupBoxes)
                    if (setup == c.name)
                        connect(box, &QLineEdit::returnPressed, this,
                                [this] { Run([this] { logger_.EnterInSetupBox(); }); });
                // Each box is recorded with its field so Mirror can refresh every entry and
                // read-out.
                boxes_.push_back({box, c.field});
                w = box;
                break;
            }
            case Kind::Check: {
                auto* check = new QCheckBox(Str(c.text), parentOf(c));
                // Check1 is the left channel; any other check name is treated as Check2.
                const bool left = c.name == "Check1";
                (left ? check1_ : check2_) = check;
                // toggled also fires when Mirror calls setChecked, but then it writes back the
                // value the view already holds.
                connect(check, &QCheckBox::toggled, this,
                        [this, left](bool on) { (left ? view_.Check1 : view_.Check2) = on; });
                w = check;
                break;
            }
            case Kind::Button:
                w = new QPushButton(Str(c.text), parentOf(c));
                break;
            case Kind::Frame: {
                // Frames are always children of the panel, so they cannot nest.
                auto* frame = new QGroupBox(Str(c.text), this);
                frames.push_back({c.name, frame});
                w = frame;
                break;
            }
            case Kind::Graph:
                graph_ = new LogGraphView(picture4_, this);
                // Pointer moves over the graph call the logger directly, not through the runner,
                // then refresh the widgets.
                graph_->pointerMoved = [this](double x) {
                    logger_.PointerOverGraph(x);
                    Mirror();
                };
                w = graph_;
                break;
        }
        // Geometry is in pixels relative to the widget's parent, so frame children use coordinates
        // inside their frame.
        w->setObjectName(Str(c.name));
        w->setGeometry(Pixels(c.rect));
        w->setFont(font);
    }

    // Buttons are found by object name, which only exists after the loop above sets it.
    auto button = [this](const char* name, std::function<void()> command) {
        auto* b = findChild<QPushButton*>(name);
        connect(b, &QPushButton::clicked, this, [this, command] { Run(command); });
    };
    button("Command2", [this] { logger_.Save(dialog_); });
    button("Command6", [this] { logger_.Load(dialog_); });
    button("Command8", [this] { logger_.Export(dialog_); });
    button("Command4", [this] { logger_.Start(); });
    button("Command5", [this] { logger_.Stop(); });
    button("Command3", [this] { logger_.Exit(); });
    button("Command7", [this] { logger_.Help(); });
    // Arrows step the graph view by ±2 and ±20; the logger decides what a step means.
    button("Command12", [this] { logger_.Navigate(-2); });
    button("Command9", [this] { logger_.Navigate(-20); });
    button("Command11", [this] { logger_.Navigate(2); });
    button("Command10", [this] { logger_.Navigate(20); });
    Mirror();
}

void LoggerPanel::SetCommandRunner(std::function<void(const std::function<void()>&)> runner) {
    runner_ = std::move(runner);
}

// The runner decides how and when the command runs. Mirror follows either way, so if the runner
// only queues the command, this Mirror shows the view as it was before.
void LoggerPanel::Run(const std::function<void()>& command) {
    if (runner_)
        runner_(command);
    else
        command();
    Mirror();
}

// Loaded settings are shown before the start-up grid is drawn, then the widgets are refreshed.
void LoggerPanel::Startup() {
    logger_.ShowLoadedSettings();
    logger_.DrawStartupGrid();
    Mirror();
}

void LoggerPanel::OpenFromSave() {
    logger_.OpenFromSave();
    Mirror();
}

void LoggerPanel::OpenFromLoad() {
    logger_.OpenFromLoad();
    Mirror();
}

void LoggerPanel::Mirror() {
    // Each value is compared before it is set, so unchanged widgets get no signals or repaints.
    for (auto& [box, field] : boxes_) {
        const QString text = QString::fromStdString(view_.*field);
        if (box->text() != text) box->setText(text);
    }
    if (check1_->isChecked() != view_.Check1) check1_->setChecked(view_.Check1);
    if (check2_->isChecked() != view_.Check2) check2_->setChecked(view_.Check2);
    const QString unit = QString::fromStdString(view_.Label94);
    if (label94_->text() != unit) label94_->setText(unit);
    // isVisibleTo(parent) tests the panel's own shown flag even while its parent is hidden.
    // Raising it on show puts it above its sibling widgets.
    if (isVisibleTo(parentWidget()) != view_.Frame2Visible) {
        setVisible(view_.Frame2Visible);
        if (view_.Frame2Visible) raise();
    }
    // The graph repaints on every Mirror, because the logger may have drawn on the surface.
    graph_->update();
}

void LoggerPanel::paintEvent(QPaintEvent* e) {
    QGroupBox::paintEvent(e);
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    // Twips are divided as doubles, so ticks keep fractional pixel positions. A long tick at y
    // 1500 runs from x 240 to 480 twips.
    auto tick = [&](int fromX, int y) {
        p.drawLine(QPointF(fromX / double(kTwipsPerPixel), y / double(kTwipsPerPixel)),
                   QPointF(kTickEnd / double(kTwipsPerPixel), y / double(kTwipsPerPixel)));
    };
    for (int y : kLongTicks) tick(240, y);
    for (int y : kShortTicks) tick(340, y);
}

void LoggerPanel::mouseMoveEvent(QMouseEvent* e) {
    // Only over the panel itself: the graph and the other controls have their own moves.
    if (childAt(e->position().toPoint()) == nullptr) {
        logger_.PointerOverPanel();
        Mirror();
    }
    QGroupBox::mouseMoveEvent(e);
}
