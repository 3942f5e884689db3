#pragma once
// ALSA, PortAudio and JACK write their probing and error findings straight to the process's
// standard error; the user's terminal is no place for them. While any QuietStderr lives, on any
// thread, standard error goes to /dev/null; the last one to end puts it back.

class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
};

// ALSA's own error messages go to a handler that drops them (once per process).
void SilenceAlsaErrors();
