// File and path toolbox: file and directory operations that retry and log instead of failing,
// MD5 digests of files, bytes and texts, and the platform folders for data and caches.
// Paths use "/" as separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/RuntimePlatform.h"

namespace game {

class FileUtil {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Retrying operations: up to 3 attempts, then one error line
    // "<action> <path> Error! Exception = <reason>" and the failure result.
    static bool CreateDirectory(const std::string& directory);
    static bool DeleteDirectory(const std::string& directory);
    static bool DeleteFile(const std::string& filePath);
    static std::int64_t GetFileLength(const std::string& filePath);
    // Replaces the file with `data`. After three failures the file is deleted (a half-written
    // file must not pass for a good one) and the answer is false.
    static bool WriteFile(const std::string& filePath, std::span<const std::uint8_t> data,
                          bool createDirectory);
    static bool WriteFile(const std::string& filePath, std::string_view text, bool createDirectory);
    // Writes data[offset, offset + length) at the start of the file, creating it when missing
    // and leaving any longer old content after the written bytes. A range outside `data` is
    // refused (false, logged) without touching the file.
    static bool WriteFile(const std::string& filePath, std::span<const std::uint8_t> data,
                          std::size_t offset, std::size_t length);

    // None when the file is missing, when three reads fail, or when it is empty (three tries,
    // then "Read File <path> Fail!, TryCount = 3").
    static std::optional<Bytes> ReadFile(const std::string& filePath);
    static std::optional<std::string> ReadFileText(const std::string& filePath);

    // Not retried; false with an error line when they fail.
    static bool CopyFile(const std::string& srcFile, const std::string& dstFile,
                         bool createDirectory);
    static bool MoveFile(const std::string& srcFile, const std::string& dstFile,
                         bool createDirectory);
    static bool CopyDirectory(const std::string& sourceDirName, const std::string& destDirName,
                              bool copySubDirs);

    // Deletes every file directly in `fullPath`, then every subdirectory; false at the first
    // failure. The directory itself stays.
    static bool ClearDirectory(const std::string& fullPath);
    // Deletes the files directly in `fullPath` whose own name contains any of
    // `fileExtensionFilter`, and the subdirectories whose own name contains any of
    // `folderFilter` (an empty list filters nothing). Every match is tried; false when the
    // listing or any deletion failed.
    static bool ClearDirectory(const std::string& fullPath,
                               const std::vector<std::string>& fileExtensionFilter,
                               const std::vector<std::string>& folderFilter);

    // MD5 as 32 upper-case hexadecimal digits. A missing file or a read failure gives "";
    // an existing empty file gives the digest of no bytes.
    static std::string GetFileMd5(const std::string& filePath);
    static std::string GetFileMd5ByFileStream(const std::string& filePath);
    static std::string GetMd5(std::span<const std::uint8_t> data);
    static std::string GetMd5(std::string_view str);

    static bool IsFileExist(const std::string& filePath);
    static bool IsDirectoryExist(const std::string& directory);

    static std::string CombinePath(std::string_view path1, std::string_view path2);
    static std::string CombinePaths(const std::vector<std::string>& values);
    static std::string GetFullName(std::string_view fullPath);
    static std::string EraseFirstDirectory(std::string_view fullPath);
    static std::string EraseExtension(std::string_view fullName);
    // None for an empty name; "" when there is no extension (no point, or only a first or
    // last one).
    static std::optional<std::string> GetExtension(std::string_view fullName);
    static std::optional<std::string> GetExtensionWithoutPoint(std::string_view fullName);
    static std::string GetFullDirectory(std::string_view fullPath);
    // The part of `fullPath` after the first occurrence of `parentDir` and one "/" if one
    // follows; none when either is empty, `fullPath` is not longer, or `parentDir` is absent.
    static std::optional<std::string> GetRelativePath(std::string_view fullPath,
                                                      std::string_view parentDir);

    // The platform's folders. By default: the assets root as the read-only data folder, its
    // parent as the application data folder, the user data and cache folders of AppDirs.
    struct PlatformDirs {
        std::string DataPath;
        std::string StreamingAssetsPath;
        std::string PersistentDataPath;
        std::string TemporaryCachePath;
    };
    static PlatformDirs GetPlatformDirs();
    // Fixed folders instead of the defaults (tests); none brings the defaults back.
    static void SetPlatformDirs(std::optional<PlatformDirs> dirs);

    static std::string GetStreamingAssetsPath(std::string_view fileName);
    static std::string GetStreamingAssetsPathWithHeader(std::string_view fileName);
    static std::string GetLocalPathHeader();
    static std::string GetDumpPath();
    static std::string GetDumpPath(std::string_view fileName);
};

}  // namespace game
