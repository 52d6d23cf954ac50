// The atomic writer through symbolic links and over existing files: a link
// is followed only as the kernel's protected-links rule would follow it, a
// system link (/proc/self/fd/N) is written in place, and a replacement keeps
// only the permission bits 0777 of the user's own file.

#include "other_user.h"
#include "output/atomic_file.h"
#include "scratch_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void Put(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder for one case.
fs::path CaseDir(const std::string& name)
{
    const fs::path dir = ScratchDir("atomic") / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The names in a folder, to see that no temporary file was left.
std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct LinkRuleCase {
    const char* name;
    mode_t folderMode; // of the folder holding the link
    bool folderOfOther; // the folder belongs to the other user
    bool linkOfOther; // the link was made by the other user
    bool followed;
};

void PrintTo(const LinkRuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinkRuleTest : public testing::TestWithParam<LinkRuleCase> { };

// A link in "shared" leads to "target", a file only its owner may read. A
// link that is followed updates the target and stays a link; one that is
// refused leaves both as they were and no temporary file behind.
TEST_P(LinkRuleTest, FollowsALinkAsTheKernelWould)
{
    const LinkRuleCase& c = GetParam();
    if (const auto why = WhyNoOtherUser()) {
        GTEST_SKIP() << *why;
    }
    const fs::path dir = CaseDir(c.name);
    const fs::path shared = dir / "shared";
    const fs::path target = dir / "target";
    const fs::path link = shared / "link.png";
    Put(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    fs::create_directory(shared);
    // The other user makes the link in a folder open to everyone; the
    // folder gets its case's mode afterwards.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    if (c.folderOfOther) {
        ASSERT_EQ(chown(shared.c_str(), OtherUser, OtherUser), 0);
    }
    if (c.linkOfOther) {
        ASSERT_TRUE(RunAsOtherUser("ln -s " + target.string() + " " + link.string()));
    } else {
        fs::create_symlink(target, link);
    }
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);

    const auto error = WriteFileAtomically(link.string(), "new");

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_EQ(Names(shared), std::vector<std::string> { "link.png" });
    if (c.followed) {
        EXPECT_EQ(error, std::nullopt);
        EXPECT_EQ(Contents(target), "new");
    } else {
        EXPECT_EQ(error, "a link made by another user in a shared folder is not followed");
        EXPECT_EQ(Contents(target), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LinkRuleTest,
    testing::Values(LinkRuleCase { "OwnLinkInASharedFolder", 01777, false, false, true },
        LinkRuleCase { "OtherUsersLinkInASharedFolder", 01777, false, true, false },
        LinkRuleCase { "OtherUsersLinkInTheirOwnSharedFolder", 01777, true, true, true },
        LinkRuleCase { "OtherUsersLinkInAFolderWithoutTheStickyBit", 0777, false, true, true },
        LinkRuleCase {
            "OtherUsersLinkInAStickyFolderOthersCannotWrite", 01775, false, true, true }),
    [](const testing::TestParamInfo<LinkRuleCase>& instance) { return instance.param.name; });

// The rule holds at every step: the user's own link that leads to a link
// another user planted in a shared folder is refused too.
TEST(LinkRuleTest, IsCheckedAtEveryLinkOfAChain)
{
    if (const auto why = WhyNoOtherUser()) {
        GTEST_SKIP() << *why;
    }
    const fs::path dir = CaseDir("Chain");
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    Put(dir / "target", "old");
    ASSERT_TRUE(
        RunAsOtherUser("ln -s " + (dir / "target").string() + " " + (shared / "planted").string()));
    fs::create_symlink(shared / "planted", dir / "mine.png");

    EXPECT_EQ(WriteFileAtomically((dir / "mine.png").string(), "new"),
        "a link made by another user in a shared folder is not followed");
    EXPECT_EQ(Contents(dir / "target"), "old");
}

// Links of the user's own, in an ordinary folder.
TEST(OwnLinkTest, AChainIsFollowedToItsEndADanglingLinkCreatesItsTargetALoopIsRefused)
{
    const fs::path dir = CaseDir("OwnLinks");
    fs::create_directory(dir / "results");
    Put(dir / "results" / "out.png", "old");
    fs::create_symlink("results/out.png", dir / "step.png");
    fs::create_symlink("step.png", dir / "out.png");
    fs::create_symlink("results/new.png", dir / "dangling.png");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");

    EXPECT_EQ(WriteFileAtomically((dir / "out.png").string(), "new"), std::nullopt);
    EXPECT_EQ(Contents(dir / "results" / "out.png"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "out.png"));
    EXPECT_TRUE(fs::is_symlink(dir / "step.png"));

    EXPECT_EQ(WriteFileAtomically((dir / "dangling.png").string(), "made"), std::nullopt);
    EXPECT_EQ(Contents(dir / "results" / "new.png"), "made");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.png"));

    EXPECT_EQ(WriteFileAtomically((dir / "loop-a").string(), "x"), std::strerror(ELOOP));
    EXPECT_EQ(Names(dir),
        (std::vector<std::string> {
            "dangling.png", "loop-a", "loop-b", "out.png", "results", "step.png" }));
}

// /proc/self/fd/N names what the descriptor holds, which its text cannot
// lead to (a pipe, a file no longer named): written in place, never replaced.
TEST(SystemLinkTest, IsWrittenInPlace)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_EQ(
        WriteFileAtomically("/proc/self/fd/" + std::to_string(ends[1]), "through"), std::nullopt);
    close(ends[1]);
    char got[16] = {};
    EXPECT_EQ(read(ends[0], got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    close(ends[0]);

    const fs::path gone = CaseDir("SystemLink") / "gone";
    Put(gone, "old");
    const int fd = open(gone.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    fs::remove(gone);
    EXPECT_EQ(WriteFileAtomically("/proc/self/fd/" + std::to_string(fd), "new"), std::nullopt);
    char again[8] = {};
    EXPECT_EQ(pread(fd, again, sizeof again, 0), 3);
    EXPECT_STREQ(again, "new");
    close(fd);
}

struct ModeCase {
    const char* name;
    mode_t before;
    bool ofOther; // the file replaced belongs to the other user
    mode_t after; // under the umask 022
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplacementModeTest : public testing::TestWithParam<ModeCase> { };

TEST_P(ReplacementModeTest, KeepsOnlyThePermissionBitsOfTheUsersOwnFile)
{
    const ModeCase& c = GetParam();
    if (c.ofOther && geteuid() != 0) {
        GTEST_SKIP() << "a file of another user needs root to make";
    }
    const fs::path file = CaseDir(c.name) / "out.png";
    Put(file, "old");
    if (c.ofOther) {
        ASSERT_EQ(chown(file.c_str(), OtherUser, OtherUser), 0);
    }
    ASSERT_EQ(chmod(file.c_str(), c.before), 0);
    const mode_t mask = umask(022);
    const auto error = WriteFileAtomically(file.string(), "new");
    umask(mask);

    ASSERT_EQ(error, std::nullopt);
    struct stat after { };
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.after) << std::oct << (after.st_mode & 07777);
    EXPECT_EQ(after.st_uid, geteuid());
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplacementModeTest,
    testing::Values(ModeCase { "SetuidOfOwnFile", 04755, false, 0755 },
        ModeCase { "SetgidOfOwnFile", 02775, false, 0775 },
        ModeCase { "WorldWritableOwnFile", 0666, false, 0666 },
        ModeCase { "PrivateOwnFile", 0600, false, 0600 },
        ModeCase { "WorldWritableFileOfAnother", 0666, true, 0644 },
        ModeCase { "SetuidFileOfAnother", 04700, true, 0644 }),
    [](const testing::TestParamInfo<ModeCase>& instance) { return instance.param.name; });

} // namespace
