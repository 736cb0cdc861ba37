// Map collection: a new player's map, unlocks, choosing (silent for the current map), trials
// for one battle, and the record across restarts on a real store file.
#include "game/progress/MapSys.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "tests/game/progress/ProgressTestStore.h"

namespace game {
namespace {

// Runs a map collection over a fixed three-row catalogue and a real store, checking what its calls
// answer, which events they raise and what the record looks like on disk. Make() builds the
// collection with default map 1 and writes both of its events into one shared list as text, so
// their order relative to each other can be checked. A collection reads its record when it is
// built, so a test saves, reopens the store and then makes a new one to see what lasted. The final
// test places maps in a live scene from a registered template.
MapCfg Catalogue() {
    MapCfg cfg;
    cfg.Entries = {{.Id = 1, .Icon = "Sprites/Maps/Meadow", .MapRoot = "Maps/Meadow"},
                   {.Id = 2, .Icon = "Sprites/Maps/Desert", .MapRoot = "Maps/Desert"},
                   {.Id = 3, .UnlockType = MapUnlockType::Temp}};
    return cfg;
}

class MapSysTest : public ::testing::Test {
protected:
    // The collection works on the save store that exists at this moment, and restarting the test
    // store replaces it. A collection made earlier is therefore not used after a restart; a new
    // one is made. Its handlers write into the fixture, which outlives it.
    std::unique_ptr<MapSys> Make() {
        auto maps = std::make_unique<MapSys>(1, Catalogue(), _store.Save());
        maps->UnlockMapEvent.Add(
            this, [this](int32_t id) { _events.push_back("unlock " + std::to_string(id)); });
        maps->ChangedCurMapEvent.Add(
            this, [this](int32_t id) { _events.push_back("map " + std::to_string(id)); });
        return maps;
    }

    progresstest::TestStore _store;
    std::vector<std::string> _events;
};

TEST_F(MapSysTest, NewPlayerOwnsAndPlaysOnlyTheDefaultMap) {
    engine::LogCapture log;
    auto maps = Make();
    EXPECT_EQ(log.Count("无存档：MapSys。生成新存档"), 1);
    EXPECT_EQ(maps->CurMapId(), 1);
    EXPECT_EQ(maps->UnlockedMapIds(), std::vector<int32_t>{1});
    std::string name;
    // Looking up a map's asset does not depend on owning it: map 2 is still locked here.
    EXPECT_TRUE(maps->TryGetMapGo(2, name));
    EXPECT_EQ(name, "Maps/Desert");
    EXPECT_TRUE(maps->TryGetMapIcon(1, name));
    EXPECT_EQ(name, "Sprites/Maps/Meadow");
    // A failed lookup empties the output string, so the icon path left by the previous call does
    // not remain in it.
    EXPECT_FALSE(maps->TryGetMapIcon(8, name));
    EXPECT_EQ(name, "");
}

TEST_F(MapSysTest, UnlockThenChooseRaisesOneEventEachAndTheCurrentMapNone) {
    auto maps = Make();
    // The unlock button's success action: unlock, then make it current.
    EXPECT_TRUE(maps->Unlock(2));
    maps->ChangeCurMapId(2);
    maps->ChangeCurMapId(2);
    // Map 2 is refused because it is owned already, map 5 because the catalogue has no such row.
    // Neither refusal raises an event, so seven calls leave two entries.
    EXPECT_FALSE(maps->Unlock(2));
    EXPECT_FALSE(maps->Unlock(5));
    maps->ChangeCurMapId(5);  // not in the catalogue: refused
    EXPECT_EQ(_events, (std::vector<std::string>{"unlock 2", "map 2"}));
    EXPECT_EQ(maps->CurMapId(), 2);
    EXPECT_EQ(maps->UnlockedMapIds(), (std::vector<int32_t>{1, 2}));
}

TEST_F(MapSysTest, TrialMapLastsOneBattleAndTheRecordSurvivesRestart) {
    {
        // The block ends this collection's life before the store under it is reopened.
        auto maps = Make();
        maps->Unlock(2);
        maps->ChangeCurMapId(2);
        EXPECT_FALSE(maps->TrySetTempId(0));
        EXPECT_TRUE(maps->TrySetTempId(3));
        EXPECT_TRUE(maps->IsTempMapIdExist());
        EXPECT_EQ(maps->TempMapId(), 3);
        // Saved while the trial of map 3 is still running, so the stored text proves that a trial
        // is left out of the record.
        maps->Save();
        _store.Save().Save();
        maps->ResetTempMapId();
        EXPECT_FALSE(maps->IsTempMapIdExist());
        EXPECT_EQ(maps->CurMapId(), 2) << "the next battle is on the chosen map again";
    }
    EXPECT_EQ(_store.OnDisk("MapSysStorage"), R"({"CurMapId":2,"UnlockedMapIds":[1,2]})");
    _store.Restart();
    engine::LogCapture log;
    auto maps = Make();
    EXPECT_EQ(log.Count("有存档：MapSys。当前地图Id：2"), 1);
    EXPECT_EQ(maps->CurMapId(), 2);
    EXPECT_FALSE(maps->IsTempMapIdExist());
}

// Only the current map falls back, from 7 to 1. The unlocked list keeps id 7 as it was stored,
// although the catalogue does not know it.
TEST_F(MapSysTest, StoredMapMissingFromTheCatalogueFallsBackToTheDefault) {
    _store.Save().Save(MapSysData::StorageKey,
                       MapSysStorage{.CurMapId = 7, .UnlockedMapIds = {1, 7}});
    _store.Save().Save();
    _store.Restart();
    engine::LogCapture log;
    auto maps = Make();
    EXPECT_EQ(maps->CurMapId(), 1);
    EXPECT_TRUE(log.Contains("chosen map 7 is not in the catalogue; using default map 1"));
    EXPECT_EQ(maps->UnlockedMapIds(), (std::vector<int32_t>{1, 7}));
}

TEST_F(MapSysTest, GeneratedMapSitsAtItsParentsOriginWhateverTheTemplateSays) {
    engine::Engine engine;
    auto tpl = std::make_shared<engine::Template>();
    tpl->Name = "Maps/Desert";
    // The template brings its own offset, turn and double scale, so each of the three resets done
    // by GenerateMap() is visible.
    tpl->Build = [](const engine::Template&) {
        auto* root = engine::GameObject::Create("Desert");
        root->GetTransform().SetLocalPosition({5.0f, 1.0f, -3.0f});
        root->GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        root->GetTransform().SetLocalScale(glm::vec3(2.0f));
        return root;
    };
    engine.Templates().Register(tpl);
    auto maps = Make();
    auto* holder = engine::GameObject::Create("MapHolder");
    holder->GetTransform().SetLocalPosition({10.0f, 0.0f, 10.0f});

    engine::GameObject* map = maps->GenerateMap(2, &holder->GetTransform());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetTransform().Parent(), &holder->GetTransform());
    EXPECT_EQ(map->GetTransform().LocalPosition(), glm::vec3(0.0f));
    // glm's quaternion constructor takes w first, so this value means no rotation.
    EXPECT_EQ(map->GetTransform().LocalRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(map->GetTransform().LocalScale(), glm::vec3(1.0f));
    // With a local position of zero, the map's world position is that of its holder.
    EXPECT_EQ(map->GetTransform().Position(), glm::vec3(10.0f, 0.0f, 10.0f));

    engine::GameObject* top = maps->GenerateMap(2, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetTransform().Parent(), nullptr);
    EXPECT_EQ(top->GetTransform().Position(), glm::vec3(0.0f));

    engine::LogCapture log;
    // Two different reasons for a null result: id 9 has no catalogue row, while id 1 has one but
    // names a template that was not registered. Each has its own log line.
    EXPECT_EQ(maps->GenerateMap(9, nullptr), nullptr);
    EXPECT_EQ(maps->GenerateMap(1, nullptr), nullptr) << "Maps/Meadow is not registered";
    EXPECT_TRUE(log.Contains("map 9 is not in the catalogue"));
    EXPECT_TRUE(log.Contains("map 1 names template Maps/Meadow which does not exist"));
}

}  // namespace
}  // namespace game
