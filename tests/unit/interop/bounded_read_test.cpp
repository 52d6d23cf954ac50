// A PCB file's text read whole, in pieces of 1 MiB, up to its bound.
#include "interop/bounded_read.h"
#include "scratch_dir.h"

#include <fstream>
#include <gtest/gtest.h>

using quorvane::interop::ReadBoundedFile;

TEST(BoundedRead, ReadsUpToTheBoundAndRefusesBeyond)
{
    const auto dir = ScratchDir("bounded_read");
    const std::size_t mib = std::size_t { 1 } << 20;
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t largestMiB;
        const char* refusal; // empty: read whole
    };
    // The sizes lie on both sides of each bound. With a bound of 3, 3 * 1048576 = 3145728 bytes
    // are read whole and one byte more is refused. With a bound of 0 an empty file still reads as
    // empty text, while a single byte is too much.
    for (const Case& c : {
             Case { "empty", 0, 0, "" },
             Case { "a byte past none", 1, 0, "larger than 0 MiB, too large to import." },
             Case { "three pieces", 3 * mib, 3, "" },
             Case { "a byte past three pieces", 3 * mib + 1, 3, "larger than 3 MiB" },
             Case { "missing", 0, 1, "the file cannot be read." },
         }) {
        const auto path = dir / c.name;
        if (std::string(c.name) != "missing") {
            std::string text(c.size, 'x');
            // An empty string has no last character, and back() on it would be undefined.
            if (c.size > 0)
                text.back() = 'y'; // the last piece's end is kept
            // The temporary stream closes at the end of this statement, so the bytes are on file
            // before the read below. Binary mode keeps the size exact.
            std::ofstream(path, std::ios::binary) << text;
        }
        const auto text = ReadBoundedFile(path, c.largestMiB);
        if (*c.refusal == '\0') {
            ASSERT_TRUE(text) << c.name << ": " << text.Error().message;
            EXPECT_EQ(text->size(), c.size) << c.name;
            if (c.size > 0) {
                EXPECT_EQ(text->back(), 'y') << c.name;
            }
        } else {
            ASSERT_FALSE(text) << c.name;
            EXPECT_NE(text.Error().message.find(c.refusal), std::string::npos)
                << c.name << ": " << text.Error().message;
        }
    }
}
