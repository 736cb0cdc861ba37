// Skin collection: a new player's skin, unlocks and their events, wearing, trials for one
// battle, the random robot skin, and the record across restarts on a real store file.
#include "game/progress/SkinSys.h"

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "tests/game/progress/ProgressTestStore.h"

namespace game {
namespace {

// Runs a skin collection over a small catalogue and a real store, covering ownership, wearing,
// trials, random choice, the saved record and the swap of a model in a scene. The ids are 1, 2 and
// 4, so 3 is an unknown id inside the range, and a row number cannot be mistaken for an id. Make()
// injects a draw function that notes the requested range and answers a preset number, which makes
// the random choice exact. As the record is read on construction, persistence is checked by
// saving, reopening the store and making a new collection.
SkinCfg Catalogue() {
    SkinCfg cfg;
    cfg.Entries = {{.Id = 1, .Name = "miner", .GO = "Models/Skins/Miner"},
                   {.Id = 2, .Name = "panda", .GO = "Models/Skins/Panda"},
                   {.Id = 4, .Name = "pumpkin", .UnlockType = SkinUnlockType::Temp}};
    return cfg;
}

// Keeps the ids one event raises, in order. The handler holds this object's address, so a recorder
// has to stay alive and in place while the event can still be raised. Two events need two
// recorders, or their ids would mix.
struct Recorder {
    std::vector<int32_t> Ids;
    void Listen(engine::Event<int32_t>& event) {
        event.Add(this, [this](int32_t id) { Ids.push_back(id); });
    }
};

class SkinSysTest : public ::testing::Test {
protected:
    // The draw function captures the fixture, so a test can set the next answer after the
    // collection is made. Default skin 1 is passed apart from the catalogue, which is why it still
    // works when the catalogue is empty.
    std::unique_ptr<SkinSys> Make(SkinCfg cfg = Catalogue()) {
        return std::make_unique<SkinSys>(1, std::move(cfg), _store.Save(),
                                         [this](int32_t a, int32_t b) {
                                             _draws.emplace_back(a, b);
                                             return _nextDraw;
                                         });
    }

    progresstest::TestStore _store;
    std::vector<std::pair<int32_t, int32_t>> _draws;
    int32_t _nextDraw = 0;
};

TEST_F(SkinSysTest, NewPlayerOwnsAndWearsOnlyTheDefaultSkin) {
    engine::LogCapture log;
    auto skins = Make();
    EXPECT_EQ(log.Count("无存档：SkinSys。生成新存档"), 1);
    EXPECT_EQ(skins->CurSkinId(), 1);
    EXPECT_EQ(skins->UnlockedSkinIds(), std::vector<int32_t>{1});
    EXPECT_FALSE(skins->IsTempSkinIdExist());
    // Without a trial the id reads -1, which is no catalogue id.
    EXPECT_EQ(skins->TempSkinId(), -1);
    EXPECT_EQ(skins->AllSkinEntries().size(), 3u);
    std::string go;
    EXPECT_TRUE(skins->TryGetSkinGo(2, go));
    EXPECT_EQ(go, "Models/Skins/Panda");
    // Id 3 falls in the gap between 2 and 4; the failed lookup also clears the path found just
    // before.
    EXPECT_FALSE(skins->TryGetSkinGo(3, go));
    EXPECT_EQ(go, "");
}

TEST_F(SkinSysTest, UnlockAddsOnceAndOnlyCatalogueSkins) {
    auto skins = Make();
    Recorder unlocked;
    unlocked.Listen(skins->UnlockSkinEvent);
    EXPECT_TRUE(skins->Unlock(4));
    EXPECT_FALSE(skins->Unlock(4)) << "already unlocked";
    EXPECT_FALSE(skins->Unlock(1)) << "the default is owned from the start";
    EXPECT_FALSE(skins->Unlock(3)) << "not in the catalogue";
    EXPECT_TRUE(skins->Unlock(2));
    EXPECT_EQ(unlocked.Ids, (std::vector<int32_t>{4, 2}));
    // The list keeps the order of unlocking and is not sorted: the default first, then 4, then 2.
    EXPECT_EQ(skins->UnlockedSkinIds(), (std::vector<int32_t>{1, 4, 2}));
    EXPECT_TRUE(skins->HasUnlocked(4));
    EXPECT_FALSE(skins->HasUnlocked(3));
}

TEST_F(SkinSysTest, WearingRaisesEvenForTheWornSkinAndRefusesUnknownIds) {
    auto skins = Make();
    Recorder changed;
    Recorder shown;
    changed.Listen(skins->ChangedCurSkinEvent);
    shown.Listen(skins->ChangeCurShowSkinEvent);
    // Choosing the skin already worn still raises the event, unlike choosing the current map in
    // the map collection.
    skins->ChangeCurSkinId(1);
    skins->ChangeCurSkinId(2);  // wearing does not need an unlock; the screens gate it
    // An unknown id raises nothing and leaves skin 2 on.
    skins->ChangeCurSkinId(9);
    EXPECT_EQ(changed.Ids, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(skins->CurSkinId(), 2);
    skins->ChangeCurShowSkinId(4);
    EXPECT_EQ(shown.Ids, std::vector<int32_t>{4});
    EXPECT_EQ(skins->CurSkinId(), 2) << "a preview stores nothing";
}

TEST_F(SkinSysTest, TrialSkinLastsUntilResetAndIsNeverSaved) {
    auto skins = Make();
    EXPECT_FALSE(skins->TrySetTempId(7));
    EXPECT_FALSE(skins->IsTempSkinIdExist());
    EXPECT_TRUE(skins->TrySetTempId(4));
    EXPECT_TRUE(skins->IsTempSkinIdExist());
    EXPECT_EQ(skins->TempSkinId(), 4);
    EXPECT_EQ(skins->CurSkinId(), 1);
    // Saved while the trial of skin 4 is on, so the record checked at the end would show it if
    // trials were stored.
    skins->Save();
    _store.Save().Save();
    skins->ResetTempSkinId();  // the battle ended
    EXPECT_FALSE(skins->IsTempSkinIdExist());
    _store.Restart();
    EXPECT_FALSE(Make()->IsTempSkinIdExist());
    EXPECT_EQ(_store.OnDisk("SkinSysStorage"), R"({"CurSkinId":1,"UnlockedSkinIds":[1]})");
}

TEST_F(SkinSysTest, RecordSurvivesARestartOnlyOnceSaved) {
    {
        auto skins = Make();
        skins->Unlock(4);
        skins->Unlock(2);
        skins->ChangeCurSkinId(4);
    }
    _store.Restart();
    // The collection was destroyed without Save(), and destroying it does not save by itself, so
    // the new one starts with the default only.
    EXPECT_EQ(Make()->UnlockedSkinIds(), std::vector<int32_t>{1}) << "never saved";
    {
        auto skins = Make();
        skins->Unlock(4);
        skins->Unlock(2);
        skins->ChangeCurSkinId(4);
        // Two steps are needed: the collection hands its record to the save store, and the store
        // then commits to the file.
        skins->Save();
        _store.Save().Save();
    }
    _store.Restart();
    engine::LogCapture log;
    auto skins = Make();
    EXPECT_EQ(log.Count("有存档：SkinSys。当前皮肤Id：4"), 1);
    EXPECT_EQ(skins->CurSkinId(), 4);
    EXPECT_EQ(skins->UnlockedSkinIds(), (std::vector<int32_t>{1, 4, 2}));
    EXPECT_EQ(_store.OnDisk("SkinSysStorage"), R"({"CurSkinId":4,"UnlockedSkinIds":[1,4,2]})");
}

TEST_F(SkinSysTest, StoredSkinMissingFromTheCatalogueFallsBackToTheDefault) {
    // Plants a record in which skin 9 is both worn and owned. Wearing falls back to skin 1, while
    // the owned list comes back whole and in its stored order.
    _store.Save().Save(SkinSysData::StorageKey,
                       SkinSysStorage{.CurSkinId = 9, .UnlockedSkinIds = {1, 9, 2}});
    _store.Save().Save();
    _store.Restart();
    engine::LogCapture log;
    auto skins = Make();
    EXPECT_EQ(skins->CurSkinId(), 1);
    EXPECT_TRUE(log.Contains("worn skin 9 is not in the catalogue; using default skin 1"));
    EXPECT_EQ(skins->UnlockedSkinIds(), (std::vector<int32_t>{1, 9, 2}))
        << "a later catalogue may bring skin 9 back";
    EXPECT_TRUE(skins->HasUnlocked(9));
}

TEST_F(SkinSysTest, RandomSkinDrawsARowOfTheWholeCatalogue) {
    auto skins = Make();
    // The drawn number is a row index, not an id: row 2 is the third entry, with id 4.
    _nextDraw = 2;
    EXPECT_EQ(skins->RandomSkinId(), 4) << "row 2, not unlocked";
    _nextDraw = 0;
    EXPECT_EQ(skins->RandomSkinId(), 1);
    // Each draw is asked for from 0 with the row count 3 as its second bound, whatever the player
    // owns.
    EXPECT_EQ(_draws, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {0, 3}}));

    // With no rows there is nothing to draw from, and the count staying at 2 shows that the draw
    // function was not called.
    auto empty = Make(SkinCfg{});
    EXPECT_EQ(empty->RandomSkinId(), 1) << "no rows: the default, without drawing";
    EXPECT_EQ(_draws.size(), 2u);
}

// The new model takes the old one's place and layer on every node (a preview camera that
// draws one layer sees all of it), gets an animator and its scale; the old model goes.
TEST_F(SkinSysTest, ReplacingTheModelKeepsItsPlaceAndLayerOnEveryNode) {
    engine::Engine engine;
    auto tpl = std::make_shared<engine::Template>();
    tpl->Name = "Models/Skins/Miner";
    // Body sits two levels below the root, so copying the layer to the root and its direct
    // children alone would not be enough.
    tpl->Build = [](const engine::Template&) {
        engine::GameObject* root = engine::GameObject::Create("Miner");
        engine::GameObject* pivot = engine::GameObject::Create("Pivot", root);
        engine::GameObject::Create("Body", pivot);
        return root;
    };
    engine.Templates().Register(tpl);
    const auto skins = Make();
    engine::GameObject* stage = engine::GameObject::Create("Stage");
    engine::GameObject* old = engine::GameObject::Create("Old", stage);
    old->SetLayer(5);
    old->GetTransform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    // The plain pointer cannot tell whether its object still exists; the handle answers null once
    // the object is destroyed.
    const engine::Handle<engine::GameObject> oldHandle(old);

    // Skin 1 resolves to the template registered above. The new root takes over the old parent,
    // local position and layer, while its scale comes from the last argument.
    engine::GameObject* next = skins->ReplaceSkinGo(old, 1, "", 1.9f);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetTransform().Parent(), &stage->GetTransform());
    EXPECT_EQ(next->GetTransform().LocalPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(next->GetTransform().LocalScale(), glm::vec3(1.9f));
    EXPECT_NE(next->GetComponent<engine::anim::Animator>(), nullptr);
    engine::Transform* pivot = next->GetTransform().Find("Pivot");
    ASSERT_NE(pivot, nullptr);
    engine::Transform* body = pivot->Find("Body");
    ASSERT_NE(body, nullptr);
    for (const engine::GameObject* node : {next, &pivot->GetGameObject(), &body->GetGameObject()}) {
        EXPECT_EQ(node->Layer(), 5) << node->Name();
    }
    engine.RunFrame();  // destruction is deferred to the end of a frame
    EXPECT_EQ(oldHandle.Get(), nullptr);
}

}  // namespace
}  // namespace game
