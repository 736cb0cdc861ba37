// The player's display choices kept in the preference store: the interface scale and the
// colour-blind-safe digger palette; and the palette itself.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Event.h"

namespace game {

class DisplaySettings {
public:
    static constexpr const char* UiScaleKey = "UiScale";
    static constexpr const char* ColorBlindKey = "ColorBlindPalette";
    static constexpr float kMinUiScale = 0.75f;
    static constexpr float kMaxUiScale = 1.5f;
    static constexpr float kUiScaleStep = 0.125f;

    // Read from the preference store on first use.
    static DisplaySettings& Instance();

    float UiScale() const { return _uiScale; }
    // Clamped to [kMinUiScale, kMaxUiScale] and rounded to a step; stored (saved with the next
    // preference save).
    void SetUiScale(float scale);
    bool ColorBlindPalette() const { return _colorBlind; }
    void SetColorBlindPalette(bool on);
    // Raised after a change of either, so the window and the diggers follow at once.
    engine::Event<> ChangedEvent;

    // Re-reads the store (a test's fresh store, an account deletion).
    void Reload();

private:
    float _uiScale = 1.0f;
    bool _colorBlind = false;
    bool _loaded = false;
};

// The accent colour that tells digger `index` (0: the player) apart from the others: a bright
// palette, or one whose colours stay distinct under the common colour blindnesses (Okabe and
// Ito's eight, without black). Cycles after the palette's length.
glm::vec3 DiggerAccent(int index, bool colorBlindSafe);

}  // namespace game
