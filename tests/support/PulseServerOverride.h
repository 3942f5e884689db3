#pragma once
// Points PULSE_SERVER somewhere for the lifetime of a test and puts it back afterwards, so a
// test can run with no sound server (the built-in card then is all there is) or with one of its
// own, whatever the machine has.

#include <QByteArray>
#include <QtGlobal>

class PulseServerOverride {
  public:
    explicit PulseServerOverride(const QByteArray& server)
        : had_(qEnvironmentVariableIsSet("PULSE_SERVER")), saved_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", server);
    }
    ~PulseServerOverride() {
        if (had_)
            qputenv("PULSE_SERVER", saved_);
        else
            qunsetenv("PULSE_SERVER");
    }
    PulseServerOverride(const PulseServerOverride&) = delete;
    PulseServerOverride& operator=(const PulseServerOverride&) = delete;

  private:
    bool had_;
    QByteArray saved_;
};
