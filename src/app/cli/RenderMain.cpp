// qm7104-render: the instrument's screen and read-outs for a display data file or a sound file,
// without a window. The screen is drawn into an image in memory; no display is opened.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <clocale>
#include <cstdio>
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
    for (const std::string* out : {&options.png, jsonFile ? &*options.json : nullptr}) {
        if (out == nullptr) continue;
        if (const std::string why = CheckSaveTarget(*out); !why.empty())
            return Fail(WriteError(*out, why), kFailure);
    }

    QtSurface picture1;
    QtSurface picture3;
    Screen screen{picture1, picture3};
    SndfileReader sounds;
    const RenderResult result = RunRender(options, screen, sounds);
    if (!result.error.empty()) return Fail(result.error, kFailure);
    if (!result.note.empty())
        std::fprintf(stderr, "%s: note: %s\n", kRenderProgram, result.note.c_str());

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!ToQImage(result.screen).save(&buffer, "PNG"))
        return Fail("cannot encode the picture", kFailure);
    if (const std::string why =
            WriteFileAtomically(options.png, std::string_view(png.constData(), png.size()));
        !why.empty())
        return Fail(WriteError(options.png, why), kFailure);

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
