// The map window: cards named by id in table order with their states and icons, the outside
// icon following the choice only when the window closes, unlock and try through a rewarded
// video, and every generated icon present and readable.
#include "game/scenes/UISelectMaps.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/progress/GameSys.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/StartBattleScene.h"
#include "game/scenes/UIMapElement.h"
#include "game/ui/UISprite.h"
#include "game/ui/UiFactory.h"
#include "tests/game/progress/ProgressTestStore.h"

namespace game {
namespace {

using State = UIMapElement::MapElementType;

// Each test gets a fresh window built by hand under a bare start scene, so no boot sequence runs.
// Tests press the window's own buttons and then read the result from the cards, GameSys and the
// store. `_engine` is declared first, so it exists before the constructor body creates objects and
// is the last member to go.
class MapWindowTest : public ::testing::Test {
protected:
    MapWindowTest() {
        engine::SceneManager::Register(kLoadingScene,
                                       [] { engine::GameObject::Create("Loading"); });
        // Progress receives pointers to the fixture's store and ads, so both must outlive it. They
        // do, because the destructor's body destroys GameSys before any member is destroyed.
        GameSys::Init({.Saves = &_store.Save(), .Ads = &_ads});
        engine::GameObject* root = engine::GameObject::Create("StartBattleScene");
        _scene = root->AddComponent<StartBattleScene>();
        _scene->PlayerGOHandle = engine::GameObject::Create("Player", root);
        engine::GameObject* canvas = ui::MakeCanvas("StartCanvas", 0);
        engine::GameObject* slot = engine::GameObject::Create("OpenSlot", canvas);
        _screen = UISelectMaps::Build(*canvas, *slot, _scene);
        // Added after Build but before the first frame, so the closing announced during set-up is
        // counted and every test starts with `_closes` at 1.
        _screen->CloseEvent.Add(this, [this] { ++_closes; });
        _engine.Step();
    }
    ~MapWindowTest() override {
        // The scene goes before the progress it listens to, as in the game.
        for (engine::GameObject* root : _engine.RootObjects()) {
            engine::Destroy(root);
        }
        // Finishes the destruction here, without running another frame, so the scene's objects are
        // gone before GameSys is destroyed below.
        _engine.SweepDestroyed();
        GameSys::Destroy();
    }
    // Looks a card up by map id, not by position. An unknown id marks the test as failed but still
    // returns the first card, so the caller has a valid reference and runs on; the list must not
    // be empty.
    UIMapElement& Card(int id) {
        for (const auto& handle : _screen->MapElements()) {
            if (handle.Get()->EntryId() == id) {
                return *handle.Get();
            }
        }
        ADD_FAILURE() << "no card " << id;
        return *_screen->MapElements().front().Get();
    }
    // Presses the button directly, with no pointer event, then runs one frame so the effects can
    // be checked at once. A failed ASSERT leaves only this helper, and the calling test continues.
    void Click(engine::Handle<engine::ui::Button> button) {
        ASSERT_NE(button.Get(), nullptr);
        button.Get()->Press();
        _engine.Step();
    }
    std::string OutsideIcon() const {
        return _screen->_mapIconImg.Get()->GetGameObject().GetComponent<UISprite>()->Path();
    }
    MapSys& Maps() { return GameSys::Instance()->MapSys(); }

    engine::Engine _engine;
    progresstest::TestStore _store;
    InstantRewardAds _ads;
    StartBattleScene* _scene = nullptr;
    UISelectMaps* _screen = nullptr;
    int _closes = 0;
};

TEST_F(MapWindowTest, EveryMapIsANamedCardWithItsStateAndIcon) {
    const auto& entries = Maps().AllMapEntries();
    ASSERT_EQ(_screen->MapElements().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        UIMapElement& card = *_screen->MapElements()[i].Get();
        EXPECT_EQ(card.GetGameObject().Name(), "MapElement_" + std::to_string(entries[i].Id));
        // The order matters: the current map counts as Cur whatever its unlock type. Unlocked is
        // not among the results because nothing has been unlocked in a fresh store.
        const State expected = entries[i].Id == Maps().CurMapId()                ? State::Cur
                               : entries[i].UnlockType == MapUnlockType::Temp    ? State::Temp
                               : entries[i].UnlockType == MapUnlockType::Forever ? State::Locked
                                                                                 : State::None;
        EXPECT_EQ(card.Type(), expected) << entries[i].Id;
        auto* sprite = card._iconImg.Get()->GetGameObject().GetComponent<UISprite>();
        EXPECT_EQ(sprite->Path(), entries[i].Icon);
        EXPECT_TRUE(sprite->HasSprite()) << entries[i].Icon;
        // The generated icon is a real picture of a usable size.
        const auto image =
            engine::render::LoadImage(engine::Resources::Resolve(entries[i].Icon, {".png"}));
        ASSERT_TRUE(image) << entries[i].Icon;
        EXPECT_GE(image->Width, 128);
    }
    EXPECT_EQ(_closes, 1);  // set-up ends closed, which is announced once
    EXPECT_EQ(OutsideIcon(), entries.front().Icon);
}

TEST_F(MapWindowTest, TheOutsideIconFollowsTheChoiceWhenTheWindowCloses) {
    _screen->OpenWnd();
    _ads.SetPaysOut(false);
    // With no reward paid, the same click that later succeeds must leave card 2 locked.
    Click(Card(2)._unlockBtn);
    EXPECT_EQ(Card(2).Type(), State::Locked);
    _ads.SetPaysOut(true);
    Click(Card(2)._unlockBtn);
    EXPECT_EQ(Card(2).Type(), State::Cur);
    // The map chosen before stays owned, so it falls back to Unlocked, not Locked.
    EXPECT_EQ(Card(1).Type(), State::Unlocked);
    EXPECT_EQ(Maps().CurMapId(), 2);
    EXPECT_NE(_store.OnDisk("MapSysStorage").find("2"), std::string::npos);  // saved at once
    EXPECT_EQ(OutsideIcon(), "Sprites/Maps/Meadow");                         // unchanged while open
    Click(_screen->_closeWndBtn);
    EXPECT_FALSE(_screen->IsOpen());
    EXPECT_EQ(OutsideIcon(), "Sprites/Maps/Desert");
    // One closing from set-up plus this one.
    EXPECT_EQ(_closes, 2);
    _screen->OpenWnd();
    // Map 1 is already owned, so it is chosen again through the use button, not the unlock button.
    Click(Card(1)._useBtn);
    EXPECT_EQ(Card(1).Type(), State::Cur);
    EXPECT_EQ(Card(2).Type(), State::Unlocked);
}

// The trial is kept in TempMapId while CurMapId stays 1. After the click the checks read only
// GameSys and SceneManager, since the window belongs to the scene just left.
TEST_F(MapWindowTest, TryingATempMapGoesStraightToTheBattleWithoutChoosingIt) {
    _screen->OpenWnd();
    Click(Card(4)._tryUseBtn);  // the video pays out, the loading scene follows at once
    EXPECT_EQ(Maps().TempMapId(), 4);
    EXPECT_EQ(Maps().CurMapId(), 1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), kLoadingScene);
}

}  // namespace
}  // namespace game
