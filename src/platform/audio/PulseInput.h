#pragma once
// The sound server (PulseAudio, or PipeWire speaking its protocol) through libpulse: its capture
// sources, and a record stream on one of them. Every wait on the server has a time limit, so a
// server that froze cannot hang the window. Called on the UI thread; the stream delivers on
// libpulse's own thread, straight into the CaptureBuffer.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/SoundInput.h"
#include "platform/audio/CaptureBuffer.h"
#include "platform/audio/InputDevice.h"
#include "platform/audio/InputList.h"

// The server's sources; none when no server runs, and `silent` as well when one is there but does
// not answer within the limit. Never starts a server.
ServerAnswer ListPulseSources(std::chrono::milliseconds limit);

// source: the server's name for it, or empty for the server's default source. The server converts
// to the format asked. Null when it does not open within the limit.
std::unique_ptr<InputDevice> OpenPulseSource(const std::string& source, const WaveFormat& format,
                                             CaptureBuffer& buffer,
                                             std::chrono::milliseconds limit);
