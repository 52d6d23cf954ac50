#pragma once
// Whether two names lead to one file: compared by device and inode, so that
// another spelling of the path, a hard link or a symbolic link is caught.
// False when either does not exist.

#include <string>

bool IsSameFile(const std::string& a, const std::string& b);
