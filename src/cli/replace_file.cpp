/*
 * Carries one error number through all the steps after mkstemp: once it is set, the remaining
 * steps are skipped, except that the descriptor is still closed and the temporary file removed.
 */
#include "replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::optional<std::string> ReplaceFile(const std::string& path, const std::string& text)
{
    std::string temporary = path + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return std::string(std::strerror(errno));
    temporary = name.data();
    // mkstemp creates the file for its owner only; the result is an
    // ordinary file, readable as the umask allows.
    const mode_t mask = umask(0);
    umask(mask);
    // With a umask of 022 the mode becomes 0644.
    int error = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    // write may take only part of the text, so done advances by what was taken; an interrupted
    // call (EINTR) leaves done unchanged and is tried again.
    for (std::size_t done = 0; error == 0 && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        std::remove(temporary.c_str());
        return std::string(std::strerror(error));
    }
    return std::nullopt;
}
