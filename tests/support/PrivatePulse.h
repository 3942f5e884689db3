#pragma once
// A private sound server for a test: PulseAudio, or PipeWire with its PulseAudio protocol server,
// in a folder of its own (scripts/private-pulse.sh, scripts/private-pipewire.sh) with the null
// sinks the test names. While the fixture lives PULSE_SERVER points this process, and what it
// starts, at that server; the server dies with the fixture and with the test process.

#include <signal.h>
#include <sys/prctl.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/PulseServerOverride.h"

// A kind of private server: its script and the programs it needs (pactl waits for it).
struct SoundServer {
    const char* name;
    const char* script;
    std::vector<const char*> tools;
};

inline const SoundServer kPrivatePulseAudio{
    "PulseAudio", QM_TEST_DATA_DIR "/../../scripts/private-pulse.sh", {"pulseaudio", "pactl"}};
inline const SoundServer kPrivatePipeWire{
    "PipeWire",
    QM_TEST_DATA_DIR "/../../scripts/private-pipewire.sh",
    {"pipewire", "pipewire-pulse", "wireplumber", "dbus-daemon", "setpriv", "pactl"}};

// A child process killed when the test process dies, and when it goes out of scope.
inline std::unique_ptr<QProcess> ChildProcess(const QProcessEnvironment& env) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    return p;
}

class PrivatePulse {
  public:
    explicit PrivatePulse(QString dir, const SoundServer& kind = kPrivatePulseAudio)
        : dir_(std::move(dir)), kind_(kind), override_(server().toUtf8()) {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("PULSE_SERVER", server());
    }
    ~PrivatePulse() { Stop(); }
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    QString server() const { return "unix:" + dir_ + "/pulse/native"; }
    // The environment of a client of this server.
    const QProcessEnvironment& env() const { return env_; }

    // The first program of the server's and of `more` that is not installed; empty when all are.
    std::string Missing(const std::vector<const char*>& more = {}) const {
        for (const std::vector<const char*>* list : {&kind_.tools, &more})
            for (const char* tool : *list)
                if (QStandardPaths::findExecutable(tool).isEmpty()) return tool;
        return {};
    }

    // Starts the server with `sinks` (NAME=DESCRIPTION each, the first the default) and waits
    // until it answers with every sink; false with the reason in `why` when it does not.
    bool Start(const QStringList& sinks, std::string& why) {
        server_ = ChildProcess(env_);
        // Its complaints about clients are no part of a test, and an unread pipe would fill.
        server_->setStandardErrorFile(QProcess::nullDevice());
        server_->start("bash", QStringList{kind_.script, dir_} + sinks);
        if (!server_->waitForStarted(10000))
            return why = std::string(kind_.name) + " did not start", false;
        if (!WaitFor({"info"}, [](const QString&) { return true; }))
            return why = "the private server does not answer", false;
        // PipeWire's sinks are made by its script once the server answers.
        auto listed = [&](const QString& out) {
            for (const QString& sink : sinks)
                if (!out.contains(sink.section('=', 0, 0))) return false;
            return true;
        };
        if (!WaitFor({"list", "short", "sinks"}, listed))
            return why = "the sinks did not appear", false;
        return true;
    }

    // pactl's answer, or nothing when it failed.
    std::optional<QString> Pactl(const QStringList& args) const {
        QProcess pactl;
        pactl.setProcessEnvironment(env_);
        pactl.start("pactl", args);
        if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) return std::nullopt;
        return QString::fromUtf8(pactl.readAllStandardOutput());
    }

    // The number of the module that made the sink `name` (to unload it under a client); empty
    // when there is none.
    QString ModuleOfSink(const QString& name) const {
        for (const QString& line : Pactl({"list", "short", "modules"}).value_or("").split('\n'))
            if (line.section('\t', 2, 2).split(' ').contains("sink_name=" + name))
                return line.section('\t', 0, 0);
        return {};
    }

    // Asks pactl until its answer satisfies `ok`, for up to 20 s (a busy machine is slow).
    template <typename Ok>
    bool WaitFor(const QStringList& args, Ok ok) const {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (const std::optional<QString> out = Pactl(args); out && ok(*out)) return true;
            QTest::qWait(200);
        }
        return false;
    }

    // The server that clients talk to stops (SIGSTOP) or goes on (SIGCONT): a hung server.
    bool Signal(int signal) {
        QFile file(dir_ + "/server.pid");
        if (!file.open(QIODevice::ReadOnly)) return false;
        const qint64 pid = file.readAll().trimmed().toLongLong();
        return pid > 0 && ::kill(static_cast<pid_t>(pid), signal) == 0;
    }

    // The server dies as if it had crashed.
    void Stop() {
        if (!server_) return;
        server_->kill();
        server_->waitForFinished(5000);
        server_.reset();
    }

  private:
    QString dir_;
    const SoundServer& kind_;
    PulseServerOverride override_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> server_;
};
