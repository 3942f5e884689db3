/*
 * Runs the instrument without a window for the command-line renderer. ParseRenderArguments turns
 * the argument list into RenderOptions or a one-line error. RunRender then checks the settings
 * file and loads the input, either as a display data file or as a stretch of a sound file. It
 * starts a FrontPanel over platform stubs that do nothing, lets autorange settle and sweeps. The
 * picture and ReadoutsJson's text come back in a RenderResult. With --spectrum, a SpectrumRun is
 * fed the whole input in half-overlapping frames, and each channel's measurements are spliced into
 * the JSON as its last member.
 */
#include "panel/RenderJob.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "analysis/SpectrumReadouts.h"
#include "core/Names.h"
#include "core/PanelView.h"
#include "core/Rounding.h"
#include "core/ScopeState.h"
#include "core/TextForms.h"
#include "engine/Capture.h"
#include "panel/FrontPanel.h"
#include "panel/ReadoutsJson.h"
#include "platform/Files.h"
#include "storage/DisplayFile.h"
#include "storage/DisplayStorage.h"

namespace {

// A display data file of the largest count, with generous blanks, is far below this.
constexpr std::size_t kMaxDisplayFileBytes = 16u << 20;
// The most frames a capture fills.
constexpr int64_t kMaxCaptureFrames = 32768 / 4;

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// from_chars takes no leading plus and must use the whole text. "inf" and "nan" fail isfinite, and
// negatives are refused, so "--at -1" is an error.
std::optional<double> ParseSeconds(const std::string& text) {
    double v = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v) || v < 0.0) return std::nullopt;
    return v;
}

// The size's validity is left to ValidSpectrumSize. Trailing text such as "1024k" fails the
// end-pointer check.
std::optional<size_t> ParseFftSize(const std::string& text) {
    size_t v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !ValidSpectrumSize(v)) return std::nullopt;
    return v;
}

// An int out of range sets ec, and 0 or anything over kMaxRenderSweeps is refused. Only counts
// from 1 to kMaxRenderSweeps come back.
std::optional<int> ParseCount(const std::string& text) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || v < 1 || v > kMaxRenderSweeps) return std::nullopt;
    return v;
}

// The platform the start-up and the sweep may reach, with nobody behind it.
class NoMessages : public MessageBox {
  public:
    // Messages vanish, and every question asked is answered no.
    void show(const std::string&, const std::string&, MessageIcon) override {}
    bool ask(const std::string&, const std::string&) override { return false; }
};
class NoWindow : public WindowHost {
  public:
    void Minimize() override {}
    void CloseWindow() override {}
};
class NoCapture : public CaptureCommands {
  public:
    void Start() override {}
    void Stop() override {}
    void CloseInput() override {}
};

// The whole input's spectrum: frames half a frame apart, averaged with equal weights.
struct SpectrumRun {
    // Both channels use the one transform object passed in; each Spectrum is configured on its own
    // in Configure.
    SpectrumRun(RealFft& fft) : channels{Spectrum(fft), Spectrum(fft)} {}
    Spectrum channels[2];
    bool overload[2] = {false, false};
    std::vector<int16_t> pending;  // interleaved frames not yet past
    size_t next = 0;               // the next frame's start in pending

    // Both channels get the same settings. The result is false when either rejects them, and
    // RunRender then reports that the transform cannot be prepared.
    bool Configure(const RenderOptions& o) {
        SpectrumSettings settings;
        settings.size = o.fftSize;
        settings.window = o.window;
        settings.averaging = SpectrumAveraging::Linear;
        settings.averages = std::numeric_limits<int>::max();
        return channels[0].configure(settings) && channels[1].configure(settings);
    }
    // pending holds interleaved left-right values, so a frame of size points takes 2 * size
    // values, and next counts frames. Take size 1024 with 3000 values (1500 frames) pending. One
    // frame is taken at 0 and next becomes 512. Then 2 * (512 + 1024) = 3072 exceeds 3000, so the
    // loop stops. 1024 values are erased, and the 1976 left begin the next frame.
    void Feed(const int16_t* values, size_t count) {
        const size_t size = channels[0].settings().size;
        pending.insert(pending.end(), values, values + count);
        while (2 * (next + size) <= pending.size()) {
            for (int c = 0; c < 2; ++c) {
                // A stride of 2 picks one channel out of the interleaved values, and c offsets to
                // left or right.
                channels[c].addFrame(pending.data() + 2 * next + c, 2);
                // Overload latches: once any frame overloads, the channel reports it for the whole
                // run.
                overload[c] = overload[c] || channels[c].overload();
            }
            next += size / 2;
        }
        // Only values before the next frame's start are dropped, so the half frame of overlap
        // carries into the next Feed.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(2 * next));
        next = 0;
    }
};

std::string ChannelJson(const SpectrumReadouts& r, bool overload) {
    // An invalid measurement gives null in every field but the noise floor. The noise floor
    // depends only on noisePerBin being above zero.
    const auto number = [&](double v) { return r.valid ? JsonNumber(v) : std::string("null"); };
    // A ratio becomes decibels here: a THD of 0.01 gives 20 * log10(0.01) = -40 dB. Zero or below
    // is NaN, which JsonNumber writes as null.
    const auto db = [](double ratio) { return ratio > 0 ? 20 * std::log10(ratio) : NAN; };
    std::string j = "{";
    j += "\"peak_hz\": " + number(r.peakHz);
    j += ", \"fundamental_dbfs\": " + number(PowerToDbfs(r.fundamental));
    j += ", \"thd_percent\": " + number(100 * r.thd);
    j += ", \"thd_db\": " + number(db(r.thd));
    j += ", \"thdn_percent\": " + number(100 * r.thdn);
    j += ", \"thdn_db\": " + number(db(r.thdn));
    j += ", \"snr_db\": " + number(r.snrDb);
    j += ", \"sinad_db\": " + number(r.sinadDb);
    j += ", \"noise_floor_dbfs\": " +
         JsonNumber(r.noisePerBin > 0 ? PowerToDbfs(r.noisePerBin) : NAN);
    j += ", \"overload\": " + std::string(overload ? "true" : "false") + "}";
    return j;
}

}  // namespace

RenderArguments ParseRenderArguments(const std::vector<std::string>& args) {
    RenderArguments parsed;
    RenderOptions& o = parsed.options;
    std::string& error = parsed.error;
    bool optionsEnded = false;
    bool haveInput = false;
    bool havePng = false;
    std::string spectrumOption;  // an option that only --spectrum uses

    // Arguments are taken in order. The first error is kept, and later arguments are only scanned
    // for help and version.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            parsed.action = RenderAction::Help;
            return parsed;
        }
        if (!optionsEnded && (arg == "-V" || arg == "--version")) {
            parsed.action = RenderAction::Version;
            return parsed;
        }
        if (!error.empty()) continue;  // --help and --version still count after an error

        if (!optionsEnded && arg == "--no-auto") {
            o.autorange = false;
            continue;
        }
        // The argument is the input after "--", and also when it is "-", empty, or lacks a leading
        // dash. A second input is an error.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (haveInput) {
                error = "more than one input: " + Quoted(o.input) + " and " + Quoted(arg);
            } else {
                o.input = arg;
                haveInput = true;
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        // The option's name and its value: "--name=value", or the next argument.
        std::string name = arg;
        std::optional<std::string> value;
        // Only long options split at '='. "-o=x" keeps the whole text as its name and is reported
        // as unknown.
        if (const std::size_t eq = arg.find('=');
            arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (name == "--spectrum") {
            if (value) error = "--spectrum takes no value";
            o.spectrum = true;
            continue;
        }
        const bool known = name == "-o" || name == "--output" || name == "--json" ||
                           name == "--settings" || name == "--at" || name == "--sweeps" ||
                           name == "--fft-size" || name == "--window";
        if (!known) {
            error = "unknown option " + Quoted(name);
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                error = "option " + Quoted(name) + " needs a value";
                continue;
            }
            // The next argument is taken as the value even when it starts with a dash, so "-o
            // --json" writes the picture to a file named --json.
            value = args[++i];
        }
        if (name == "-o" || name == "--output") {
            o.png = *value;
            // -o with an empty value counts as no picture output, which the checks after the loop
            // can reject.
            havePng = !value->empty();
        } else if (name == "--json") {
            o.json = *value;
        } else if (name == "--settings") {
            o.settings = *value;
        } else if (name == "--fft-size") {
            spectrumOption = name;
            const std::optional<size_t> n = ParseFftSize(*value);
            if (n)
                o.fftSize = *n;
            else
                error = "--fft-size wants a power of two from 1024 to 65536, not " + Quoted(*value);
        } else if (name == "--window") {
            spectrumOption = name;
            const std::optional<SpectrumWindow> w = ParseWindowName(*value);
            if (w)
                o.window = *w;
            else
                error =
                    "--window wants hann, blackman, flattop or rectangular, not " + Quoted(*value);
        } else if (name == "--at") {
            o.atSeconds = ParseSeconds(*value);
            if (!o.atSeconds) error = "--at wants seconds from 0 on, not " + Quoted(*value);
        } else if (const std::optional<int> n = ParseCount(*value)) {
            o.sweeps = *n;
        } else {
            error = "--sweeps wants a whole number from 1 to " + std::to_string(kMaxRenderSweeps) +
                    ", not " + Quoted(*value);
        }
    }
    // These checks run in order and only while no error is set, so the user sees the first problem
    // found.
    if (error.empty() && !haveInput) error = "no input file given";
    if (error.empty() && !spectrumOption.empty() && !o.spectrum)
        error = spectrumOption + " is for --spectrum";
    // A picture is needed unless --spectrum comes with --json, which is enough on its own.
    if (error.empty() && !havePng && !(o.spectrum && o.json))
        error = o.spectrum ? "no output given (-o OUT.png or --json OUT)"
                           : "no output picture given (-o OUT.png)";
    // "--json=" with nothing after it names no file; "-" is the way to ask for standard output.
    if (error.empty() && o.json && o.json->empty()) error = "--json needs a file name, or -";
    return parsed;
}

std::string RenderUsage() {
    return std::string("Usage: ") + kRenderProgram +
           " INPUT -o OUT.png [--json OUT.json|-] [--settings FILE] [--at SECONDS] [--sweeps N]\n"
           "       [--no-auto]\n"
           "       " +
           kRenderProgram +
           " INPUT --spectrum [--fft-size N] [--window NAME] [-o OUT.png] [--json OUT.json|-]\n"
           "Draws a display data file or a sound file on the QM-7104's screen, without a window,\n"
           "and writes the screen's picture as PNG and its read-outs as JSON.\n"
           "\n"
           "INPUT is a display data file (.odf) or a sound file (.wav, .flac, .ogg, .aiff, ...).\n"
           "Autorange sets the gains and the timebase for the signal first, and the grid is\n"
           "drawn, unless the settings file given says otherwise.\n"
           "\n"
           "  -o, --output FILE  write the screen's picture to FILE (PNG)\n"
           "      --json FILE    write the read-outs to FILE as JSON; - writes them to standard\n"
           "                     output\n"
           "      --settings FILE\n"
           "                     start from this settings file instead of the defaults\n"
           "      --at SECONDS   where in a sound file the buffer starts (default 0)\n"
           "      --sweeps N     run the sweep N times (default 1) after autorange has settled\n"
           "      --no-auto      keep the gains and the timebase of the settings (or the\n"
           "                     defaults) instead of letting autorange set them first\n"
           "      --spectrum     also analyse the whole input's spectrum, averaged: the JSON\n"
           "                     gains \"spectrum\" (peak frequency, fundamental, THD, THD+N, SNR\n"
           "                     and SINAD of each channel), and the picture shows the spectrum\n"
           "      --fft-size N   points per frame, a power of two from 1024 to 65536\n"
           "                     (default 16384)\n"
           "      --window NAME  hann, blackman (4-term Blackman-Harris, the default), flattop or\n"
           "                     rectangular\n"
           "  -h, --help         show this help and exit\n"
           "  -V, --version      show the version and exit\n";
}

RenderResult RunRender(const RenderOptions& options, Screen& screen, SoundFileReader& sounds,
                       RealFft* fft) {
    RenderResult result;
    std::string& error = result.error;

    // The instrument itself shrugs off a missing settings file; asked for one by name, it is an
    // error not to find it.
    if (options.settings) {
        // The bytes read here are not used further; the face is later given only the path.
        const FileBytes settings = ReadRegularFile(*options.settings, kMaxDisplayFileBytes);
        if (!settings.ok()) {
            error =
                "cannot read settings file " + Quoted(*options.settings) + ": " + settings.error;
            return result;
        }
    }

    // Any input not ending in .odf, in any letter case, goes to the sound file reader.
    const bool displayFile = EndsWithNoCase(options.input, ".odf");
    DisplayFileContents display;
    SoundFileFrames sound;
    if (displayFile) {
        if (options.atSeconds) {
            error =
                "--at is for sound files, and " + Quoted(options.input) + " is a display data file";
            return result;
        }
        // One byte over the limit is allowed so a file longer than the limit can be told from one
        // exactly at it, and refused.
        FileBytes read = ReadRegularFile(options.input, kMaxDisplayFileBytes + 1);
        if (read.ok() && read.bytes.size() > kMaxDisplayFileBytes)
            read.error = "it is far too large";
        if (read.ok()) display = ParseDisplayFile(read.bytes);
        // A read failure takes precedence. Otherwise this is the parser's error, which is empty
        // when the file parsed.
        const std::string& why = read.ok() ? display.error : read.error;
        if (!why.empty()) {
            error = "cannot load " + Quoted(options.input) + ": " + why;
            return result;
        }
    } else {
        // --at becomes a frame index by rounding seconds times kSoundFileRate. At most
        // kMaxCaptureFrames frames are read from there.
        const int64_t start = RoundTo<int64_t>(options.atSeconds.value_or(0.0) * kSoundFileRate);
        sound = sounds.Read(options.input, start, kMaxCaptureFrames);
        if (!sound.ok()) {
            error = "cannot load " + Quoted(options.input) + ": " + sound.error;
            return result;
        }
        if (!sound.endsEarly.empty()) result.note = Quoted(options.input) + ": " + sound.endsEarly;
        // No frames at the start position means it is at or past the end. The file's length is
        // reported with three decimals.
        if (sound.frames() == 0) {
            char length[32];
            std::snprintf(length, sizeof length, "%.3f",
                          static_cast<double>(sound.totalFrames) / kSoundFileRate);
            error = "--at " + GeneralText(*options.atSeconds) + " is past the end of " +
                    Quoted(options.input) + ", which lasts " + length + " s";
            return result;
        }
    }

    auto s = std::make_unique<ScopeState>();
    PanelView panel;
    NoMessages messages;
    NoWindow window;
    NoCapture capture;
    // FrontPanel works on s and panel directly, so the sweeps and the read-outs below see the same
    // state.
    FrontPanel face(*s, panel, screen, messages, window, capture);
    // No --settings reads no file at all: the user's own settings stay out of it.
    face.SetStartupSettingsPath(options.settings.value_or(""));
    face.Startup();

    // Without settings of the user's the grid is on, so a picture can be read off.
    if (!options.settings) s->gridOn = 1;
    if (displayFile) {
        // The display values go into the start of the sample buffer once, and bufferBytes is set
        // to their count.
        std::copy(display.values.begin(), display.values.end(), s->samples.begin());
        s->bufferBytes = static_cast<int32_t>(display.values.size());
    }
    const auto sweep = [&] {
        if (!displayFile) {
            // As a capture: the first bufferBytes / 2 values, the sound past its end silent,
            // and the rest of the buffer as it was.
            const int64_t values = CaptureLoop::CaptureBytes(s->bufferBytes) / 2;
            const int64_t have = std::min<int64_t>(values, sound.samples.size());
            std::copy(sound.samples.begin(), sound.samples.begin() + have, s->samples.begin());
            std::fill(s->samples.begin() + have, s->samples.begin() + values, 0);
        }
        doscope(*s, panel, screen);
    };
    if (options.autorange) {
        // Until a sweep leaves the gains and the timebase as they were.
        s->autorange = 1;
        // Each settling sweep compares the gains and zoom before and after. The loop ends at the
        // first sweep that changes none of them, or after kMaxSettlingSweeps. These sweeps come on
        // top of options.sweeps.
        for (int n = 0; n < kMaxSettlingSweeps; ++n) {
            const float left = s->gainLeft;
            const float right = s->gainRight;
            const float zoom = s->zoom;
            sweep();
            if (left == s->gainLeft && right == s->gainRight && zoom == s->zoom) break;
        }
    }
    for (int n = 0; n < options.sweeps; ++n) sweep();

    // The picture and read-outs are taken before any spectrum work, so a spectrum failure below
    // still returns them alongside the error.
    result.screen = ScreenDrawingArea(screen.picture1);
    result.json = ReadoutsJson(*s, panel);
    if (!options.spectrum) return result;

    if (fft == nullptr) {
        error = "the spectrum needs a transform";
        return result;
    }
    SpectrumRun run(*fft);
    if (!run.Configure(options)) {
        error = "cannot prepare a transform of " + std::to_string(options.fftSize) + " points";
        return result;
    }
    if (displayFile) {
        // Masking off the lowest bit drops a trailing odd value, so Feed only sees whole
        // left-right pairs.
        run.Feed(display.values.data(), display.values.size() & ~size_t{1});
    } else {
        // The whole file from the start (or --at), a stretch at a time.
        constexpr int64_t kChunkFrames = 1 << 18;
        // The spectrum starts again from the --at position and runs to the file's end, not just
        // over the stretch the sweeps used.
        int64_t at = RoundTo<int64_t>(options.atSeconds.value_or(0.0) * kSoundFileRate);
        for (;;) {
            const SoundFileFrames chunk = sounds.Read(options.input, at, kChunkFrames);
            if (!chunk.ok()) {
                error = "cannot load " + Quoted(options.input) + ": " + chunk.error;
                return result;
            }
            run.Feed(chunk.samples.data(), chunk.samples.size());
            at += chunk.frames();
            // A chunk shorter than asked for means the file has ended. The position grows by the
            // frames actually read.
            if (chunk.frames() < kChunkFrames) break;
        }
    }
    const SpectrumSettings& settings = run.channels[0].settings();
    const int64_t frames = run.channels[0].frames();
    // No frame was averaged, for example with fewer than 16384 frames at the default size.
    if (frames == 0) {
        error = Quoted(options.input) + " is shorter than one frame of " +
                std::to_string(settings.size) + " points";
        return result;
    }
    std::string j = "  \"spectrum\": {\"fft_size\": " + std::to_string(settings.size) +
                    ", \"window\": " + JsonString(std::string(WindowName(settings.window))) +
                    ", \"frames\": " + std::to_string(frames) + ",\n";
    const char* names[] = {"left", "right"};
    for (int c = 0; c < 2; ++c) {
        // Each channel's averaged power is kept for the picture and measured for the JSON.
        result.spectrum[c] = run.channels[c].power();
        const SpectrumReadouts r = MeasureSpectrum(result.spectrum[c], settings);
        j += std::string("    \"") + names[c] + "\": " + ChannelJson(r, run.overload[c]) +
             (c == 0 ? ",\n" : "\n");
    }
    j += "  }\n";
    result.spectrumSettings = settings;
    // Into the read-outs' object, as its last member.
    const size_t close = result.json.rfind("\n}");
    result.json = result.json.substr(0, close) + ",\n" + j + "}\n";
    return result;
}
