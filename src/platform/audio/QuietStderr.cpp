/*
 * Sends standard error to /dev/null while any QuietStderr lives. A holder count kept under one
 * mutex makes only the first holder save the descriptor and only the last one restore it.
 * SilenceAlsaErrors installs a do-nothing ALSA error handler once per process.
 */
#include "platform/audio/QuietStderr.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace {
std::mutex mutex;
int holders = 0;
int saved = -1;

void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

QuietStderr::QuietStderr() {
    std::lock_guard lock(mutex);
    if (holders++ > 0) return;
    std::fflush(stderr);
    saved = ::dup(STDERR_FILENO);
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // If dup failed there is no copy to restore from, so standard error is left pointing where it
    // was.
    if (saved >= 0 && devNull >= 0) ::dup2(devNull, STDERR_FILENO);
    if (devNull >= 0) ::close(devNull);
}

QuietStderr::~QuietStderr() {
    std::lock_guard lock(mutex);
    if (--holders > 0) return;
    std::fflush(stderr);
    if (saved >= 0) {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        saved = -1;
    }
}

void SilenceAlsaErrors() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(DropAlsaError); });
}
