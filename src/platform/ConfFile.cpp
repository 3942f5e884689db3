#include "platform/ConfFile.h"

#include <filesystem>

#include "platform/Files.h"

namespace {

// A real file is a few kilobytes; a stray huge one is read no further than this.
constexpr std::size_t kMaxConfBytes = 1 << 20;

}  // namespace

std::string ConfPathBeside(const std::string& settingsPath) {
    if (settingsPath.empty()) return {};
    return (std::filesystem::path(settingsPath).parent_path() / "qm7104.conf").string();
}

bool ReadConfFile(const std::string& path, ConfStore& conf) {
    std::optional<std::string> bytes = ReadFileBytes(path, kMaxConfBytes);
    conf.Parse(bytes ? *bytes : std::string());
    return bytes.has_value();
}

bool WriteConfFile(const std::string& path, const ConfStore& conf, std::string* why) {
    const std::string error = WriteFileAtomically(path, conf.Format(), MissingFolder::Create);
    if (why != nullptr) *why = error;
    return error.empty();
}
