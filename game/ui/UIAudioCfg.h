// The named sounds of buttons: a button asks for a sound by name ("Click") and gets the sound
// resource to play. The records live in the "AudioDatas" section of the shared button
// configuration "Fixed/UIButtonCfg"; other sections of that file belong to other readers.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

// Equal ignoring the case of ASCII letters, byte by byte otherwise (authored names are ASCII).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

struct AudioData {
    std::string Name;     // the sound's name as buttons use it
    std::string ResName;  // the sound to play, a name under "Audios/"
};

class UIAudioCfg : public engine::Component {
public:
    static constexpr const char* kResource = "Fixed/UIButtonCfg";
    static constexpr const char* kSection = "AudioDatas";

    std::vector<AudioData> AudioDatas;

    // True with `resName` set from the first record whose Name matches, ignoring case. An empty
    // name, or one no record has, gives false and an empty `resName`.
    bool GetAudio(const std::string& audioName, std::string& resName) const;

    // Replaces the records with those of the resource. False (logged) when the resource is
    // missing, not a JSON object or its section is not a list; the records are then empty. A
    // record without a string Name and ResName is skipped with a warning.
    bool Load(const std::string& resource = kResource);
    bool Load(const nlohmann::json& config, const std::string& source);
};

}  // namespace game
