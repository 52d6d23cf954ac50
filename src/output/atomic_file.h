#pragma once
// Files replaced in one step. The new contents go to a temporary file in the
// target's folder, are flushed to the disk, and only then renamed over the
// target: a full disk, a missing permission or a killed program leaves the
// old file as it was, never a truncated one. Every failure is reported as
// "FILE: the system's reason".
//
// A symbolic link is followed as output_target.h says: a link made by
// another user in a shared folder is refused. A replacement keeps only the
// permission bits 0777 of the file it replaces, and only of the user's own.
//
// A target that exists and is not a regular file (a device such as
// /dev/stdout or /dev/full, a pipe) cannot be replaced: it is written in
// place, and its failures are reported all the same.
//
// Failures are given as the system's reason (strerror); the caller names the
// file as its messages do.

#include <optional>
#include <string>
#include <string_view>

// Where no new file can be made beside the target (a folder without write
// permission) but the target itself may be written, the window's save
// writes it in place, as a plain save would; quorvane-calc fails instead.
enum class WhenNoNewFile { Fail, WriteInPlace };

class AtomicFile {
public:
    explicit AtomicFile(std::string path, WhenNoNewFile fallback = WhenNoNewFile::Fail);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFile();

    // Each returns false after the first failure; Reason() says why.
    bool Open();
    bool Write(std::string_view bytes);
    // Flushes, checks and renames over the target.
    bool Commit();

    const std::string& Reason() const { return reason_; }

private:
    bool Fail(const std::string& reason);

    std::string path_; // the target; from Open on, with its links followed (output_target.h)
    WhenNoNewFile fallback_;
    std::string temporary_; // empty when writing in place
    int fd_ = -1;
    bool committed_ = false;
    std::string reason_;
};

// The whole file at once; the reason on failure.
std::optional<std::string> WriteFileAtomically(
    const std::string& path, std::string_view bytes, WhenNoNewFile fallback = WhenNoNewFile::Fail);
