// qm7104-render: the instrument's screen and read-outs for a display data file or a sound file,
// without a window. The screen is drawn into an image in memory; no display is opened.

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "analysis/SpectrumReadouts.h"
#include "app/instruments/spectrum/SpectrumPlot.h"
#include "panel/RenderJob.h"
#include "platform/Files.h"
#include "platform/fft/FftwRealFft.h"
#include "platform/qt/QtImage.h"
#include "platform/qt/QtSurface.h"
#include "platform/sound/SoundFile.h"

namespace {

// Command-line mistakes end with 2, failures of the work itself with 1.
constexpr int kUsageError = 2;
constexpr int kFailure = 1;

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "%s: %s\n", kRenderProgram, message.c_str());
    return code;
}

std::string WriteError(const std::string& path, const std::string& why) {
    return "cannot write '" + path + "': " + why;
}

}  // namespace

int main(int argc, char** argv) {
    // Read-outs keep the point whatever the user's locale.
    std::setlocale(LC_ALL, "C");
    const RenderArguments parsed =
        ParseRenderArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.action == RenderAction::Help) {
        std::fputs(RenderUsage().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : kFailure;
    }
    if (parsed.action == RenderAction::Version) {
        std::printf("%s %s\n", kRenderProgram, QM_VERSION);
        return std::fflush(stdout) == 0 ? 0 : kFailure;
    }
    if (!parsed.error.empty())
        return Fail(parsed.error + " (see " + kRenderProgram + " --help)", kUsageError);
    const RenderOptions& options = parsed.options;
    // Both outputs are looked at before either is written, and before the work.
    const bool jsonFile = options.json && *options.json != "-";
    for (const std::string* out : {options.png.empty() ? nullptr : &options.png,
                                   jsonFile ? &*options.json : nullptr}) {
        if (out == nullptr) continue;
        if (const std::string why = CheckSaveTarget(*out); !why.empty())
            return Fail(WriteError(*out, why), kFailure);
    }
    // The spectrum's picture has lettering, which needs fonts and so an application object; the
    // offscreen platform gives both without a display.
    std::optional<QGuiApplication> fonts;
    if (options.spectrum && !options.png.empty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Its notes about the session (no runtime folder and the like) are not the user's concern.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s: %s\n", kRenderProgram, text.toLocal8Bit().constData());
        });
        fonts.emplace(argc, argv);
    }

    QtSurface picture1;
    QtSurface picture3;
    Screen screen{picture1, picture3};
    SndfileReader sounds;
    FftwRealFft fft;
    const RenderResult result = RunRender(options, screen, sounds, &fft);
    if (!result.error.empty()) return Fail(result.error, kFailure);
    if (!result.note.empty())
        std::fprintf(stderr, "%s: note: %s\n", kRenderProgram, result.note.c_str());

    if (!options.png.empty()) {
        QImage picture;
        if (options.spectrum) {
            const SpectrumReadouts left =
                MeasureSpectrum(result.spectrum[0], result.spectrumSettings);
            const SpectrumReadouts right =
                MeasureSpectrum(result.spectrum[1], result.spectrumSettings);
            picture = DrawSpectrumPicture(QSize(1000, 560), result.spectrumSettings,
                                          &result.spectrum[0], &result.spectrum[1], &left, &right);
        } else {
            picture = ToQImage(result.screen);
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG")) return Fail("cannot encode the picture", kFailure);
        if (const std::string why =
                WriteFileAtomically(options.png, std::string_view(png.constData(), png.size()));
            !why.empty())
            return Fail(WriteError(options.png, why), kFailure);
    }

    if (options.json) {
        if (*options.json == "-") {
            std::fputs(result.json.c_str(), stdout);
            if (std::fflush(stdout) != 0)
                return Fail("cannot write the read-outs to standard output", kFailure);
        } else if (const std::string why = WriteFileAtomically(*options.json, result.json);
                   !why.empty()) {
            return Fail(WriteError(*options.json, why), kFailure);
        }
    }
    return 0;
}
