#pragma once
// Closing a sound device can block in its driver for good (a device pulled out mid-read, a sound
// server that froze). The window must not hang with it: the close runs on a thread of its own and
// the caller waits for it only so long. Called on the UI thread.

#include <chrono>
#include <functional>

// Runs `close` and waits at most `limit` for it; past that it finishes, or never does, in the
// background. Returns whether it finished in time.
bool CloseWithin(std::function<void()> close, std::chrono::milliseconds limit);

// Closes still running in the background: a sound library must not be shut down under them.
int ClosesInBackground();
