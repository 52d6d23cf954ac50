#pragma once
// Where writing to a name goes. A file is replaced by renaming a new one over
// its name, and rename() replaces a symbolic link rather than what it points
// to; so that saving through a link the user keeps on purpose
// (out.png -> results/out.png) still updates the file it points to, the
// writer follows the link itself, here, one step at a time.
//
// Each link is followed as the kernel follows one when its protected-links
// rule is on (fs.protected_symlinks), whatever the system's setting: a link
// in a sticky folder that everyone may write to (/tmp, a shared folder) is
// followed only when it is this program's user's own or the folder owner's.
// A link another user planted there is refused, never followed nor replaced.
//
// Only the name's last part is followed here; the folders on the way are the
// kernel's to follow, under its own rule.

#include <string>

struct OutputTarget {
    std::string path; // the file to write: the name given, or where its links lead
    // A link the system makes (/dev/stdout leads to /proc/self/fd/1, which
    // reads "pipe:[…]"): only the kernel can follow it, so it is opened as
    // it is; every other path is opened with O_NOFOLLOW.
    bool systemLink = false;
    std::string refusal; // not empty when a link is not followed: why

    // O_NOFOLLOW, or 0 for a system link.
    int NoFollow() const;
};

OutputTarget FindOutputTarget(const std::string& path);
