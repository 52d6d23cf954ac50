#include "output/atomic_file.h"

#include "output/output_target.h"
#include "output/removal_on_signal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The permissions a new file gets from open(): 0666 less the umask.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A replacement keeps the read, write and execute bits of the file it
// replaces, when that file is the user's own. Never the setuid, setgid or
// sticky bits: new contents must not inherit a privilege granted to the old
// ones. Nor the bits of another user's file (root saving over a file someone
// left world-writable), which get those of a new file.
mode_t ReplacementMode(const struct stat& existing)
{
    return existing.st_uid == geteuid() ? (existing.st_mode & 0777) : NewFileMode();
}

// ".NAME.XXXXXX" beside the target, for mkostemp. Appended piece by piece:
// GCC 12 at -O3 warns about "." + std::string&& (a false -Wrestrict).
std::string TemporaryPattern(const fs::path& target)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    return (folder / name).string();
}

} // namespace

AtomicFile::AtomicFile(std::string path, WhenNoNewFile fallback)
    : path_(std::move(path))
    , fallback_(fallback)
{ }

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0)
        close(fd_);
    if (!committed_ && !temporary_.empty()) {
        unlink(temporary_.c_str());
        KeepOnSignal(temporary_.c_str());
    }
}

bool AtomicFile::Fail(const std::string& reason)
{
    if (reason_.empty())
        reason_ = reason;
    return false;
}

bool AtomicFile::Open()
{
    if (path_.empty())
        return Fail("no file name given");
    const OutputTarget target = FindOutputTarget(path_);
    if (!target.refusal.empty())
        return Fail(target.refusal);
    path_ = target.path;
    struct stat existing { };
    const bool exists = stat(path_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return Fail(std::strerror(EISDIR));
    // Only the kernel can follow a system link, so it is written in place.
    if (exists && (!S_ISREG(existing.st_mode) || target.systemLink)) {
        fd_ = open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | target.NoFollow());
        return fd_ >= 0 || Fail(std::strerror(errno));
    }
    std::string pattern = TemporaryPattern(path_);
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0 && errno == EACCES && exists && fallback_ == WhenNoNewFile::WriteInPlace) {
        fd_ = open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
        return fd_ >= 0 || Fail(std::strerror(errno));
    }
    if (fd_ < 0)
        return Fail(std::strerror(errno));
    temporary_ = pattern;
    RemoveOnSignal(temporary_.c_str());
    // A new file gets the permissions a plain open() would give it.
    if (fchmod(fd_, exists ? ReplacementMode(existing) : NewFileMode()) != 0)
        return Fail(std::strerror(errno));
    return true;
}

bool AtomicFile::Write(std::string_view bytes)
{
    if (fd_ < 0)
        return Fail("not open");
    while (!bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail(std::strerror(written < 0 ? errno : ENOSPC));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (fd_ < 0 || !reason_.empty())
        return Fail("not open");
    // fsync is what reports a delayed write error on some file systems; a
    // device or pipe written in place cannot be synced and need not be.
    if (fsync(fd_) != 0 && !(temporary_.empty() && (errno == EINVAL || errno == EROFS)))
        return Fail(std::strerror(errno));
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0)
        return Fail(std::strerror(errno));
    if (!temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0)
        return Fail(std::strerror(errno));
    committed_ = true;
    if (!temporary_.empty())
        KeepOnSignal(temporary_.c_str());
    return true;
}

std::optional<std::string> WriteFileAtomically(
    const std::string& path, std::string_view bytes, WhenNoNewFile fallback)
{
    AtomicFile file(path, fallback);
    if (file.Open() && file.Write(bytes) && file.Commit())
        return std::nullopt;
    return file.Reason();
}
