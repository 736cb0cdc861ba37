// File utilities on a real temporary folder: path rules, retries and their log lines, digests
// of empty and unreadable files, filtered clearing, partial writes and directory copies.
#include "game/core/FileUtil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using game::FileUtil;

TEST(FileUtilPaths, CombineAndSplitNames) {
    EXPECT_EQ(FileUtil::CombinePath("a", "/b"), "a/b");
    EXPECT_EQ(FileUtil::CombinePath("a/", "b"), "a/b");
    EXPECT_EQ(FileUtil::CombinePath("", "b"), "b");
    EXPECT_EQ(FileUtil::CombinePath("a", "//b"), "a//b");  // only one leading "/" is dropped
    EXPECT_EQ(FileUtil::CombinePaths({}), "");
    // A lone part comes back with a trailing "/", whereas the last of several parts gets none, so
    // a caller must not expect a single name to return unchanged.
    EXPECT_EQ(FileUtil::CombinePaths({"a"}), "a/");
    EXPECT_EQ(FileUtil::CombinePaths({"a", "/b/", "c"}), "a/b/c");

    struct Case {
        const char* Path;
        const char* FullName;
        const char* EraseFirst;
        const char* EraseExt;
    };
    // A "/" at index 0 does not count as a separator, so "/root.txt" stays whole in both name
    // columns. Likewise a dot at index 0 starts no extension, so ".hidden" is kept. For "dir/"
    // nothing follows the separator, and both names are empty.
    const Case cases[] = {
        {"dir/sub/file.txt", "file.txt", "sub/file.txt", "dir/sub/file"},
        {"/root.txt", "/root.txt", "/root.txt", "/root"},
        {"plain", "plain", "plain", "plain"},
        {".hidden", ".hidden", ".hidden", ".hidden"},
        {"dir/", "", "", "dir/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(FileUtil::GetFullName(c.Path), c.FullName);
        EXPECT_EQ(FileUtil::EraseFirstDirectory(c.Path), c.EraseFirst);
        EXPECT_EQ(FileUtil::EraseExtension(c.Path), c.EraseExt);
    }
    EXPECT_EQ(FileUtil::GetFullDirectory("a/b/c.txt"), "a/b");
    EXPECT_EQ(FileUtil::GetFullDirectory("c.txt"), "");
}

TEST(FileUtilPaths, Extensions) {
    // Two kinds of nothing are kept apart: a name without an extension gives "", while an empty
    // name gives nullopt. A final dot, as in "ends.", and a leading dot, as in ".first", both
    // count as no extension.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"file.txt", ".txt"}, {"a.b.png", ".png"}, {"ends.", ""},
        {".first", ""},       {"none", ""},        {"", std::nullopt},
    };
    for (const auto& [name, ext] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileUtil::GetExtension(name), ext);
    }
    EXPECT_EQ(FileUtil::GetExtensionWithoutPoint("a.b.png"), "png");
    EXPECT_EQ(FileUtil::GetExtensionWithoutPoint("ends."), "");
    EXPECT_EQ(FileUtil::GetExtensionWithoutPoint(""), std::nullopt);
}

TEST(FileUtilPaths, RelativePathSkipsOnlyASeparatorAndNeverReadsPastTheEnd) {
    // The parent is searched for with backslashes and slashes treated alike, and the rest of the
    // path is returned. In "root/dirx" the match covers 8 characters and the next one is "x", not
    // a separator, so it is kept. An empty parent gives nullopt, not the whole path.
    const std::tuple<const char*, const char*, std::optional<std::string>> cases[] = {
        {"root/dir/file.txt", "root/dir", "file.txt"},
        {"root\\dir\\file.txt", "root/dir", "file.txt"},
        {"root/dir/", "root/dir", ""},           // the separator is the last character
        {"root/dirx", "root/dir", "x"},          // no separator: nothing of the name is lost
        {"root/dir/file", "root/dir/", "file"},  // parent already ends in "/"
        {"x/root/dir/f", "root/dir", "f"},       // first occurrence anywhere
        {"root/dir", "root/dir", std::nullopt},  // not longer
        {"other/file", "root", std::nullopt},
        {"", "root", std::nullopt},
        {"root/x", "", std::nullopt},
    };
    for (const auto& [full, parent, expected] : cases) {
        SCOPED_TRACE(std::string(full) + " under " + parent);
        EXPECT_EQ(FileUtil::GetRelativePath(full, parent), expected);
    }
}

TEST(FileUtilPaths, PlatformFoldersFollowThePlatformRules) {
    // Fixed folders stand in for the real ones so that the table can hold literal results. These
    // folders and the platform are static state that outlives the test, which is why both are set
    // back at the end.
    FileUtil::SetPlatformDirs(
        FileUtil::PlatformDirs{"/app/Data", "/app/Data/Streaming", "/home/p", "/tmp/c"});
    using game::RuntimePlatform;
    struct Case {
        RuntimePlatform Platform;
        const char* Streaming;
        const char* WithHeader;
        const char* Dump;
    };
    const Case cases[] = {
        {RuntimePlatform::LinuxPlayer, "/app/Data/Streaming/f.json",
         "file:///app/Data/Streaming/f.json", "/tmp/c/f.json"},
        {RuntimePlatform::Android, "/app/Data/!/assets/f.json", "/app/Data/Streaming/f.json",
         "/home/p/f.json"},
        {RuntimePlatform::IPhonePlayer, "/app/Data/Streaming/f.json",
         "file:///app/Data/Streaming/f.json", "/home/p/f.json"},
        {RuntimePlatform::WindowsEditor, "/app/Data/Streaming/f.json",
         "file:////app/Data/Streaming/f.json", "/app/Data/../Cache/f.json"},
        {RuntimePlatform::WindowsPlayer, "/app/Data/Streaming/f.json",
         "file:////app/Data/Streaming/f.json", "/app/Data/Streaming/../../Cache/f.json"},
        {RuntimePlatform::OSXPlayer, "/app/Data/!/assets/f.json", "", "/tmp/c/f.json"},
        {RuntimePlatform::Other, "/app/Data/!/assets/f.json", "", "/home/p/f.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Platform));
        game::SetRuntimePlatform(c.Platform);
        EXPECT_EQ(FileUtil::GetStreamingAssetsPath("f.json"), c.Streaming);
        EXPECT_EQ(FileUtil::GetStreamingAssetsPathWithHeader("f.json"), c.WithHeader);
        EXPECT_EQ(FileUtil::GetDumpPath("f.json"), c.Dump);
    }
    game::SetRuntimePlatform(RuntimePlatform::LinuxPlayer);
    FileUtil::SetPlatformDirs(std::nullopt);
}

class FileUtilTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the six X characters, so it needs a writable
        // buffer, and pattern holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "valdrix_files_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }
    void TearDown() override {
        // An immutable file cannot be deleted, so the attribute has to come off before remove_all
        // or the folder would stay behind. Switching it off adds nothing to _immutable, so the
        // vector does not change under this loop.
        for (const auto& p : _immutable) {
            SetImmutable(p, false);
        }
        // With an error_code, remove_all reports failure through it and does not throw out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    std::string P(const std::string& rel) const { return (_dir / rel).string(); }
    void Put(const std::string& rel, const std::string& content) {
        fs::create_directories((_dir / rel).parent_path());
        std::ofstream(_dir / rel, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as "", the same as an empty one, so compare the result
    // with non-empty text when the file must exist.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::set<std::string> Names(const std::string& rel) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(_dir / rel)) {
            names.insert(e.path().filename().string());
        }
        return names;
    }
    // An undeletable file even for root: the immutable attribute. False where the file system
    // does not support it.
    bool SetImmutable(const fs::path& p, bool on) {
        // Read-only access is enough for the attribute calls, and it is needed to undo them: an
        // immutable file cannot be opened for writing.
        const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Only the immutable bit changes; the other attributes are written back as they were read.
        // If reading them failed, the && below skips the write, so a made-up set of flags is not
        // stored.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        if (ok && on) {
            _immutable.push_back(p);
        }
        return ok;
    }

    fs::path _dir;
    // Files whose attribute was set with success; TearDown must release them before it can delete
    // _dir.
    std::vector<fs::path> _immutable;
};

TEST_F(FileUtilTest, DigestsOfFilesIncludingEmptyMissingAndUnreadable) {
    Put("abc.txt", "abc");
    Put("empty.bin", "");
    // Both functions must agree: upper-case hex digits, the MD5 of zero bytes for an empty file,
    // and an empty string for a missing one. A caller can therefore tell an empty file from an
    // absent one.
    for (auto digest : {&FileUtil::GetFileMd5, &FileUtil::GetFileMd5ByFileStream}) {
        EXPECT_EQ(digest(P("abc.txt")), "900150983CD24FB0D6963F7D28E17F72");
        EXPECT_EQ(digest(P("empty.bin")), "D41D8CD98F00B204E9800998ECF8427E");
        EXPECT_EQ(digest(P("missing")), "");
    }
    // /proc/self/mem is a regular file whose first page cannot be read: a real read failure.
    engine::LogCapture capture;
    EXPECT_EQ(FileUtil::GetFileMd5("/proc/self/mem"), "");
    EXPECT_TRUE(capture.Contains("Read File /proc/self/mem Error! Exception = "));
    EXPECT_EQ(FileUtil::GetFileMd5ByFileStream("/proc/self/mem"), "");
    EXPECT_TRUE(capture.Contains("GetFileMd5 Exception"));
    EXPECT_EQ(FileUtil::GetMd5(std::string_view("abc")), "900150983CD24FB0D6963F7D28E17F72");
    // Text is digested as its UTF-8 bytes: this character is the three bytes E6 8E 98, so both
    // overloads must give the same digest.
    EXPECT_EQ(FileUtil::GetMd5("掘"),
              FileUtil::GetMd5(std::span<const std::uint8_t>(
                  reinterpret_cast<const std::uint8_t*>("\xE6\x8E\x98"), 3)));
}

TEST_F(FileUtilTest, ReadFileAnswersNoneForMissingAndEmptyFiles) {
    // The content is a 3-byte UTF-8 byte order mark and 5 letters. ReadFileText drops the mark and
    // gives "hello", while ReadFile keeps all 8 bytes.
    Put("a.txt", "\xEF\xBB\xBFhello");
    Put("empty.txt", "");
    EXPECT_EQ(FileUtil::ReadFileText(P("a.txt")), "hello");
    EXPECT_EQ(FileUtil::ReadFile(P("a.txt"))->size(), 8u);
    EXPECT_EQ(FileUtil::ReadFile(P("missing")), std::nullopt);
    engine::LogCapture capture;
    // An empty file is answered like a missing one, so the result alone does not tell the two
    // apart.
    EXPECT_EQ(FileUtil::ReadFile(P("empty.txt")), std::nullopt);
    EXPECT_EQ(capture.Count("Read File " + P("empty.txt") + " Fail!, TryCount = 3"), 1);
    capture.Clear();
    EXPECT_EQ(FileUtil::ReadFile("/proc/self/mem"), std::nullopt);
    EXPECT_EQ(capture.Lines().size(), 4u);  // three failed tries, then the final line
    EXPECT_TRUE(capture.Contains(", TryCount = 2"));
}

TEST_F(FileUtilTest, MissingThingsDeleteAsSuccessAndExistingOnesGo) {
    EXPECT_TRUE(FileUtil::DeleteFile(P("nope")));
    EXPECT_TRUE(FileUtil::DeleteDirectory(P("nope")));
    // A missing file reports length 0 and no error, so a length of 0 does not prove that the file
    // exists.
    EXPECT_EQ(FileUtil::GetFileLength(P("nope")), 0);
    ASSERT_TRUE(FileUtil::CreateDirectory(P("a/b/c")));
    EXPECT_TRUE(FileUtil::IsDirectoryExist(P("a/b/c")));
    Put("a/b/c/f", "12345");
    EXPECT_EQ(FileUtil::GetFileLength(P("a/b/c/f")), 5);
    EXPECT_TRUE(FileUtil::DeleteDirectory(P("a")));
    EXPECT_FALSE(FileUtil::IsDirectoryExist(P("a")));
}

TEST_F(FileUtilTest, FailedRetriesLogOnceWithTheActionAndPath) {
    // A plain file sits where a parent folder would be needed, so creating anything below it fails
    // for root too, which a permission bit would not ensure.
    Put("blocker", "a file where a folder is wanted");
    engine::LogCapture capture;
    EXPECT_FALSE(FileUtil::CreateDirectory(P("blocker/sub")));
    ASSERT_EQ(capture.Lines().size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // system's own error text after the prefix is left open.
    EXPECT_EQ(capture.Lines()[0].Text.rfind(
                  "Create Directory " + P("blocker/sub") + " Error! Exception = ", 0),
              0u);

    capture.Clear();
    EXPECT_FALSE(FileUtil::WriteFile(P("blocker/x.bin"), std::string_view("data"), false));
    EXPECT_EQ(capture.Lines()[0].Text.rfind(
                  "Write File " + P("blocker/x.bin") + " Error! Exception = ", 0),
              0u);
    EXPECT_EQ(Read(P("blocker")), "a file where a folder is wanted");
}

TEST_F(FileUtilTest, WritesReplaceOrOverlayAndABadRangeTouchesNothing) {
    ASSERT_TRUE(
        FileUtil::WriteFile(P("new/dir/f.txt"), std::string_view("long old content"), true));
    // Writing text replaces the whole file: 5 characters remain of what were 16. The ranged
    // overload below behaves differently.
    ASSERT_TRUE(FileUtil::WriteFile(P("new/dir/f.txt"), std::string_view("short"), false));
    EXPECT_EQ(Read(P("new/dir/f.txt")), "short");

    const std::string data = "0123456789";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    // The numbers are start and count: 3 bytes from index 2 are "234". They go over the first 3
    // characters of "short", and the file is not cut, which leaves "rt" behind them.
    ASSERT_TRUE(FileUtil::WriteFile(P("new/dir/f.txt"), bytes, 2, 3));
    EXPECT_EQ(Read(P("new/dir/f.txt")), "234rt");  // the tail of the older, longer content stays
    // A range may end exactly at the end of the data: 8 + 2 = 10.
    ASSERT_TRUE(FileUtil::WriteFile(P("fresh.bin"), bytes, 8, 2));
    EXPECT_EQ(Read(P("fresh.bin")), "89");
    engine::LogCapture capture;
    // Here 8 + 3 = 11 goes past the 10 bytes. In the next call the start, 11, is itself outside,
    // which is refused even for a count of 0.
    EXPECT_FALSE(FileUtil::WriteFile(P("fresh.bin"), bytes, 8, 3));
    EXPECT_FALSE(FileUtil::WriteFile(P("fresh.bin"), bytes, 11, 0));
    EXPECT_EQ(Read(P("fresh.bin")), "89");  // a wrong range is not a reason to delete the file
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(FileUtilTest, FilteredClearMatchesOwnNamesOnly) {
    // The folder's own name contains the filter text; only its matching entries may go.
    Put("x.log.d/a.txt", "");
    Put("x.log.d/b.log", "");
    Put("x.log.d/c.log.old", "");  // contains the text before its real extension: matches
    Put("x.log.d/cache/inner.txt", "");
    Put("x.log.d/keep/inner.log", "");
    // The first list filters files and the second folders, both by text contained in the entry's
    // own name. So b.log and c.log.old go, and cache goes with its content. The folder keep is not
    // entered, which is why its inner.log survives.
    EXPECT_TRUE(FileUtil::ClearDirectory(P("x.log.d"), {".log"}, {"cache"}));
    EXPECT_EQ(Names("x.log.d"), (std::set<std::string>{"a.txt", "keep"}));
    EXPECT_EQ(Names("x.log.d/keep"), (std::set<std::string>{"inner.log"}));
    EXPECT_TRUE(FileUtil::ClearDirectory(P("x.log.d"), {}, {}));  // no filters: nothing goes
    EXPECT_EQ(Names("x.log.d").size(), 2u);
    // A missing folder is a failure when clearing, although DeleteDirectory counts it as success.
    EXPECT_FALSE(FileUtil::ClearDirectory(P("missing"), {".log"}, {}));
}

TEST_F(FileUtilTest, FilteredClearTriesEveryMatchAndReportsAFailure) {
    Put("d/1.tmp", "");
    Put("d/2.tmp", "");
    Put("d/3.tmp", "");
    // Setting the attribute depends on the file system and on privileges, so the test is skipped
    // where it cannot be set up.
    if (!SetImmutable(_dir / "d/2.tmp", true)) {
        GTEST_SKIP() << "file system cannot make a file undeletable";
    }
    engine::LogCapture capture;
    EXPECT_FALSE(FileUtil::ClearDirectory(P("d"), {".tmp"}, {}));
    // Folder order is unspecified, so the final set is checked: 1.tmp and 3.tmp must be gone
    // whether they were listed before or after the file that fails.
    EXPECT_EQ(Names("d"), (std::set<std::string>{"2.tmp"}));
    EXPECT_TRUE(capture.Contains("Delete File " + P("d/2.tmp") + " Error! Exception = "));
}

TEST_F(FileUtilTest, PlainClearEmptiesTheFolderButKeepsIt) {
    Put("d/f1", "");
    Put("d/sub/f2", "");
    EXPECT_TRUE(FileUtil::ClearDirectory(P("d")));
    EXPECT_TRUE(FileUtil::IsDirectoryExist(P("d")));
    EXPECT_TRUE(Names("d").empty());
    EXPECT_FALSE(FileUtil::ClearDirectory(P("missing")));
}

TEST_F(FileUtilTest, CopyAndMoveFilesAndDirectories) {
    Put("src/a.txt", "A");
    Put("src/sub/b.txt", "B");
    // This older file in the target shows that the copy overwrites: it must read "A" afterwards.
    Put("dst/a.txt", "old");
    engine::LogCapture capture;
    ASSERT_TRUE(FileUtil::CopyDirectory(P("src"), P("dst"), true));
    EXPECT_EQ(Read(P("dst/a.txt")), "A");
    EXPECT_EQ(Read(P("dst/sub/b.txt")), "B");
    EXPECT_EQ(capture.Count("Copy a.txt----->" + P("dst") + "/a.txt"), 1);
    // With false as the last argument only the files directly in src are copied, and no empty
    // "sub" is left in the target either.
    ASSERT_TRUE(FileUtil::CopyDirectory(P("src"), P("flat"), false));
    EXPECT_EQ(Names("flat"), (std::set<std::string>{"a.txt"}));

    capture.Clear();
    EXPECT_FALSE(FileUtil::CopyDirectory(P("nope"), P("x"), true));
    EXPECT_EQ(capture.Count("Source directory does not exist or could not be found: " + P("nope")),
              1);
    // The target lies inside the source. The refusal has to come before the target folder is made,
    // which the next check confirms.
    EXPECT_FALSE(FileUtil::CopyDirectory(P("src"), P("src/sub/again"), true));  // would never end
    EXPECT_FALSE(FileUtil::IsDirectoryExist(P("src/sub/again")));

    // The folders c/d do not exist yet; the copy has to create them.
    ASSERT_TRUE(FileUtil::CopyFile(P("src/a.txt"), P("c/d/a2.txt"), true));
    EXPECT_EQ(Read(P("c/d/a2.txt")), "A");
    // The target dst/a.txt is already there, and the move still counts as a success and removes
    // its source.
    ASSERT_TRUE(FileUtil::MoveFile(P("c/d/a2.txt"), P("dst/a.txt"), false));
    EXPECT_FALSE(FileUtil::IsFileExist(P("c/d/a2.txt")));
    EXPECT_FALSE(FileUtil::CopyFile(P("nope.txt"), P("x.txt"), true));
    EXPECT_FALSE(FileUtil::MoveFile(P("nope.txt"), P("x.txt"), true));
}

}  // namespace
