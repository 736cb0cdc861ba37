/*
 * Maps extension-less resource names to files under one process-wide root folder and reads them as
 * text. LoadText goes through Resolve, which looks below the root current at the time of the call.
 * FindRoot replaces the root unconditionally, so an explicit SetRoot has to come after it.
 */
#include "engine/resources/Resources.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

std::filesystem::path& Resources::MutableRoot() {
    static std::filesystem::path root = VALDRIX_SOURCE_ASSETS;
    return root;
}

const std::filesystem::path& Resources::Root() {
    return MutableRoot();
}

void Resources::SetRoot(const std::filesystem::path& root) {
    MutableRoot() = root;
}

void Resources::FindRoot(const std::filesystem::path& exePath) {
    std::error_code ec;
    auto besideBinary = exePath.parent_path() / "assets";
    if (std::filesystem::is_directory(besideBinary, ec)) {
        SetRoot(besideBinary);
        return;
    }
    SetRoot(VALDRIX_SOURCE_ASSETS);
}

std::filesystem::path Resources::Resolve(const std::string& path) {
    return Resolve(path, {".json", ".txt", ".bytes", ""});
}

std::filesystem::path Resources::Resolve(const std::string& path,
                                         std::initializer_list<std::string_view> extensions) {
    // Passing an error code makes a failed check count as no match instead of throwing.
    std::error_code ec;
    for (std::string_view ext : extensions) {
        // The extension is appended, not swapped, so "a.b" is tried as "a.b.json".
        auto candidate = Root() / (path + std::string(ext));
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    auto full = Resolve(path);
    if (full.empty()) {
        return std::nullopt;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        Log().error("Resources: cannot read {}", full.string());
        return std::nullopt;
    }
    // An empty file gives an empty string, which differs from the nullopt of a missing one.
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace engine
