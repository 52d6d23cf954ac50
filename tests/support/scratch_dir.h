#pragma once
// A scratch folder of this test process for the files its cases write:
// ctest runs the cases of one program as parallel processes, so each
// process gets a folder of its own under gtest's temporary folder.

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// <temporary folder>/quorvane_<tag>_<process id>, created when missing.
inline std::filesystem::path ScratchDir(const std::string& tag)
{
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir())
        / ("quorvane_" + tag + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}
