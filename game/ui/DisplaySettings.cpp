// Interface scale and digger palette settings.
#include "game/ui/DisplaySettings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/prefs/PrefStore.h"

namespace game {

namespace {

// Keeps the interface scale and the palette choice in one object that mirrors the preference
// store. Scales read or set pass through CleanScale, so the object holds a whole step within the
// limits. The setters write the store, then update the field, and raise the event last, so a
// listener reads the new value.
float CleanScale(float scale) {
    if (!std::isfinite(scale)) {
        // NaN compares false with both limits, so the clamp below would not stop it.
        return 1.0f;
    }
    const float clamped =
        std::clamp(scale, DisplaySettings::kMinUiScale, DisplaySettings::kMaxUiScale);
    // Steps of 0.125 are exact in a float, so SetUiScale can compare with !=. Example: 1.3 / 0.125
    // = 10.4, rounded to 10, gives 1.25.
    return std::round(clamped / DisplaySettings::kUiScaleStep) * DisplaySettings::kUiScaleStep;
}

}  // namespace

DisplaySettings& DisplaySettings::Instance() {
    static DisplaySettings settings;
    if (!settings._loaded) {
        settings.Reload();
    }
    return settings;
}

void DisplaySettings::Reload() {
    _loaded = true;
    const engine::PrefStore& store = engine::PrefStore::Default();
    _uiScale = CleanScale(store.GetFloat(UiScaleKey, 1.0f));
    _colorBlind = store.GetInt(ColorBlindKey, 0) != 0;
}

void DisplaySettings::SetUiScale(float scale) {
    const float clean = CleanScale(scale);
    // Written even when the scale is unchanged, so a stray value in the store is replaced by the
    // cleaned one.
    engine::PrefStore::Default().SetFloat(UiScaleKey, clean);
    if (clean != _uiScale) {
        _uiScale = clean;
        ChangedEvent.Raise();
    }
}

void DisplaySettings::SetColorBlindPalette(bool on) {
    engine::PrefStore::Default().SetInt(ColorBlindKey, on ? 1 : 0);
    if (on != _colorBlind) {
        _colorBlind = on;
        ChangedEvent.Raise();
    }
}

glm::vec3 DiggerAccent(int index, bool colorBlindSafe) {
    // The player's accent comes first in both: yellow, as the player's name is drawn.
    static constexpr std::array<glm::vec3, 8> kBright = {{
        {1.00f, 0.86f, 0.10f},
        {0.93f, 0.27f, 0.27f},
        {0.20f, 0.55f, 0.95f},
        {0.30f, 0.80f, 0.35f},
        {0.75f, 0.35f, 0.90f},
        {1.00f, 0.55f, 0.15f},
        {0.15f, 0.80f, 0.80f},
        {0.95f, 0.45f, 0.70f},
    }};
    static constexpr std::array<glm::vec3, 7> kSafe = {{
        {0.941f, 0.894f, 0.259f},  // yellow
        {0.902f, 0.624f, 0.000f},  // orange
        {0.337f, 0.706f, 0.914f},  // sky blue
        {0.000f, 0.620f, 0.451f},  // bluish green
        {0.000f, 0.447f, 0.698f},  // blue
        {0.835f, 0.369f, 0.000f},  // vermillion
        {0.800f, 0.475f, 0.655f},  // reddish purple
    }};
    // Negative indexes share the player's colour. Past the end the palettes wrap differently:
    // index 8 is yellow again among the eight bright colours, but orange among the seven others.
    const int i = std::max(0, index);
    return colorBlindSafe ? kSafe[static_cast<std::size_t>(i) % kSafe.size()]
                          : kBright[static_cast<std::size_t>(i) % kBright.size()];
}

}  // namespace game
