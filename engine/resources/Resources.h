// Resource loading by path under the assets root ("Cfgs/ActorAttrCfg" ->
// assets/Cfgs/ActorAttrCfg.json). Paths are given without extension, as authored content names
// them.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources {
public:
    // Root folder of authored content. Found next to the binary, then in the source tree;
    // `SetRoot` (from --assets DIR) overrides both.
    static const std::filesystem::path& Root();
    static void SetRoot(const std::filesystem::path& root);
    // Picks the first existing candidate: <exeDir>/assets, the source tree's assets.
    static void FindRoot(const std::filesystem::path& exePath);

    // Full path of the first existing file for `path` with one of the known text
    // extensions (.json, .txt, .bytes, none). Empty when none exists.
    static std::filesystem::path Resolve(const std::string& path);
    // The same for resources of other kinds (sounds: {".wav", ".ogg"}), tried in order.
    static std::filesystem::path Resolve(const std::string& path,
                                         std::initializer_list<std::string_view> extensions);

    // Text content of a resource, or none when it is missing or unreadable (logged).
    static std::optional<std::string> LoadText(const std::string& path);

private:
    static std::filesystem::path& MutableRoot();
};

}  // namespace engine
