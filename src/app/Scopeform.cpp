#include "app/Scopeform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <cmath>

#include "app/BodeWindow.h"
#include "app/FacePainter.h"
#include "app/FaceWidgets.h"
#include "app/GeneratorWindow.h"
#include "app/KeyCodes.h"
#include "app/LoggerPanel.h"
#include "app/MeasurementsWindow.h"
#include "app/RemoteControl.h"
#include "app/RemoteServer.h"
#include "app/SpectrumAnalyzerWindow.h"

namespace {

QString Str(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QRect PixelGeometry(const TwipsRect& r) {
    return QRect(r.left / kTwipsPerPixel, r.top / kTwipsPerPixel, r.width / kTwipsPerPixel,
                 r.height / kTwipsPerPixel);
}

Qt::Alignment AlignmentOf(Align a) {
    switch (a) {
        case Align::Left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case Align::Center:
            break;
    }
    return Qt::AlignCenter;
}

// Colours, font and alignment of a caption or box from its table entry.
void Style(QWidget* w, const FaceControl& c) {
    w->setObjectName(Str(c.name));
    w->setGeometry(PixelGeometry(c.rect));
    w->setFont(ToQFont(c.font));
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, ToQColor(c.fore));
    pal.setColor(QPalette::Text, ToQColor(c.fore));
    pal.setColor(QPalette::Window, ToQColor(c.back));
    pal.setColor(QPalette::Base, ToQColor(c.back));
    w->setPalette(pal);
    w->setAutoFillBackground(!c.transparent);
}

bool SetText(QLabel* w, const std::string& text) {
    const QString q = QString::fromStdString(text);
    if (w->text() == q) return false;
    w->setText(q);
    return true;
}

void SetVisible(QWidget* w, bool visible) {
    if (w->isVisibleTo(w->parentWidget()) != visible) w->setVisible(visible);
}

}  // namespace

Scopeform::Scopeform(QWidget* parent) : Scopeform(nullptr, true, parent) {}

Scopeform::Scopeform(std::unique_ptr<SoundInput> input, QWidget* parent)
    : Scopeform(std::move(input), false, parent) {}

Scopeform::Scopeform(std::unique_ptr<SoundInput> input, bool systemInput, QWidget* parent)
    : QWidget(parent),
      s_(MakeScopeState()),
      picture1_(qApp->devicePixelRatio()),
      picture3_(qApp->devicePixelRatio()),
      capture_(systemInput ? std::make_unique<CaptureHost>(*s_, panel_, screen_, messages_)
                           : std::make_unique<CaptureHost>(*s_, panel_, screen_, messages_,
                                                           std::move(input))),
      logic_(*s_, panel_, screen_, messages_, *this, *capture_) {
    setObjectName("Scopeform");
    setWindowTitle("QM-7104");
    // A skinned face without a frame, but an ordinary window with its own taskbar entry: the
    // program's main window, which the windows beside it never take down with them.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setFixedSize(kWindowWidthTwips / kTwipsPerPixel, kWindowHeightTwips / kTwipsPerPixel);
    setAttribute(Qt::WA_OpaquePaintEvent);
    BuildFace();
    logic_.SetStorage(&storage_);
    logger_ = new LoggerPanel(*s_, panel_, messages_, dlgfile_, this);
    logger_->setContextMenuPolicy(Qt::PreventContextMenu);
    // The right button on Save or Load opens it.
    logic_.SetLoggerPanel(logger_);
    // Logger commands and their dialogs hold the capture back like the face's commands.
    logger_->SetCommandRunner([this](const std::function<void()>& command) {
        CaptureHost::CommandGuard guard(*capture_);
        command();
    });
    // The help windows: the guide chooses the device that Start opens; the face's Help shows the
    // guide and the logger's Help the topics.
    help_ = std::make_unique<HelpWindows>(
        *s_, [this] { return capture_->ListInputs(); },
        [this](const std::function<void()>& command) {
            CaptureHost::CommandGuard guard(*capture_);
            command();
        },
        printer_, clipboard_);
    help_->SetPrintDialogs(dlgfile_, messages_);
    logic_.SetHelpHost(help_.get());
    help_->setOnWindowClosed([this] { TakeFocusBack(); });
    logger_->logger().SetHelpHandler([this] { help_->ShowTopics(); });
    BuildInstrumentMenu();
    screenView_->setImageSource([this] { return &picture1_.image(); });
    // Every sweep of the capture changes the screen and the read-outs.
    connect(capture_.get(), &CaptureHost::swept, this, &Scopeform::Mirror);

    remote_ = std::make_unique<RemoteControl>(
        RemoteControl::Parts{*s_, logic_, *capture_, picture1_, imageEncoder_, messages_,
                             [this](const std::function<void()>& command) {
                                 CaptureHost::CommandGuard guard(*capture_);
                                 command();
                                 Mirror();
                             }});
    remote_->SetWindows(instruments_.get());
    remote_->SetBode(&bode_->host());
    connect(&bode_->host(), &BodeHost::changed, remote_.get(), [this] {
        if (!bode_->host().analyzer().Running()) remote_->OperationEnded();
    });
    remote_->SetSpectrum(spectrum_.get());
    remote_->SetGenerator(generator_.get());
    // An instrument that stops on its own tells the remote clients why.
    const auto fault = [this](const QString& why) { remote_->InstrumentFault(why.toStdString()); };
    connect(generator_.get(), &GeneratorHost::faulted, remote_.get(), fault);
    connect(&bode_->host(), &BodeHost::faulted, remote_.get(), fault);
    // Key preview: the window hears every key before the focused control does.
    qApp->installEventFilter(this);
}

Scopeform::~Scopeform() {
    qApp->removeEventFilter(this);
    remote_.reset();  // its clients go before the windows they reach
    instruments_.reset();
}

bool Scopeform::RemoteWantedAtStart() const {
    return s_->conf.GetBool("remote.enabled", false);
}

void Scopeform::SetRemoteFromMenu(bool on) {
    s_->conf.SetBool("remote.enabled", on);
    if (!on) {
        StopRemote();
        return;
    }
    if (remote_->Listening()) return;
    if (!StartRemote("127.0.0.1", RemoteServer::kDefaultPort)) {
        CaptureHost::CommandGuard guard(*capture_);
        messages_.show(QString("Remote control cannot listen on 127.0.0.1 port %1: %2")
                           .arg(RemoteServer::kDefaultPort)
                           .arg(remoteError())
                           .toStdString(),
                       "QM-7104", MessageIcon::Warning);
    }
}

bool Scopeform::StartRemote(const QString& address, quint16 port) {
    const bool ok = remote_->Listen(address, port);
    if (remoteAction_) {
        const QSignalBlocker quiet(remoteAction_);
        remoteAction_->setChecked(ok);
    }
    const QHostAddress bound = remote_->server().address();
    if (ok && !bound.isLoopback())
        setWindowTitle(QString("QM-7104 (remote control on %1 port %2)")
                           .arg(bound.toString())
                           .arg(remote_->server().port()));
    else
        setWindowTitle("QM-7104");
    return ok;
}

void Scopeform::StopRemote() {
    remote_->Close();
    if (remoteAction_) {
        const QSignalBlocker quiet(remoteAction_);
        remoteAction_->setChecked(false);
    }
    setWindowTitle("QM-7104");
}

QString Scopeform::remoteError() const {
    return remote_->errorString();
}

MeasurementsWindow* Scopeform::measurements() const {
    if (!instruments_) return nullptr;
    return qobject_cast<MeasurementsWindow*>(instruments_->window(MeasurementsWindow::kName));
}

void Scopeform::BuildInstrumentMenu() {
    spectrum_ = std::make_unique<SpectrumHost>(capture_->continuousInput(), *s_, s_->conf);
    // The generator keeps its settings in qm7104.conf, read again once start-up has read it.
    generator_ = std::make_unique<GeneratorHost>(s_->conf, messages_);
    bode_ = std::make_unique<BodeBench>(
        // The generator's own output, lent for each sweep: one device, one player.
        std::make_unique<BorrowedGeneratorOutput>(*generator_,
                                                  [this](const std::string& why) {
                                                      messages_.show(why, "Signal generator",
                                                                     MessageIcon::Warning);
                                                  }),
        // The continuous input the capture thread writes, every frame of it.
        BodeStreamInput::Stream{.written = [this] { return capture_->continuousInput().written(); },
                                .read =
                                    [this](uint64_t from, size_t frames, int16_t* dest) {
                                        return capture_->continuousInput().read(from, frames, dest);
                                    }},
        BodeStreamInput::Capture{
            .running = [this] { return capture_->Capturing(); },
            .start =
                [this] {
                    CaptureHost::CommandGuard guard(*capture_);
                    logic_.Click("Label1");  // Start
                    Mirror();
                },
            .stop =
                [this] {
                    CaptureHost::CommandGuard guard(*capture_);
                    logic_.Click("Label4");  // Stop
                    Mirror();
                },
            .list = [this] { return capture_->ListInputs(false); },
            .currentKey =
                [this](const InputListing& l) {
                    const int i = ChosenEntry(*s_, l);
                    return i < 0 ? std::string() : l.keys[static_cast<size_t>(i)];
                },
            .save =
                [this] {
                    return BodeStreamInput::Choice{s_->deviceId, s_->conf.GetString(kInputKey, "")};
                },
            .restore =
                [this](const BodeStreamInput::Choice& c) {
                    s_->deviceId = c.deviceId;
                    if (c.remembered.empty())
                        s_->conf.Remove(kInputKey);
                    else
                        s_->conf.SetString(kInputKey, c.remembered);
                },
            .choose = [this](const InputListing& l,
                             size_t index) { ChooseInput(*s_, l, static_cast<int>(index)); }},
        BodeConf{[this](const std::string& key) { return s_->conf.Get(key); },
                 [this](const std::string& key, const std::string& value) {
                     s_->conf.SetString(key, value);
                 }});
    instruments_ = std::make_unique<InstrumentMenu>(this, s_->conf);
    instruments_->setOnWindowClosed([this] { TakeFocusBack(); });
    // One entry per window beside the face; an instrument adds its line here (InstrumentWindow.h).
    instruments_->AddWindow("LOGGer", "Data logger", QKeySequence("Ctrl+L"),
                            {.open =
                                 [this] {
                                     CaptureHost::CommandGuard guard(*capture_);
                                     logger_->OpenFromLoad();
                                 },
                             .close =
                                 [this] {
                                     CaptureHost::CommandGuard guard(*capture_);
                                     logger_->logger().Exit();
                                     logger_->Mirror();
                                 },
                             .isOpen = [this] { return logger_->isVisibleTo(this); }});
    // Escape in the logger's panel is its Exit, as in the windows beside the face.
    auto* escape = new QAction(logger_);
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QAction::triggered, this, [this] { instruments_->CloseWindow("LOGGer"); });
    logger_->addAction(escape);
    instruments_->AddWindow("GUIDe", "Panel guide", QKeySequence(Qt::Key_F1),
                            {.open = [this] { help_->ShowPanelGuide(); },
                             .close = [this] { help_->guide()->close(); },
                             .isOpen = [this] { return help_->guide() != nullptr; }});
    instruments_->AddInstrument(
        SpectrumAnalyzerWindow::kName, "Spectrum analyzer", QKeySequence("Ctrl+F"),
        [this] { return new SpectrumAnalyzerWindow(*spectrum_, dlgfile_, messages_); });
    instruments_->AddInstrument("GENerator", "Signal generator", QKeySequence("Ctrl+G"),
                                [this] { return new GeneratorWindow(*generator_); });
    instruments_->AddInstrument("BODE", "Network analyzer", QKeySequence("Ctrl+B"),
                                [this] { return new BodeWindow(*bode_, dlgfile_); });
    instruments_->AddInstrument(MeasurementsWindow::kName, "Measurements", QKeySequence("Ctrl+M"),
                                [this] { return new MeasurementsWindow(*s_); });
    instruments_->menu()->addSeparator();
    remoteAction_ = instruments_->menu()->addAction(
        QString("Remote control (SCPI on port %1)").arg(RemoteServer::kDefaultPort));
    remoteAction_->setObjectName("remoteControl");
    remoteAction_->setCheckable(true);
    connect(remoteAction_, &QAction::toggled, this, &Scopeform::SetRemoteFromMenu);
}

void Scopeform::BuildFace() {
    face_ = PaintFace(devicePixelRatioF());
    std::vector<std::pair<std::string_view, QWidget*>> frames;
    auto parentOf = [&](const FaceControl& c) -> QWidget* {
        for (auto& [name, w] : frames)
            if (name == c.parent) return w;
        return this;
    };

    for (const FaceControl& c : FaceControls()) {
        switch (c.kind) {
            case FaceKind::ClickArea:
            case FaceKind::MouseDownArea: {
                auto* area = new ClickArea(c, parentOf(c));
                connect(area, &ClickArea::clicked, this, &Scopeform::OnClick);
                connect(area, &ClickArea::pressed, this, &Scopeform::OnMouseDown);
                break;
            }
            case FaceKind::Lamp: {
                auto* lamp = new Lamp(c, parentOf(c));
                lamps_.push_back({lamp, c.lamp});
                break;
            }
            case FaceKind::Caption:
            case FaceKind::Box: {
                auto* label = new QLabel(Str(c.text), parentOf(c));
                Style(label, c);
                label->setAlignment(AlignmentOf(c.align));
                label->setWordWrap(!c.parent.empty());
                if (c.caption) labels_.push_back({label, c.caption});
                if (c.kind == FaceKind::Box) readouts_.push_back({label, label->font()});
                break;
            }
            case FaceKind::EntryBox: {
                auto* entry = new QLineEdit(Str(c.text), parentOf(c));
                Style(entry, c);
                entry->setFrame(!c.parent.empty());
                entry->setAlignment(AlignmentOf(c.align));
                entries_.push_back({entry, c.caption});
                // What the user types is the box's text for the logic (the printout's title,
                // the load impedance).
                Caption PanelView::*field = c.caption;
                connect(entry, &QLineEdit::textEdited, this, [this, field](const QString& text) {
                    CaptureHost::CommandGuard guard(*capture_);
                    (panel_.*field).text = text.toStdString();
                });
                if (c.name == "Text1") text1_ = entry;
                break;
            }
            case FaceKind::Button: {
                auto* button = new QPushButton(Str(c.text), parentOf(c));
                button->setObjectName(Str(c.name));
                button->setContextMenuPolicy(Qt::PreventContextMenu);
                button->setGeometry(PixelGeometry(c.rect));
                const QString name = Str(c.name);
                connect(button, &QPushButton::clicked, this, [this, name] { OnClick(name); });
                break;
            }
            case FaceKind::Frame: {
                auto* frame = new QGroupBox(Str(c.text), this);
                Style(frame, c);
                // A raised panel over the face, its caption in the top border.
                frame->setStyleSheet(
                    "QGroupBox { background: #d6d8da; border: 1px solid #3a3e44;"
                    " border-radius: 3px; margin-top: 0px; padding-top: 10px; }"
                    "QGroupBox::title { subcontrol-origin: padding; left: 6px; top: 1px;"
                    " color: #1e1e1e; font-weight: bold; font-size: 11px; }");
                frame->hide();
                frame->setContextMenuPolicy(Qt::PreventContextMenu);
                frames.push_back({c.name, frame});
                frame1_ = frame;
                break;
            }
            case FaceKind::Screen:
                screenView_ = new ScreenView(c, this);
                connect(screenView_, &ScreenView::pointerMoved, this, &Scopeform::OnScreenPointer);
                break;
            case FaceKind::TitleStrip: {
                auto* strip = new TitleStrip(c, this);
                connect(strip, &TitleStrip::pressedAt, this, &Scopeform::OnTitleStripPress);
                connect(strip, &TitleStrip::movedTo, this, &Scopeform::OnTitleStripMove);
                break;
            }
            case FaceKind::Legend:
            case FaceKind::Group:
            case FaceKind::Bezel:
                break;  // painted on the face only
        }
    }
    // The title line lies over the top edge of the screen.
    if (text1_) text1_->raise();
    if (frame1_) frame1_->raise();
}

void Scopeform::Start() {
    show();
    activateWindow();
    CaptureHost::CommandGuard guard(*capture_);
    logic_.Startup();
    // deviceId follows the remembered input to the number it has today.
    capture_->ListInputs(false);
    logger_->Startup();
    generator_->LoadConfig();
    spectrum_->LoadConfig();
    // The network analyzer was made before start-up read qm7104.conf.
    bode_->ReadConf();
    if (text1_) text1_->setFocus();
    Mirror();
    // The instrument windows open at the last Off open again, where they were.
    instruments_->RestoreOpenWindows();
    activateWindow();
}

void Scopeform::Mirror() {
    for (auto& [lamp, field] : lamps_) lamp->setLampColor(panel_.*field);
    for (auto& [label, field] : labels_) {
        const Caption& c = panel_.*field;
        SetVisible(label, c.visible);
        if (!SetText(label, c.text)) continue;
        for (const auto& [box, font] : readouts_)
            if (box == label) FitReadout(box, font);
    }
    for (auto& [entry, field] : entries_) {
        const Caption& c = panel_.*field;
        const QString text = QString::fromStdString(c.text);
        if (entry->text() != text) entry->setText(text);
        SetVisible(entry, c.visible);
    }
    if (frame1_) SetVisible(frame1_, panel_.Frame1Visible);
    if (screenView_) screenView_->update();
    // After every sweep and command; it exists only while open.
    if (MeasurementsWindow* m = measurements()) m->Refresh();
}

void Scopeform::paintEvent(QPaintEvent*) {
    // The face is kept as a ready image; it is painted again only for another pixel ratio.
    if (face_.devicePixelRatio() != devicePixelRatioF()) face_ = PaintFace(devicePixelRatioF());
    QPainter p(this);
    p.fillRect(rect(), QColor(0x2A, 0x2C, 0x30));
    p.drawImage(QPointF(0, 0), face_);
}

void Scopeform::TakeFocusBack() {
    if (!isVisible()) return;
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

bool Scopeform::eventFilter(QObject* watched, QEvent* e) {
    // A panel over the face that hides with the focus inside would hand it on to the next
    // control, the title line, with its whole text selected: the next key typed would replace
    // the title. The face takes it instead.
    if (e->type() == QEvent::Hide && (watched == logger_ || watched == frame1_)) {
        const QWidget* focus = QApplication::focusWidget();
        if (focus && static_cast<QWidget*>(watched)->isAncestorOf(focus))
            setFocus(Qt::OtherFocusReason);
    }
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // A key the focused control ignores travels on to its parents; it was heard already.
        const bool travelling = e == lastKey_ && lastKeyTarget_ && lastKeyTarget_->parent() == w;
        lastKey_ = e;
        lastKeyTarget_ = watched;
        if (w->window() == this && !travelling)
            OnKey(QtKeyToKeyCode(static_cast<QKeyEvent*>(e)->key()));
    }
    return false;  // never consumed: the focused control still receives the key
}

void Scopeform::OnClick(const QString& control) {
    CaptureHost::CommandGuard guard(*capture_);
    logic_.Click(control.toStdString());
    Mirror();
}

void Scopeform::OnMouseDown(const QString& control, int button) {
    CaptureHost::CommandGuard guard(*capture_);
    logic_.MouseDown(control.toStdString(), button);
    Mirror();
}

void Scopeform::OnScreenPointer(int buttons, double x, double y) {
    CaptureHost::CommandGuard guard(*capture_);
    logic_.ScreenPointerMove(buttons, x, y);
    Mirror();
}

void Scopeform::OnTitleStripPress(double x, double y) {
    CaptureHost::CommandGuard guard(*capture_);
    logic_.TitleStripDown(x, y);
}

void Scopeform::OnTitleStripMove(int buttons, double x, double y) {
    CaptureHost::CommandGuard guard(*capture_);
    if (const std::optional<TwipsOffset> offset = logic_.TitleStripMove(buttons, x, y))
        move(pos() + QPoint(int(std::lround(offset->dx / double(kTwipsPerPixel))),
                            int(std::lround(offset->dy / double(kTwipsPerPixel)))));
}

void Scopeform::OnKey(int keyCode) {
    CaptureHost::CommandGuard guard(*capture_);
    logic_.KeyDown(keyCode);
    Mirror();
}

void Scopeform::Minimize() {
    showMinimized();
}

// The free area of the face: the controls, the screen and the panels over the face keep their
// own right button.
void Scopeform::contextMenuEvent(QContextMenuEvent* e) {
    instruments_->Popup(e->globalPos());
}

// Off ends the program, and so does the window manager's close, which switches off as Off does
// (a capture stops, the settings are saved). Other windows of the program close on their own.
void Scopeform::closeEvent(QCloseEvent* e) {
    if (!switchedOff_) {
        CaptureHost::CommandGuard guard(*capture_);
        closingFromOutside_ = true;
        logic_.CloseFromOutside();
        closingFromOutside_ = false;
    }
    if (!switchedOff_) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
    QCoreApplication::quit();
}

void Scopeform::CloseWindow() {
    switchedOff_ = true;
    // From inside closeEvent the close under way goes on; a second one would be dropped.
    if (!closingFromOutside_) close();
}
