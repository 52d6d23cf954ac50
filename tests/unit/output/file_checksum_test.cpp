// The checksum a result records of its input: the same digits `sha256sum`
// prints, across the reader's buffer boundary, and nothing for what is no
// regular file.

#include "output/file_checksum.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name)
{
    return fs::path(::testing::TempDir())
        / ("quorvane_checksum_" + std::to_string(::getpid()) + "_" + name);
}

struct PipeCloser {
    void operator()(std::FILE* pipe) const { ::pclose(pipe); }
};

// sha256sum's digits for the file, read from its first 64 characters.
std::string Sha256sum(const fs::path& path)
{
    const std::string command = "sha256sum '" + path.string() + "'";
    const std::unique_ptr<std::FILE, PipeCloser> pipe(::popen(command.c_str(), "r"));
    if (!pipe)
        return {};
    char digits[65] = {};
    const std::size_t read = std::fread(digits, 1, 64, pipe.get());
    return std::string(digits, read);
}

TEST(FileChecksum, EqualsSha256sumsAcrossTheBufferEdge)
{
    const std::size_t buffer = std::size_t { 1 } << 16;
    for (const std::size_t size :
        { std::size_t { 0 }, std::size_t { 3 }, buffer - 1, buffer, buffer + 1, 3 * buffer + 7 }) {
        SCOPED_TRACE(size);
        const fs::path path = Scratch("bytes_" + std::to_string(size));
        {
            std::ofstream out(path, std::ios::binary);
            for (std::size_t k = 0; k < size; ++k)
                out.put(static_cast<char>((k * 131 + k / 7) & 0xff));
        }
        const std::string expected = Sha256sum(path);
        ASSERT_EQ(expected.size(), 64u) << "sha256sum did not run";
        EXPECT_EQ(FileSha256(path.string()), expected);
        fs::remove(path);
    }
}

// A checksum of what was not read from a file would be of something else.
TEST(FileChecksum, NothingForWhatIsNoRegularFile)
{
    const fs::path fifo = Scratch("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = Scratch("folder");
    fs::create_directory(folder);
    for (const fs::path& path : { fifo, folder, Scratch("missing"), fs::path("/dev/null") }) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(FileSha256(path.string()), std::nullopt);
    }
    fs::remove(fifo);
    fs::remove(folder);
}

} // namespace
