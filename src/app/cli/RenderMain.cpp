// qm7104-render: the instrument's screen and read-outs for a display data file or a sound file,
// without a window. The screen is drawn into an image in memory; no display is opened.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "panel/RenderJob.h"
#include "platform/Files.h"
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

std::string WriteError(const std::string& path) {
    const std::string reason = errno != 0 ? std::string(": ") + std::strerror(errno) : "";
    return "cannot write '" + path + "'" + reason;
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

    QtSurface picture1;
    QtSurface picture3;
    Screen screen{picture1, picture3};
    SndfileReader sounds;
    const RenderResult result = RunRender(options, screen, sounds);
    if (!result.error.empty()) return Fail(result.error, kFailure);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!ToQImage(result.screen).save(&buffer, "PNG"))
        return Fail("cannot encode the picture", kFailure);
    errno = 0;
    if (!ReplaceFileAtomically(options.png, std::string_view(png.constData(), png.size())))
        return Fail(WriteError(options.png), kFailure);

    if (options.json) {
        if (*options.json == "-") {
            std::fputs(result.json.c_str(), stdout);
            if (std::fflush(stdout) != 0)
                return Fail("cannot write the read-outs to standard output", kFailure);
        } else {
            errno = 0;
            if (!ReplaceFileAtomically(*options.json, result.json))
                return Fail(WriteError(*options.json), kFailure);
        }
    }
    return 0;
}
