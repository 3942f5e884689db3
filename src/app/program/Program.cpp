#include "app/program/Program.h"

#include <QAction>
#include <QApplication>
#include <QHostAddress>
#include <QMenu>
#include <QSignalBlocker>
#include <cstdio>

#include "app/instruments/bode/BodeBench.h"
#include "app/instruments/generator/GeneratorHost.h"
#include "app/instruments/InstrumentWindow.h"
#include "app/face/LoggerPanel.h"
#include "app/instruments/measurements/MeasurementsWindow.h"
#include "app/remote/RemoteControl.h"
#include "app/remote/RemoteServer.h"
#include "app/face/Scopeform.h"
#include "panel/WindowCatalog.h"

Program::Program() : Program(nullptr, true, ProgramInstruments()) {}

Program::Program(std::unique_ptr<SoundInput> input, std::vector<InstrumentRow> instruments)
    : Program(std::move(input), false, std::move(instruments)) {}

Program::Program(std::unique_ptr<SoundInput> input, bool systemInput,
                 std::vector<InstrumentRow> rows)
    : face_(std::make_unique<Scopeform>(*this)),
      s_(MakeScopeState()),
      picture1_(qApp->devicePixelRatio()),
      picture3_(qApp->devicePixelRatio()),
      messageBoxes_(face_.get()),
      dlgfile_(face_.get()),
      capture_(systemInput ? std::make_unique<CaptureHost>(*s_, panel_, screen_, messages_)
                           : std::make_unique<CaptureHost>(*s_, panel_, screen_, messages_,
                                                           std::move(input))),
      storage_(*s_, panel_, screen_, dlgfile_, messages_, printer_, clipboard_, imageEncoder_,
               soundFiles_),
      logic_(*s_, panel_, screen_, messages_, *face_, *capture_),
      rows_(std::move(rows)) {
    logic_.SetStorage(&storage_);
    logger_ = new LoggerPanel(*s_, panel_, messages_, dlgfile_, face_.get());
    logger_->setContextMenuPolicy(Qt::PreventContextMenu);
    face_->AddFocusReturningPanel(logger_);
    // The right button on Save or Load opens it.
    logic_.SetLoggerPanel(logger_);
    // Logger commands and their dialogs hold the capture back like the face's commands.
    logger_->SetCommandRunner(capture_->HeldRunner());
    // The help windows: the guide chooses the device that Start opens; the face's Help shows the
    // guide and the logger's Help the topics.
    help_ = std::make_unique<HelpWindows>(*s_, [this] { return capture_->ListInputs(); },
                                          capture_->HeldRunner(), printer_, clipboard_,
                                          HelpTopicList(rows_));
    help_->SetPrintDialogs(dlgfile_, messages_);
    logic_.SetHelpHost(help_.get());
    help_->setOnWindowClosed([this] { face_->TakeFocusBack(); });
    logger_->logger().SetHelpHandler([this] { help_->ShowTopics(); });
    face_->SetScreenImage([this] { return &picture1_.image(); });
    // Every sweep of the capture changes the screen and the read-outs.
    connect(capture_.get(), &CaptureHost::swept, this, &Program::Mirror);

    remote_ = std::make_unique<RemoteControl>(RemoteControl::Parts{
        *s_, logic_, *capture_, picture1_, imageEncoder_, messages_,
        [this](const std::function<void()>& command) { RunFaceCommand(command); },
        [this] {
            for (InstrumentRow& row : rows_)
                if (row.reset) row.reset(*this);
        }});
    // The hosts in row order: a later one may use an earlier one's (the network analyzer plays
    // through the generator).
    for (InstrumentRow& row : rows_) hosts_.push_back(row.makeHost ? row.makeHost(*this) : nullptr);
    BuildInstrumentMenu();
    remote_->SetWindows(instruments_.get());
    // The guide's Instruments menu: every window but the guide itself.
    help_->SetInstrumentActions([this] {
        QList<QAction*> actions = instruments_->windowActions();
        actions.removeIf([](const QAction* a) { return a->objectName() == "GUIDe"; });
        return actions;
    });
}

Program::~Program() {
    // The face hears no key from here on: what it would call is going.
    qApp->removeEventFilter(face_.get());
    remote_.reset();  // its clients go before the windows they reach
    instruments_.reset();
    while (!hosts_.empty()) hosts_.pop_back();
}

void* Program::FindHost(std::string_view name) const {
    for (size_t i = 0; i < rows_.size() && i < hosts_.size(); ++i)
        if (rows_[i].name == name) return hosts_[i].get();
    return nullptr;
}

GeneratorHost& Program::generator() {
    return host<GeneratorHost>("GENerator");
}

BodeBench& Program::bode() {
    return host<BodeBench>("BODE");
}

QtFileDialog& Program::fileDialog(const std::string& instrument) {
    std::unique_ptr<QtFileDialog>& dialog = instrumentDialogs_[instrument];
    if (!dialog) dialog = std::make_unique<QtFileDialog>(face_.get());
    return *dialog;
}

MeasurementsWindow* Program::measurements() const {
    if (!instruments_) return nullptr;
    return qobject_cast<MeasurementsWindow*>(instruments_->window(MeasurementsWindow::kName));
}

void Program::RunFaceCommand(const std::function<void()>& command) {
    capture_->Held([&] {
        command();
        Mirror();
    });
}

void Program::Mirror() {
    face_->Mirror();
    // After every sweep and command; an instrument's window exists only while open.
    if (!instruments_) return;
    for (const InstrumentRow& row : rows_)
        if (row.refresh)
            if (InstrumentWindow* w = instruments_->window(row.name)) row.refresh(*w);
}

void Program::Start() {
    face_->show();
    face_->activateWindow();
    capture_->Held([&] {
        logic_.Startup();
        // deviceId follows the remembered input to the number it has today.
        capture_->ListInputs(false);
        logger_->Startup();
        // The instruments were made before start-up read qm7104.conf.
        for (InstrumentRow& row : rows_)
            if (row.load) row.load(*this);
        face_->FocusTitle();
        Mirror();
        // The instrument windows open at the last Off open again, where they were.
        instruments_->RestoreOpenWindows();
    });
    face_->activateWindow();
}

bool Program::RemoteWantedAtStart() const {
    return s_->conf.GetBool("remote.enabled", false);
}

void Program::SetRemoteFromMenu(bool on) {
    s_->conf.SetBool("remote.enabled", on);
    if (!on) {
        StopRemote();
        return;
    }
    if (remote_->Listening()) return;
    StartRemote("127.0.0.1", RemoteServer::kDefaultPort);
}

bool Program::StartRemote(const QString& address, quint16 port) {
    const bool ok = remote_->Listen(address, port);
    const QHostAddress bound = remote_->server().address();
    const bool open = ok && !bound.isLoopback();
    if (ok)
        ShowRemoteState(QString("SCPI on %1 port %2%3")
                            .arg(bound.toString())
                            .arg(remote_->server().port())
                            .arg(open ? ", open to the network" : ""));
    else
        ShowRemoteState("off");
    if (open)
        face_->setWindowTitle(QString("QM-7104 (remote control on %1 port %2)")
                                  .arg(bound.toString())
                                  .arg(remote_->server().port()));
    else
        face_->setWindowTitle("QM-7104");
    // Told where the user looks, and on standard error for whoever started it from a script.
    QString warning;
    if (!ok)
        warning = QString("Remote control is off: port %1 on %2 could not be opened (%3).")
                      .arg(port)
                      .arg(address)
                      .arg(remoteError());
    else if (open)
        warning = QString(
                      "Remote control listens on %1 port %2: anyone who can reach this "
                      "address over the network can drive the instrument.")
                      .arg(bound.toString())
                      .arg(remote_->server().port());
    if (!warning.isEmpty()) {
        std::fprintf(stderr, "qm7104: %s\n", qPrintable(warning));
        // Shown past the routing: it is no failure for the remote clients' error queues.
        capture_->Held(
            [&] { messageBoxes_.show(warning.toStdString(), "QM-7104", MessageIcon::Warning); });
    }
    return ok;
}

void Program::StopRemote() {
    remote_->Close();
    ShowRemoteState("off");
    face_->setWindowTitle("QM-7104");
}

void Program::ShowRemoteState(const QString& state) {
    if (!remoteAction_) return;
    const QSignalBlocker quiet(remoteAction_);
    remoteAction_->setChecked(remote_ && remote_->Listening());
    remoteAction_->setText(QString("Remote control (%1)").arg(state));
}

QString Program::remoteError() const {
    return remote_->errorString();
}

void Program::BuildInstrumentMenu() {
    instruments_ = std::make_unique<InstrumentMenu>(face_.get(), s_->conf);
    instruments_->setOnWindowClosed([this] { face_->TakeFocusBack(); });
    // The face's own windows first: the data logger's panel and the panel guide.
    instruments_->AddWindow("LOGGer", "Data logger", QKeySequence("Ctrl+L"),
                            {.open = [this] { capture_->Held([&] { logger_->OpenFromLoad(); }); },
                             .close =
                                 [this] {
                                     capture_->Held([&] {
                                         logger_->logger().Exit();
                                         logger_->Mirror();
                                     });
                                 },
                             .isOpen = [this] { return logger_->isVisibleTo(face_.get()); }});
    // Escape is the logger panel's Exit while it is open, wherever the face's focus is, as in
    // the windows beside the face.
    face_->SetEscapeHandler([this] {
        if (!instruments_->IsWindowOpen("LOGGer")) return false;
        instruments_->CloseWindow("LOGGer");
        return true;
    });
    instruments_->AddWindow("GUIDe", "Panel guide", QKeySequence(Qt::Key_F1),
                            {.open = [this] { help_->ShowPanelGuide(); },
                             .close = [this] { help_->guide()->close(); },
                             .isOpen = [this] { return help_->guide() != nullptr; }});
    // Then the registry's instruments, a row each.
    for (InstrumentRow& row : rows_)
        instruments_->AddInstrument(row.name, row.prefix, row.caption, row.shortcut,
                                    [this, &row] { return row.makeWindow(*this); });
    instruments_->menu()->addSeparator();
    remoteAction_ = instruments_->menu()->addAction("Remote control (off)");
    remoteAction_->setObjectName("remoteControl");
    remoteAction_->setCheckable(true);
    connect(remoteAction_, &QAction::toggled, this, &Program::SetRemoteFromMenu);
}
