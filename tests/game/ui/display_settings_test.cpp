// Display settings: stored values are cleaned, changes are announced, the palettes cycle.
#include "game/ui/DisplaySettings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/prefs/PrefStore.h"

namespace game {
namespace {

// The first part writes each raw value to the store and reloads, so the cleaning on read is tested
// apart from the setter's. The second part counts announcements.
TEST(DisplaySettings, StoredScalesAreCleanedAndChangesAnnouncedOnce) {
    engine::PrefStore& store = engine::PrefStore::Default();
    struct Case {
        float Stored;
        float Read;
    };
    // Out-of-range values land on the nearest limit, 9.0 on 1.5 and 0.1 on 0.75, while NaN falls
    // back to 1.0.
    for (const Case& c : {Case{1.0f, 1.0f}, Case{1.3f, 1.25f}, Case{9.0f, 1.5f}, Case{0.1f, 0.75f},
                          Case{std::nanf(""), 1.0f}}) {
        store.SetFloat(DisplaySettings::UiScaleKey, c.Stored);
        DisplaySettings::Instance().Reload();
        EXPECT_EQ(DisplaySettings::Instance().UiScale(), c.Read) << c.Stored;
    }
    DisplaySettings& settings = DisplaySettings::Instance();
    settings.SetUiScale(1.0f);
    int changes = 0;
    int token = 0;
    settings.ChangedEvent.Add(&token, [&] { ++changes; });
    // 1.26 settles on 1.25, so the next call changes nothing; with the palette that makes two
    // announcements, not three.
    settings.SetUiScale(1.26f);
    settings.SetUiScale(1.25f);
    settings.SetColorBlindPalette(true);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(store.GetFloat(DisplaySettings::UiScaleKey), 1.25f);
    EXPECT_EQ(store.GetInt(DisplaySettings::ColorBlindKey), 1);
    // The settings object outlives this test, and the listener writes to a local by reference.
    settings.ChangedEvent.Remove(&token);
}

TEST(DiggerAccent, ThePlayerIsYellowAndNeighboursDiffer) {
    for (bool safe : {false, true}) {
        const glm::vec3 player = DiggerAccent(0, safe);
        EXPECT_GT(player.r, 0.9f);
        EXPECT_GT(player.g, 0.8f);
        // Only adjacent indices are compared, so the palette may repeat further apart.
        for (int i = 1; i < 16; ++i) {
            EXPECT_NE(DiggerAccent(i, safe), DiggerAccent(i - 1, safe)) << i;
        }
        EXPECT_EQ(DiggerAccent(-3, safe), player);
    }
}

}  // namespace
}  // namespace game
