#include "platform/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Links deeper than this are a loop, as the system itself counts them.
constexpr int kMaxLinkDepth = 40;

std::string EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr) ? std::string(value) : std::string();
}

std::string Because(const char* what, int error) {
    return std::string(what) + " (" + std::strerror(error) + ")";
}

// What is at a path that is not a regular file, in the words every reader and writer uses.
std::string NotRegular(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure here loses nothing that was already renamed.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

fs::path FolderOf(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The file a save to path really replaces: path itself, or the end of its chain of links (a link
// to a file not there yet makes that file). Checks that it is a regular file or none, and that
// its folder is there (or makes it).
struct Target {
    fs::path file;
    std::string error;
};

Target ResolveTarget(const std::string& path, MissingFolder missing) {
    Target t;
    if (path.empty()) {
        t.error = "no file name was given";
        return t;
    }
    fs::path p(path);
    for (int depth = 0;; ++depth) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno == ENOENT) break;  // a new file, if its folder is there
            if (errno == ENOTDIR) {
                t.error = "the folder " + FolderOf(p).string() + " is not a folder";
            } else {
                t.error = Because("it cannot be written", errno);
            }
            return t;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode)) {
                t.error = NotRegular(st);
                return t;
            }
            break;
        }
        if (depth == kMaxLinkDepth) {
            t.error = Because("it cannot be written", ELOOP);
            return t;
        }
        std::error_code ec;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) {
            t.error = Because("it cannot be written", ec.value());
            return t;
        }
        p = to.is_absolute() ? to : FolderOf(p) / to;
    }

    const fs::path folder = FolderOf(p);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (missing == MissingFolder::Create && errno == ENOENT) {
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec) {
                t.error =
                    "the folder " + folder.string() + " cannot be made (" + ec.message() + ")";
                return t;
            }
        } else if (errno == ENOENT || errno == ENOTDIR) {
            t.error = "the folder " + folder.string() + " does not exist";
            return t;
        } else {
            t.error = Because("it cannot be written", errno);
            return t;
        }
    } else if (!S_ISDIR(st.st_mode)) {
        t.error = "the folder " + folder.string() + " is not a folder";
        return t;
    }
    t.file = p;
    return t;
}

// mkstemp in the target's folder, with a hidden name made from the target's; the file gets the
// old file's mode, or the mode a plain new file would have (mkstemp makes it private).
int MakeTemporary(const fs::path& target, std::string& tempPath) {
    const std::string pattern =
        (FolderOf(target) / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return -1;
    tempPath = name.data();
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return fd;
}

std::string PutInPlace(const std::string& tempPath, const fs::path& target) {
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempPath.c_str());
        return Because("it cannot be written", error);
    }
    SyncFolder(FolderOf(target));
    return {};
}

}  // namespace

std::string UserConfigHome() {
    // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and is ignored.
    std::string xdg = EnvironmentPath("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg;
    std::string home = EnvironmentPath("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
    if (home.empty()) return {};
    return (fs::path(home) / ".config").string();
}

int OpenRegularFile(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = Because("it cannot be opened", ENOENT);
        return -1;
    }
    // Looked at before it is opened: opening a FIFO for reading waits for a writer, and opening
    // some devices does something by itself.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = Because("it cannot be opened", errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = NotRegular(st);
        return -1;
    }
    // Not blocking, in case something else took the name between the two looks.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = Because("it cannot be opened", errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = NotRegular(st);
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileBytes ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    FileBytes r;
    const int fd = OpenRegularFile(path, r.error);
    if (fd < 0) return r;
    char chunk[65536];
    while (r.bytes.size() < maxBytes) {
        const std::size_t want = std::min(sizeof chunk, maxBytes - r.bytes.size());
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = Because("it cannot be read", errno);
            r.bytes.clear();
            break;
        }
        if (n == 0) break;
        r.bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return r;
}

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes) {
    FileBytes r = ReadRegularFile(path, maxBytes);
    if (!r.ok()) return std::nullopt;
    return std::move(r.bytes);
}

std::string WriteFileAtomically(const std::string& path, std::string_view bytes,
                                MissingFolder folder) {
    const Target target = ResolveTarget(path, folder);
    if (!target.error.empty()) return target.error;
    std::string tempPath;
    const int fd = MakeTemporary(target.file, tempPath);
    if (fd < 0) return Because("it cannot be written", errno);
    int error = 0;
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(tempPath.c_str());
        return Because("it cannot be written", error);
    }
    return PutInPlace(tempPath, target.file);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    return WriteFileAtomically(path, bytes, MissingFolder::Create).empty();
}

std::string CheckSaveTarget(const std::string& path) {
    return ResolveTarget(path, MissingFolder::Fail).error;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

TemporaryFile CreateTemporaryBeside(const std::string& path) {
    TemporaryFile temp;
    const Target target = ResolveTarget(path, MissingFolder::Fail);
    if (!target.error.empty()) {
        temp.error = target.error;
        return temp;
    }
    const int fd = MakeTemporary(target.file, temp.path);
    if (fd < 0) {
        temp.error = Because("it cannot be written", errno);
        temp.path.clear();
        return temp;
    }
    ::close(fd);
    temp.target = target.file.string();
    return temp;
}

std::string CommitTemporaryFile(const TemporaryFile& temp) {
    if (temp.path.empty()) return temp.error.empty() ? "it cannot be written" : temp.error;
    // The target is looked at again: something else may have taken its name meanwhile.
    const Target target = ResolveTarget(temp.target, MissingFolder::Fail);
    if (!target.error.empty()) {
        DiscardTemporaryFile(temp);
        return target.error;
    }
    const int fd = ::open(temp.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        DiscardTemporaryFile(temp);
        return Because("it cannot be written", error);
    }
    ::close(fd);
    return PutInPlace(temp.path, target.file);
}

void DiscardTemporaryFile(const TemporaryFile& temp) {
    if (!temp.path.empty()) ::unlink(temp.path.c_str());
}
