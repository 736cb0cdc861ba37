// File operations (POSIX descriptors for honest error codes, std::filesystem with error_code
// everywhere else), digests through the engine, and the platform path rules.
#include "game/core/FileUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/crypto/Digest.h"
#include "engine/io/AppDirs.h"
#include "engine/resources/Resources.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// Used by Retry and ReadWithRetries. The tries follow one another without a pause, so they only
// help against very brief failures.
constexpr int kAttempts = 3;

// Has to be called straight after the failing call, because close, logging or another library call
// may overwrite errno.
std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Runs `attempt` up to three times; logs the last reason once when all of them failed.
bool Retry(const char* action, const std::string& path,
           const std::function<std::error_code()>& attempt) {
    std::error_code ec;
    for (int i = 0; i < kAttempts; ++i) {
        ec = attempt();
        if (!ec) {
            return true;
        }
    }
    // ec holds the reason of the third try; the reasons of the first two were overwritten without
    // being logged.
    engine::Log().error("{} {} Error! Exception = {}", action, path, ec.message());
    return false;
}

// Retry for a filesystem call that reports through an error_code out-parameter.
template <typename FsCall>
bool RetryFs(const char* action, const std::string& path, FsCall call) {
    return Retry(action, path, [&] {
        // Each try gets a fresh code, so an earlier failure cannot make a later success look
        // failed. The value that call returns is ignored; only ec decides.
        std::error_code ec;
        call(ec);
        return ec;
    });
}

// write may take fewer bytes than it was offered, so the loop goes on from where it stopped: with
// 10 bytes and n = 4, the next call gets data + 4 and 6 bytes. With size 0 it makes no call and
// succeeds.
std::error_code WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal arrived before anything was written. The same bytes are offered again,
            // without using up one of the caller's three tries.
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// Writes from the first byte of the file and creates the file when needed, but not its folder.
// extraFlags decides the fate of old content: O_TRUNC drops it, 0 keeps whatever lies beyond the
// new data.
std::error_code WriteAt(const std::string& path, std::span<const std::uint8_t> data,
                        int extraFlags) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, 0644);
    if (fd < 0) {
        return LastError();
    }
    std::error_code ec = WriteAll(fd, data.data(), data.size());
    // close can report a write error that was held back until then, so its result counts too. It
    // stands first in the condition so that the descriptor is closed in either case, while an
    // earlier error is kept as the real reason.
    if (::close(fd) != 0 && !ec) {
        ec = LastError();
    }
    return ec;
}

// Appends pieces of up to 64 KiB until read returns 0, the end of the file. out is cleared at the
// start because the tries share one buffer, and again on an error so that a partial read is not
// taken for content.
std::error_code ReadAll(const std::string& path, FileUtil::Bytes& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return LastError();
    }
    std::uint8_t buffer[64 * 1024];
    std::error_code ec;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ec = LastError();
            out.clear();
            break;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return ec;
}

// Empty is kept apart from Failed because an empty file still has a digest, while ReadFile accepts
// nothing but Content.
enum class ReadOutcome { Content, Empty, Failed };

// The three-try read. `acceptEmpty` lets digest callers tell an empty file from a failure.
ReadOutcome ReadWithRetries(const std::string& path, FileUtil::Bytes& out, bool acceptEmpty) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::error_code ec = ReadAll(path, out);
        if (!ec) {
            if (!out.empty()) {
                return ReadOutcome::Content;
            }
            if (acceptEmpty) {
                return ReadOutcome::Empty;
            }
            // An empty read uses up a try just as an error does, but gets no log line of its own.
            // A file that stays empty ends in the final message and Failed.
            continue;
        }
        engine::Log().error("Read File {} Error! Exception = {}, TryCount = {}", path, ec.message(),
                            attempt);
    }
    engine::Log().error("Read File {} Fail!, TryCount = {}", path, kAttempts);
    return ReadOutcome::Failed;
}

// Returns a view into s, valid only while the caller's text lives. For two spaces, "ab" and one
// space, first is 2 and last is 3, so substr(2, 2) gives "ab". Blank text has to be caught early,
// since substr throws when it starts at npos.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(first, last - first + 1);
}

// A bare name such as "a.txt" has no parent part, so there is nothing to create and the answer is
// true.
bool EnsureParent(const std::string& filePath) {
    const fs::path parent = fs::path(filePath).parent_path();
    std::error_code ec;
    if (parent.empty() || fs::is_directory(parent, ec)) {
        return true;
    }
    // ec may still hold the reason why is_directory failed. create_directories sets it anew, so
    // the test below sees only the result of the creation.
    fs::create_directories(parent, ec);
    if (ec) {
        engine::Log().error("Create Directory {} Error! Exception = {}", parent.string(),
                            ec.message());
        return false;
    }
    return true;
}

// A filter matches anywhere in the name, not just at its end: ".txt" matches "a.txt.bak" as well.
// An empty filter list matches nothing.
bool NameMatches(const std::string& name, const std::vector<std::string>& filters) {
    for (const auto& filter : filters) {
        if (name.find(filter) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The value is built on first use, so it is ready however early it is asked for. Returning a
// reference lets SetPlatformDirs assign to the same object that GetPlatformDirs reads.
std::optional<FileUtil::PlatformDirs>& DirsOverride() {
    static std::optional<FileUtil::PlatformDirs> dirs;
    return dirs;
}

}  // namespace

// Creates missing parent folders as well. An existing directory is a success and is left as it is.
bool FileUtil::CreateDirectory(const std::string& directory) {
    if (IsDirectoryExist(directory)) {
        return true;
    }
    return RetryFs("Create Directory", directory,
                   [&](std::error_code& ec) { fs::create_directories(directory, ec); });
}

// True means that no directory stands at the path, so a missing one counts as deleted. A path that
// names a file also gives true, and the file stays. An existing directory goes with everything in
// it.
bool FileUtil::DeleteDirectory(const std::string& directory) {
    if (!IsDirectoryExist(directory)) {
        return true;
    }
    return RetryFs("Delete Directory", directory,
                   [&](std::error_code& ec) { fs::remove_all(directory, ec); });
}

// True means that no regular file stands at the path. A missing file counts as deleted, and a
// directory of that name is left alone.
bool FileUtil::DeleteFile(const std::string& filePath) {
    if (!IsFileExist(filePath)) {
        return true;
    }
    return RetryFs("Delete File", filePath, [&](std::error_code& ec) { fs::remove(filePath, ec); });
}

// The answer 0 covers a missing file, an empty one and a failed query alike.
std::int64_t FileUtil::GetFileLength(const std::string& filePath) {
    if (!IsFileExist(filePath)) {
        return 0;
    }
    std::uintmax_t size = 0;
    const bool ok = RetryFs("Get FileLength of", filePath,
                            [&](std::error_code& ec) { size = fs::file_size(filePath, ec); });
    // On an error file_size returns the largest uintmax_t, which would turn into -1 here, so size
    // is used only after a success.
    return ok ? static_cast<std::int64_t>(size) : 0;
}

bool FileUtil::WriteFile(const std::string& filePath, std::span<const std::uint8_t> data,
                         bool createDirectory) {
    if (createDirectory) {
        // The result is not needed: when the folder could not be made, open fails in WriteAt and
        // the tries below report it.
        EnsureParent(filePath);
    }
    if (Retry("Write File", filePath, [&] { return WriteAt(filePath, data, O_TRUNC); })) {
        return true;
    }
    // O_TRUNC may already have emptied the file, or a write may have stopped halfway, so the
    // remains are removed and cannot be read later as complete content.
    DeleteFile(filePath);
    return false;
}

// Views the characters as bytes without copying them. They are written unchanged, with no byte
// order mark and no line end conversion.
bool FileUtil::WriteFile(const std::string& filePath, std::string_view text, bool createDirectory) {
    return WriteFile(filePath,
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                     createDirectory);
}

// offset and length pick a part of data, not a place in the file; the part is written from the
// file's first byte. The folder must already exist, as this overload does not create it.
bool FileUtil::WriteFile(const std::string& filePath, std::span<const std::uint8_t> data,
                         std::size_t offset, std::size_t length) {
    // A bad range is the caller's mistake, not the file's: deleting the file for it, as a failed
    // write does, would destroy good data.
    if (offset > data.size() || length > data.size() - offset) {
        // With 10 bytes, offset 8 and length 3 end up here, because 3 > 10 - 8. Testing offset
        // first keeps that subtraction from wrapping, and comparing this way avoids the sum offset
        // + length, which could overflow.
        engine::Log().error("Write File {} Error! Exception = range {}+{} outside {} bytes",
                            filePath, offset, length, data.size());
        return false;
    }
    // Without O_TRUNC a longer existing file keeps its tail: 4 bytes written over a file of 10
    // leave the last 6 in place.
    if (Retry("Write File", filePath,
              [&] { return WriteAt(filePath, data.subspan(offset, length), 0); })) {
        return true;
    }
    DeleteFile(filePath);
    return false;
}

// None stands for a missing file, an unreadable one and an empty one. An empty file costs all
// three tries before that answer.
std::optional<FileUtil::Bytes> FileUtil::ReadFile(const std::string& filePath) {
    if (!IsFileExist(filePath) && !IsFileExist(std::string(Trim(filePath)))) {
        return std::nullopt;
    }
    Bytes bytes;
    if (ReadWithRetries(filePath, bytes, false) != ReadOutcome::Content) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> FileUtil::ReadFileText(const std::string& filePath) {
    auto bytes = ReadFile(filePath);
    if (!bytes) {
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    // A UTF-8 byte order mark is encoding, not text.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    // ReadFile has already turned empty files away, so this catches a file that holds nothing but
    // the byte order mark.
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

// Makes a single try and replaces an existing destination. Unlike WriteFile, it gives up as soon
// as the parent folder cannot be created, and it does not delete the destination after a failure.
bool FileUtil::CopyFile(const std::string& srcFile, const std::string& dstFile,
                        bool createDirectory) {
    if (createDirectory && !EnsureParent(dstFile)) {
        return false;
    }
    std::error_code ec;
    fs::copy_file(srcFile, dstFile, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        engine::Log().error("Copy File {} to {} Error! Exception = {}", srcFile, dstFile,
                            ec.message());
        return false;
    }
    return true;
}

bool FileUtil::MoveFile(const std::string& srcFile, const std::string& dstFile,
                        bool createDirectory) {
    if (createDirectory && !EnsureParent(dstFile)) {
        return false;
    }
    std::error_code ec;
    // Within one file system, rename moves the file without copying its content and replaces an
    // existing destination file.
    fs::rename(srcFile, dstFile, ec);
    if (ec == std::errc::cross_device_link) {
        // Another file system: copy, and remove the source only once the copy is complete.
        fs::copy_file(srcFile, dstFile, fs::copy_options::overwrite_existing, ec);
        if (!ec) {
            // The outcome of the removal goes into ec as well. If it fails, the method answers
            // false although the destination is complete, and the file then exists in both places.
            fs::remove(srcFile, ec);
        }
    }
    if (ec) {
        engine::Log().error("Move File {} to {} Error! Exception = {}", srcFile, dstFile,
                            ec.message());
        return false;
    }
    return true;
}

// Handles one folder level per call: first its files, then, with copySubDirs, each subfolder
// through a recursive call. The first failure ends the whole copy, and what was copied up to then
// stays in the destination.
bool FileUtil::CopyDirectory(const std::string& sourceDirName, const std::string& destDirName,
                             bool copySubDirs) {
    if (!IsDirectoryExist(sourceDirName)) {
        engine::Log().error("Source directory does not exist or could not be found: {}",
                            sourceDirName);
        return false;
    }
    std::error_code ec;
    if (copySubDirs) {
        // Copying a folder into itself would find its own copy and recurse without end.
        const fs::path src = fs::weakly_canonical(sourceDirName, ec);
        const fs::path dst = fs::weakly_canonical(destDirName, ec);
        auto mismatch = std::mismatch(src.begin(), src.end(), dst.begin(), dst.end());
        // mismatch compares whole path components. When the source runs out first, the destination
        // is the source itself or lies below it: /a/b against /a/b/c is refused, while /a/b
        // against /a/bc differs at the second name and is allowed.
        if (!ec && mismatch.first == src.end()) {
            engine::Log().error(
                "Copy Directory {} Error! Exception = destination {} is inside the source",
                sourceDirName, destDirName);
            return false;
        }
    }
    if (!IsDirectoryExist(destDirName)) {
        fs::create_directories(destDirName, ec);
        if (ec) {
            engine::Log().error("Create Directory {} Error! Exception = {}", destDirName,
                                ec.message());
            return false;
        }
    }
    // The listing is finished before the first copy, so a listing error ends the call with no file
    // copied.
    std::vector<fs::path> files, dirs;
    for (fs::directory_iterator it(sourceDirName, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code keeps a failed type query from ending the loop. Such an entry is
        // skipped, as is anything that is neither a folder nor a regular file.
        std::error_code typeEc;
        if (it->is_directory(typeEc)) {
            dirs.push_back(it->path());
        } else if (it->is_regular_file(typeEc)) {
            files.push_back(it->path());
        }
    }
    if (ec) {
        engine::Log().error("Copy Directory {} Error! Exception = {}", sourceDirName, ec.message());
        return false;
    }
    for (const auto& file : files) {
        const std::string target = CombinePath(destDirName, file.filename().string());
        engine::Log().info("Copy {}----->{}", file.filename().string(), target);
        // The destination folder exists by now, so CopyFile need not create a parent.
        if (!CopyFile(file.string(), target, false)) {
            return false;
        }
    }
    if (copySubDirs) {
        for (const auto& dir : dirs) {
            if (!CopyDirectory(dir.string(), destDirName + "/" + dir.filename().string(), true)) {
                return false;
            }
        }
    }
    return true;
}

// Empties the folder but keeps the folder itself. The entries are collected before anything is
// deleted, so the deletions do not disturb the iteration. The first failure stops the work and
// leaves the remaining entries.
bool FileUtil::ClearDirectory(const std::string& fullPath) {
    std::error_code ec;
    std::vector<fs::path> files, dirs;
    for (fs::directory_iterator it(fullPath, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        (it->is_directory(typeEc) && !it->is_symlink(typeEc) ? dirs : files).push_back(it->path());
    }
    if (ec) {
        engine::Log().error("Clear Directory {} Error! Exception = {}", fullPath, ec.message());
        return false;
    }
    // This list also holds links to folders. remove takes away the link itself and leaves the
    // folder it points to untouched.
    for (const auto& file : files) {
        // Only ec is tested, not the returned bool: an entry that has vanished since the listing
        // gives false without an error and counts as deleted.
        if (fs::remove(file, ec); ec) {
            engine::Log().error("Delete File {} Error! Exception = {}", file.string(),
                                ec.message());
            return false;
        }
    }
    for (const auto& dir : dirs) {
        if (fs::remove_all(dir, ec); ec) {
            engine::Log().error("Delete Directory {} Error! Exception = {}", dir.string(),
                                ec.message());
            return false;
        }
    }
    return true;
}

// Looks at direct entries only. A folder whose name matches folderFilter goes with all its
// contents; other folders are not entered, so matching files inside them stay. Unlike the overload
// without filters, it carries on after a failed deletion and reports it at the end.
bool FileUtil::ClearDirectory(const std::string& fullPath,
                              const std::vector<std::string>& fileExtensionFilter,
                              const std::vector<std::string>& folderFilter) {
    std::error_code ec;
    std::vector<std::string> files, dirs;
    for (fs::directory_iterator it(fullPath, ec), end; !ec && it != end; it.increment(ec)) {
        // Matched on the entry's own name: the folder's path may contain the filter text too.
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        if (it->is_directory(typeEc)) {
            if (NameMatches(name, folderFilter)) {
                dirs.push_back(it->path().string());
            }
        } else if (NameMatches(name, fileExtensionFilter)) {
            files.push_back(it->path().string());
        }
    }
    if (ec) {
        engine::Log().error("Clear Directory {} Error! Exception = {}", fullPath, ec.message());
        return false;
    }
    bool allDeleted = true;
    for (const auto& file : files) {
        // The deletion stands before &&, so it still runs after an earlier failure; the other way
        // round, the first failure would skip the rest.
        allDeleted = DeleteFile(file) && allDeleted;
    }
    for (const auto& dir : dirs) {
        allDeleted = DeleteDirectory(dir) && allDeleted;
    }
    return allDeleted;
}

// An empty file is accepted and gets the digest of zero bytes, so an empty result means that the
// file is missing or could not be read. The whole file is held in memory.
std::string FileUtil::GetFileMd5(const std::string& filePath) {
    if (!IsFileExist(filePath)) {
        return {};
    }
    Bytes bytes;
    if (ReadWithRetries(filePath, bytes, true) == ReadOutcome::Failed) {
        return {};
    }
    return GetMd5(bytes);
}

// Gives the same digest as GetFileMd5 for the same content but holds only 64 KiB at a time, which
// suits large files. It makes one pass: apart from an interrupted read, an error is not tried
// again and the result is empty.
std::string FileUtil::GetFileMd5ByFileStream(const std::string& filePath) {
    if (!IsFileExist(filePath)) {
        return {};
    }
    auto fail = [&](const std::error_code& ec) {
        engine::Log().error("GetFileMd5 Exception: {}: {}", filePath, ec.message());
        return std::string();
    };
    const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(LastError());
    }
    engine::Md5 md5;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Taken before close, which may change errno.
            const std::error_code ec = LastError();
            ::close(fd);
            return fail(ec);
        }
        md5.Update(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return md5.FinalHex();
}

std::string FileUtil::GetMd5(std::span<const std::uint8_t> data) {
    return engine::Md5::HexOf(data);
}

std::string FileUtil::GetMd5(std::string_view str) {
    return engine::Md5::HexOf(str);
}

// The overload with an error code turns a missing or unreachable path into false instead of an
// exception. Links are followed, and a directory gives false.
bool FileUtil::IsFileExist(const std::string& filePath) {
    std::error_code ec;
    return !filePath.empty() && fs::is_regular_file(filePath, ec);
}

bool FileUtil::IsDirectoryExist(const std::string& directory) {
    std::error_code ec;
    return !directory.empty() && fs::is_directory(directory, ec);
}

// Puts a slash between the parts when path1 has none at its end, and drops one leading slash of
// path2: "a/" with "/b" gives "a/b". With an empty path1, "/b" becomes "b"; with an empty path2,
// "a" becomes "a/".
std::string FileUtil::CombinePath(std::string_view path1, std::string_view path2) {
    std::string out(path1);
    if (!out.empty() && !out.ends_with('/')) {
        out += '/';
    }
    if (path2.starts_with('/')) {
        path2.remove_prefix(1);
    }
    out += path2;
    return out;
}

std::string FileUtil::CombinePaths(const std::vector<std::string>& values) {
    if (values.empty()) {
        return {};
    }
    if (values.size() == 1) {
        // A single value is joined with an empty part and so ends in a slash: {"a"} gives "a/",
        // whereas {"a", "b"} gives "a/b".
        return CombinePath(values[0], "");
    }
    std::string out = values[0];
    for (std::size_t i = 1; i < values.size(); ++i) {
        out = CombinePath(out, values[i]);
    }
    return out;
}

// "a/b.txt" gives "b.txt" and "a/b/" gives an empty string. When the only slash is the leading
// one, as in "/a", the text comes back whole.
std::string FileUtil::GetFullName(std::string_view fullPath) {
    const auto slash = fullPath.rfind('/');
    if (slash == std::string_view::npos || slash == 0) {
        return std::string(fullPath);
    }
    return std::string(fullPath.substr(slash + 1));
}

// "a/b/c" gives "b/c". Text without a slash, or with one at the very start, comes back unchanged.
std::string FileUtil::EraseFirstDirectory(std::string_view fullPath) {
    const auto slash = fullPath.find('/');
    if (slash == std::string_view::npos || slash == 0) {
        return std::string(fullPath);
    }
    return std::string(fullPath.substr(slash + 1));
}

// Expects a bare file name, because the last dot of the whole text counts. "a.tar.gz" gives
// "a.tar", and ".cfg" stays whole because its only dot comes first.
std::string FileUtil::EraseExtension(std::string_view fullName) {
    const auto point = fullName.rfind('.');
    if (point == std::string_view::npos || point == 0) {
        return std::string(fullName);
    }
    return std::string(fullName.substr(0, point));
}

// None is kept for an empty name. A name without a usable extension, such as "a", "a." or ".cfg",
// gives an empty string, and "a.txt" gives ".txt" with its dot.
std::optional<std::string> FileUtil::GetExtension(std::string_view fullName) {
    if (fullName.empty()) {
        return std::nullopt;
    }
    const auto point = fullName.rfind('.');
    if (point == std::string_view::npos || point == 0 || point + 1 == fullName.size()) {
        return std::string();
    }
    return std::string(fullName.substr(point));
}

std::optional<std::string> FileUtil::GetExtensionWithoutPoint(std::string_view fullName) {
    auto extension = GetExtension(fullName);
    // None and the empty string pass through unchanged, so callers can still tell the two cases
    // apart; ".txt" becomes "txt".
    if (extension && !extension->empty()) {
        extension->erase(0, 1);
    }
    return extension;
}

// Works on the text alone, without touching the disk: "a/b.txt" gives "a", and a bare "b.txt"
// gives an empty string.
std::string FileUtil::GetFullDirectory(std::string_view fullPath) {
    return fs::path(fullPath).parent_path().generic_string();
}

// Backslashes become slashes first, so both spellings match and the result uses slashes. A full
// path no longer than the parent, such as the parent itself, gives none.
std::optional<std::string> FileUtil::GetRelativePath(std::string_view fullPath,
                                                     std::string_view parentDir) {
    if (fullPath.empty() || parentDir.empty()) {
        return std::nullopt;
    }
    std::string full(fullPath), parent(parentDir);
    std::replace(full.begin(), full.end(), '\\', '/');
    std::replace(parent.begin(), parent.end(), '\\', '/');
    if (full.size() <= parent.size()) {
        return std::nullopt;
    }
    // The parent may stand anywhere, and its first occurrence counts: "/x/Assets/a.png" with
    // "Assets" is found at 3, rest becomes 9, the slash there moves it to 10, and "a.png" remains.
    const auto at = full.find(parent);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::size_t rest = at + parent.size();
    // Only a separator is skipped: "a/bc" under "a/b" keeps the "c", and a parent that already
    // ends in "/" must not lose the first character of the name.
    if (rest < full.size() && full[rest] == '/') {
        ++rest;
    }
    return full.substr(rest);
}

FileUtil::PlatformDirs FileUtil::GetPlatformDirs() {
    // An override replaces all the folders together; none of them is mixed with the computed ones.
    if (DirsOverride()) {
        return *DirsOverride();
    }
    const fs::path assets = engine::Resources::Root();
    // Filled by position, so the order here has to match the members of PlatformDirs: the parent
    // of the resource root, the root itself, the data folder and the cache folder.
    return {assets.parent_path().generic_string(), assets.generic_string(),
            engine::AppDirs::DataDir().generic_string(),
            engine::AppDirs::CacheDir().generic_string()};
}

// Passing none drops the override, and GetPlatformDirs goes back to the computed folders.
void FileUtil::SetPlatformDirs(std::optional<PlatformDirs> dirs) {
    DirsOverride() = std::move(dirs);
}

namespace {

// The platforms whose read-only data folder is a plain folder on disk.
bool HasPlainStreamingFolder(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::LinuxPlayer:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string FileUtil::GetStreamingAssetsPath(std::string_view fileName) {
    const auto dirs = GetPlatformDirs();
    if (HasPlainStreamingFolder(GetRuntimePlatform())) {
        return CombinePath(dirs.StreamingAssetsPath, fileName);
    }
    // Inside the Android package.
    return CombinePaths({dirs.DataPath, "!/assets/", std::string(fileName)});
}

std::string FileUtil::GetStreamingAssetsPathWithHeader(std::string_view fileName) {
    const auto dirs = GetPlatformDirs();
    const RuntimePlatform platform = GetRuntimePlatform();
    if (HasPlainStreamingFolder(platform)) {
        return GetLocalPathHeader() + CombinePath(dirs.StreamingAssetsPath, fileName);
    }
    if (platform == RuntimePlatform::Android) {
        return CombinePaths({dirs.StreamingAssetsPath, std::string(fileName)});
    }
    return {};
}

std::string FileUtil::GetLocalPathHeader() {
    switch (GetRuntimePlatform()) {
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::OSXEditor:
            return "file:///";
        // Absolute paths there already begin with "/".
        case RuntimePlatform::Android:
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::LinuxPlayer:
            return "file://";
        default:
            return "file:///";
    }
}

// Only builds the text: the folder is not created here, and any ".." parts stay in the result
// unresolved.
std::string FileUtil::GetDumpPath() {
    const auto dirs = GetPlatformDirs();
    switch (GetRuntimePlatform()) {
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::OSXEditor:
            return dirs.DataPath + "/../Cache/";
        case RuntimePlatform::Android:
        case RuntimePlatform::IPhonePlayer:
            return dirs.PersistentDataPath;
        case RuntimePlatform::WindowsPlayer:
            return dirs.StreamingAssetsPath + "/../../Cache/";
        case RuntimePlatform::OSXPlayer:
        case RuntimePlatform::LinuxPlayer:  // a dump is a cache: it belongs in the cache folder
            return dirs.TemporaryCachePath;
        default:
            return dirs.PersistentDataPath;
    }
}

std::string FileUtil::GetDumpPath(std::string_view fileName) {
    // Some dump folders end in a slash and others do not; CombinePath copes with both.
    return CombinePath(GetDumpPath(), fileName);
}

}  // namespace game
