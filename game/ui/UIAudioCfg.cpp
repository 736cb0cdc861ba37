// Button sound records: lookup by name and loading from the shared button configuration.
#include "game/ui/UIAudioCfg.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace game {

namespace {

// Maps a button's sound name to a sound resource, using records read from one section of a JSON
// configuration. The Load that takes a resource name reads and parses the text, then hands the
// result to the other Load, which checks it and fills the list. GetAudio searches that list in
// order, comparing names without regard to ASCII case. Both loads replace the earlier records even
// when they fail.
char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Also guards the loop, which indexes both views by the length of the first.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool UIAudioCfg::GetAudio(const std::string& audioName, std::string& resName) const {
    // Cleared before any return, so a caller that ignores the result never plays a name left from
    // an earlier look-up.
    resName.clear();
    if (audioName.empty()) {
        return false;
    }
    for (const AudioData& data : AudioDatas) {
        // With duplicate names, or names differing only in case, the earliest record wins.
        if (EqualsIgnoreCase(data.Name, audioName)) {
            resName = data.ResName;
            return true;
        }
    }
    return false;
}

bool UIAudioCfg::Load(const std::string& resource) {
    const auto text = engine::Resources::LoadText(resource);
    if (!text) {
        AudioDatas.clear();
        engine::Log().error("UIAudioCfg: {} is missing; buttons play no sounds", resource);
        return false;
    }
    // Broken JSON becomes a discarded value here, and the other overload rejects it as not being
    // an object.
    return Load(nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false), resource);
}

bool UIAudioCfg::Load(const nlohmann::json& config, const std::string& source) {
    AudioDatas.clear();
    if (!config.is_object()) {
        engine::Log().error("UIAudioCfg: {} is not a JSON object; buttons play no sounds", source);
        return false;
    }
    const auto section = config.find(kSection);
    if (section == config.end() || !section->is_array()) {
        engine::Log().error("UIAudioCfg: {} has no '{}' list; buttons play no sounds", source,
                            kSection);
        return false;
    }
    for (std::size_t i = 0; i < section->size(); ++i) {
        const auto& record = (*section)[i];
        const auto name = record.is_object() ? record.find("Name") : record.end();
        const auto res = record.is_object() ? record.find("ResName") : record.end();
        if (!record.is_object() || name == record.end() || !name->is_string() ||
            res == record.end() || !res->is_string()) {
            engine::Log().warn("UIAudioCfg: {} {}[{}] needs string Name and ResName; skipped",
                               source, kSection, i);
            // A bad record costs only itself: the load still returns true, even if the list is
            // empty or every record was skipped.
            continue;
        }
        AudioDatas.push_back({name->get<std::string>(), res->get<std::string>()});
    }
    return true;
}

}  // namespace game
