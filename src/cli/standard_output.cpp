/*
 * Keeps the first error of standard output in firstFailure until CloseStandardOutput reports it;
 * that call must come last, as it closes the stream.
 */
#include "standard_output.h"

#include "exit_status.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// errno of the first failed write, 0 while none failed.
int firstFailure = 0;

void Remember(int error)
{
    if (firstFailure == 0)
        firstFailure = error != 0 ? error : EIO;
}

} // namespace

bool WriteStandardOutput(std::string_view text)
{
    // Cleared so that a stale errno is not taken for this failure; when none is set, Remember
    // stores EIO.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()
        || std::fflush(stdout) != 0) {
        Remember(errno);
        return false;
    }
    return true;
}

int CloseStandardOutput(int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!flushed)
        Remember(errno);
    errno = 0;
    if (std::fclose(stdout) != 0)
        Remember(errno);
    if (firstFailure == 0)
        return status;
    Fail(ExitFailed, std::string("standard output: ") + std::strerror(firstFailure));
    // A status that already tells of a failure is kept.
    return status == ExitOk ? ExitFailed : status;
}
