#include "engine/platform/DataFolder.hpp"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr const char* kFolderName = "supermarket";

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

/// The process id the lock file names, or empty when it names none.
std::string OwnerOf(int fd) {
    char text[24] = {};
    const ssize_t length = pread(fd, text, sizeof text - 1, 0);
    std::string_view owner(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    while (!owner.empty() && (owner.back() == '\n' || owner.back() == ' ')) owner.remove_suffix(1);
    if (owner.empty() || owner.find_first_not_of("0123456789") != std::string_view::npos) return {};
    return std::string(owner);
}

} // namespace

std::filesystem::path DataFolder::DefaultPath() {
    // Relative values of XDG_DATA_HOME are invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / kFolderName;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / kFolderName;
    return {};
}

DataFolderResult DataFolder::Locate(const std::filesystem::path& overridePath) {
    namespace fs = std::filesystem;
    fs::path folder = overridePath.empty() ? DefaultPath() : overridePath;
    if (folder.empty())
        return {{}, "No data folder: neither XDG_DATA_HOME nor HOME is set; pass a folder with --data-dir."};

    std::error_code ec;
    // From /home/x, "a/../b" becomes /home/x/b; this works on the text alone and resolves no
    // symlinks. On failure the path stays as given.
    if (const fs::path absolute = fs::absolute(folder, ec); !ec) folder = absolute.lexically_normal();

    // A path that does not exist yet is no error here, since Prepare creates it.
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        return {folder, "The data folder " + Quoted(folder) + " exists but is not a folder."};
    return {folder, {}};
}

DataFolderResult DataFolder::Prepare(const std::filesystem::path& overridePath) {
    namespace fs = std::filesystem;
    DataFolderResult located = Locate(overridePath);
    if (!located.ok()) return located;
    const fs::path folder = located.path;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return {folder, "Cannot create the data folder " + Quoted(folder) + ": " + ec.message() + "."};
    if (!fs::is_directory(folder, ec))
        return {folder, "The data folder " + Quoted(folder) + " could not be created as a folder."};
    // An existing folder passes the steps above even when read-only; creating files in it takes
    // both write and search permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return {folder, "The data folder " + Quoted(folder) + " is not writable: " +
                            std::error_code(errno, std::generic_category()).message() + "."};
    return {folder, {}};
}

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / FileName;
    // Close-on-exec: a program the game starts (a browser for a link) must not keep the folder.
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        warning_ = "Cannot make the lock file " + Quoted(file) + ", so another copy of the game is not kept out: " +
                   ErrnoText();
        return;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            const std::string owner = OwnerOf(fd_);
            error_ = "The data folder " + Quoted(folder) + " is in use by another running copy of the game" +
                     (owner.empty() ? std::string() : " (process " + owner + ")") + ".";
        } else {
            warning_ = "Cannot lock the data folder " + Quoted(folder) + ", so another copy of the game is not kept out: " +
                       ErrnoText();
        }
        close(fd_);
        fd_ = -1;
        return;
    }
    // Only for the message a second copy shows, so a full disk refusing it changes nothing.
    const std::string owner = std::to_string(getpid()) + "\n";
    const bool named = ftruncate(fd_, 0) == 0 && pwrite(fd_, owner.data(), owner.size(), 0) > 0;
    static_cast<void>(named);
}

DataFolderLock::~DataFolderLock() {
    // The file stays: removing it would let a copy that opened it just now lock a file no
    // later copy sees.
    if (fd_ >= 0) close(fd_);
}

} // namespace engine
