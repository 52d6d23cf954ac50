#include "output/atomic_file.h"

#include "output/removal_on_signal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The target a link points to, so that saving through a link keeps it.
std::string FollowLinks(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec)))
        return path;
    const fs::path target = fs::canonical(path, ec);
    return ec ? path : target.string();
}

// The permissions a new file gets from open(): 0666 less the umask.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

AtomicFile::AtomicFile(std::string path)
    : path_(FollowLinks(path))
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
    struct stat existing { };
    const bool exists = stat(path_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return Fail(std::strerror(EISDIR));
    if (exists && !S_ISREG(existing.st_mode)) {
        fd_ = open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return fd_ >= 0 || Fail(std::strerror(errno));
    }
    const fs::path target(path_);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        return Fail(std::strerror(errno));
    temporary_ = pattern;
    RemoveOnSignal(temporary_.c_str());
    // The replacement keeps the old file's permissions; a new file gets those
    // a plain open() would give it.
    if (fchmod(fd_, exists ? (existing.st_mode & 07777) : NewFileMode()) != 0)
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

std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    AtomicFile file(path);
    if (file.Open() && file.Write(bytes) && file.Commit())
        return std::nullopt;
    return file.Reason();
}
