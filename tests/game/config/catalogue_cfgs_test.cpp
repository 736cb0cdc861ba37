// Skin and map catalogues: id lookups, refusal of duplicate ids, nothing before Init.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/config/MapCfg.h"
#include "game/config/SkinCfg.h"

namespace game {
namespace {

TEST(CatalogueCfgs, SkinLookupById) {
    SkinCfg skins;
    // The ids are out of order and do not match the row positions, so a lookup by index would fail
    // here.
    skins.Entries = {{.Id = 3, .Name = "a"}, {.Id = 1, .Name = "b"}};
    // Starts non-null to show that a failed lookup clears the caller's pointer rather than leaving
    // an old entry in it.
    const SkinEntry* entry = &skins.Entries[0];
    EXPECT_FALSE(skins.TryGetEntry(3, entry)) << "no lookup before Init";
    EXPECT_EQ(entry, nullptr);
    ASSERT_TRUE(skins.Init());
    ASSERT_TRUE(skins.TryGetEntry(1, entry));
    EXPECT_EQ(entry->Name, "b");
    EXPECT_TRUE(skins.IsValidId(3));
    EXPECT_FALSE(skins.IsValidId(2));
    EXPECT_FALSE(skins.TryGetEntry(0, entry));
    EXPECT_EQ(entry, nullptr);
    skins.Destroy();
    EXPECT_FALSE(skins.IsValidId(3));
}

TEST(CatalogueCfgs, DuplicateIdsAreRefusedAndLogged) {
    engine::LogCapture log;
    MapCfg maps;
    maps.Entries = {{.Id = 1, .Name = "first"}, {.Id = 2}, {.Id = 1, .Name = "second"}};
    // False reports the duplicate, yet the lookup is still built: the first row keeps id 1, the
    // repeated one is left out, and id 2 stays available. The row in the message counts from 0, so
    // the third row is row 2.
    EXPECT_FALSE(maps.Init());
    EXPECT_EQ(log.Count("Cfgs/MapCfg: duplicate map id 1 (row 2) ignored"), 1);
    const MapEntry* entry = nullptr;
    ASSERT_TRUE(maps.TryGetEntry(1, entry));
    EXPECT_EQ(entry->Name, "first");
    EXPECT_TRUE(maps.IsValidId(2));

    SkinCfg skins;
    skins.Entries = {{.Id = 4}, {.Id = 4}};
    EXPECT_FALSE(skins.Init());
    EXPECT_EQ(log.Count("Cfgs/SkinCfg: duplicate skin id 4 (row 1) ignored"), 1);
}

}  // namespace
}  // namespace game
