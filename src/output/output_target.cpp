#include "output/output_target.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one lookup.
constexpr int MaxLinks = 40;

// The kernel's rule: in a sticky folder everyone may write to, a link is
// followed only when its owner is the follower or the folder's owner.
bool MayFollow(const struct stat& link, const struct stat& folder)
{
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string LinkText(const std::string& link)
{
    std::string text(256, '\0');
    for (;;) {
        const ssize_t size = readlink(link.c_str(), text.data(), text.size());
        if (size < 0)
            return {};
        if (static_cast<std::size_t>(size) < text.size()) {
            text.resize(static_cast<std::size_t>(size));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

} // namespace

int OutputTarget::NoFollow() const
{
    return systemLink ? 0 : O_NOFOLLOW;
}

OutputTarget FindOutputTarget(const std::string& path)
{
    OutputTarget target { .path = path, .systemLink = false, .refusal = {} };
    for (int followed = 0;; ++followed) {
        struct stat link { };
        // Not there (a new file) or not a link: this is the file.
        if (lstat(target.path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return target;
        if (followed == MaxLinks) {
            target.refusal = std::strerror(ELOOP);
            return target;
        }
        const fs::path name(target.path);
        const fs::path folderName = name.parent_path().empty() ? fs::path(".") : name.parent_path();
        struct stat folder { };
        if (stat(folderName.c_str(), &folder) != 0) {
            target.refusal = std::strerror(errno);
            return target;
        }
        if (!MayFollow(link, folder)) {
            target.refusal = "a link made by another user in a shared folder is not followed";
            return target;
        }
        const std::string text = LinkText(target.path);
        if (text.empty()) {
            target.refusal = std::strerror(errno);
            return target;
        }
        const fs::path next = name.parent_path() / text;
        // A link whose text leads elsewhere than the kernel's lookup does is
        // one of the system's own (a pipe, a socket, a deleted file behind
        // /proc/self/fd/N).
        struct stat reached {
        }, named {};
        if (stat(target.path.c_str(), &reached) == 0
            && (stat(next.c_str(), &named) != 0 || !SameFile(reached, named))) {
            target.systemLink = true;
            return target;
        }
        target.path = next.string();
    }
}
