// Saving where the folder refuses new files: a writable file there is
// overwritten in place; everywhere else the new contents replace the old
// file only once they are completely written. Beside it, saving through
// links: the user's own is followed, one planted by another user in a
// shared folder is refused.
#include "app/form/pattern_save.h"
#include "other_user.h"
#include "pattern/pattern_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root may create files in any folder: the save runs as an ordinary user.
void DropRootPrivileges()
{
    constexpr uid_t nobody = 65534;
    if (geteuid() == 0
        && (setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0))
        std::abort();
}

ino_t Inode(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

struct FolderCase {
    const char* name;
    bool folderWritable;
    bool fileExists;
    bool fileWritable;
    bool saved;
    bool inPlace; // the old file's inode is kept
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveFallbackTest : public ::testing::TestWithParam<FolderCase> { };

TEST_P(SaveFallbackTest, SavesAtomicallyOrInPlaceOnlyWhereNeeded)
{
    // The child forked for the save shares this test's folder; it runs
    // nothing but the save.
    GTEST_FLAG_SET(death_test_style, "fast");
    const FolderCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const std::string path = folder + "/layout.pat";
    if (c.fileExists)
        std::ofstream(path) << "old";
    const ino_t inodeBefore = Inode(path);
    // The file belongs to the saving user; the folder to root, open to all or
    // closed to new files.
    if (c.fileExists) {
        ASSERT_EQ(::chmod(path.c_str(), c.fileWritable ? 0666 : 0444), 0);
        if (geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
    }
    ASSERT_EQ(::chmod(folder.c_str(), c.folderWritable ? 0777 : 0555), 0);

    PatternGridData grid;
    grid.At(1, 2) = Cin;
    EXPECT_EXIT(
        {
            DropRootPrivileges();
            std::exit(SavePatternFile(QString::fromStdString(path), grid) ? 1 : 0);
        },
        testing::ExitedWithCode(c.saved ? 0 : 1), "");
    ::chmod(folder.c_str(), 0700);

    if (c.saved) {
        EXPECT_EQ(Contents(path), FormatPatternFile(grid));
        EXPECT_EQ(Inode(path) == inodeBefore, c.inPlace);
    } else {
        EXPECT_EQ(Contents(path), c.fileExists ? "old" : "");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
        c.saved || c.fileExists ? 1 : 0)
        << "no temporary file left behind";
}

INSTANTIATE_TEST_SUITE_P(Folders, SaveFallbackTest,
    ::testing::Values(FolderCase { "WritableFolderReplacesTheFile", true, true, true, true, false },
        FolderCase { "WritableFolderNewFile", true, false, false, true, false },
        FolderCase { "ClosedFolderOverwritesInPlace", false, true, true, true, true },
        FolderCase { "ClosedFolderNoNewFile", false, false, false, false, false },
        FolderCase { "ClosedFolderReadOnlyFile", false, true, false, false, false }),
    [](const auto& test) { return test.param.name; });

// The user's own link leads the save to the file it points at and stays a
// link; a link another user made in a shared folder (sticky, open to all)
// is refused, and what it points at is kept.
TEST(SaveThroughLinkTest, FollowsTheUsersOwnLinkAndRefusesOnePlantedInASharedFolder)
{
    if (const auto why = WhyNoOtherUser()) {
        GTEST_SKIP() << *why;
    }
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = dir.path().toStdString();
    const fs::path target = folder / "layout.pat";
    const fs::path shared = folder / "shared";
    std::ofstream(target) << "old";
    fs::create_symlink(target, folder / "mine.pat");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(
        RunAsOtherUser("ln -s " + target.string() + " " + (shared / "planted.pat").string()));
    PatternGridData grid;
    grid.At(1, 2) = Cin;

    const auto refused
        = SavePatternFile(QString::fromStdString((shared / "planted.pat").string()), grid);
    ASSERT_TRUE(refused) << "saved through a link another user planted";
    EXPECT_EQ(
        refused->toStdString(), "a link made by another user in a shared folder is not followed");
    EXPECT_TRUE(Contents(target.string()) == "old") << "the file the link points at was replaced";

    EXPECT_EQ(SavePatternFile(QString::fromStdString((folder / "mine.pat").string()), grid),
        std::nullopt);
    EXPECT_EQ(Contents(target.string()), FormatPatternFile(grid));
    EXPECT_TRUE(fs::is_symlink(folder / "mine.pat"));
}

} // namespace
