#pragma once
// Files made by another user, for the tests of what the program does with
// them: a process of a user id with no user entry (setpriv), so no real
// account's files are involved. Needs root; where the tests do not run as
// root, WhyNoOtherUser says so and they skip.

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

constexpr uid_t OtherUser = 12345;

// Why files of another user cannot be made here, or nothing when they can.
inline std::optional<std::string> WhyNoOtherUser()
{
    if (geteuid() != 0)
        return "making another user's files needs root";
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
        return "setpriv (util-linux) is not installed";
    return std::nullopt;
}

// Runs a shell command line (one without a single quote) as OtherUser; true
// when it succeeded.
inline bool RunAsOtherUser(const std::string& line)
{
    const std::string id = std::to_string(OtherUser);
    const std::string command
        = "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups /bin/sh -c '" + line + "'";
    return std::system(command.c_str()) == 0;
}
