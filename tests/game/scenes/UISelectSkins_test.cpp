// The skin window on the null renderer: cards in table order with their states, one rendered
// model per skin placed 50 units apart and shared by name, only the cards in view rendering,
// centring on the chosen card, unlock and try through a rewarded video (paid or not), the
// stage digger following a preview and returning at close.
#include "game/scenes/UISelectSkins.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/battle/view/ModelLibrary.h"
#include "game/progress/GameSys.h"
#include "game/scenes/RenderGoInUISys.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/StartBattleScene.h"
#include "game/scenes/UISkinElement.h"
#include "game/ui/UiFactory.h"
#include "tests/game/progress/ProgressTestStore.h"

namespace game {
namespace {

using State = UISkinElement::SkinElementType;

class SkinWindowTest : public ::testing::Test {
protected:
    SkinWindowTest() {
        engine::SceneManager::Register(kLoadingScene,
                                       [] { engine::GameObject::Create("Loading"); });
        GameSys::Init({.Saves = &_store.Save(), .Ads = &_ads});
        for (const SkinEntry& entry : Skins().AllSkinEntries()) {
            RegisterModelTemplate(entry.GO);
        }
        engine::GameObject* root = engine::GameObject::Create("StartBattleScene");
        _scene = root->AddComponent<StartBattleScene>();
        _scene->PlayerGOHandle = engine::GameObject::Create("Player", root);
        engine::GameObject* canvas = ui::MakeCanvas("StartCanvas", 0);
        engine::GameObject* openSlot = engine::GameObject::Create("OpenSlot", canvas);
        engine::GameObject* nameSlot = engine::GameObject::Create("NameSlot", canvas);
        _screen = UISelectSkins::Build(*canvas, *openSlot, *nameSlot, _scene);
        _engine.Step();
    }
    ~SkinWindowTest() override {
        // The scene goes before the progress it listens to, as in the game.
        for (engine::GameObject* root : _engine.RootObjects()) {
            engine::Destroy(root);
        }
        _engine.SweepDestroyed();
        GameSys::Destroy();
    }

    UISkinElement& Card(int id) {
        for (const auto& handle : _screen->SkinElements()) {
            if (handle.Get()->EntryId() == id) {
                return *handle.Get();
            }
        }
        ADD_FAILURE() << "no card " << id;
        return *_screen->SkinElements().front().Get();
    }
    void Click(engine::Handle<engine::ui::Button> button) {
        ASSERT_NE(button.Get(), nullptr);
        button.Get()->Press();
        _engine.Step();
    }
    SkinSys& Skins() { return GameSys::Instance()->SkinSys(); }
    std::string NameText() const { return _screen->_curSkinNameText.Get()->Content; }
    std::string StageModel() const { return _scene->PlayerGO()->Name(); }

    engine::Engine _engine;
    progresstest::TestStore _store;
    InstantRewardAds _ads;
    StartBattleScene* _scene = nullptr;
    UISelectSkins* _screen = nullptr;
};

TEST_F(SkinWindowTest, EverySkinIsACardWithItsStateAndItsOwnModelPicture) {
    const auto& entries = Skins().AllSkinEntries();
    ASSERT_EQ(_screen->SkinElements().size(), entries.size());
    RenderGoInUISys& sys = RenderGoInUISys::Instance();
    EXPECT_EQ(sys.ElementCount(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        UISkinElement& card = *_screen->SkinElements()[i].Get();
        EXPECT_EQ(card.GetGameObject().Name(), "SkinElement_" + std::to_string(entries[i].Id));
        const State expected = entries[i].Id == Skins().CurSkinId()               ? State::Cur
                               : entries[i].UnlockType == SkinUnlockType::Temp    ? State::Temp
                               : entries[i].UnlockType == SkinUnlockType::Forever ? State::Locked
                                                                                  : State::None;
        EXPECT_EQ(card.Type(), expected) << entries[i].Id;
        EXPECT_EQ(card._nameTexts.front().Get()->Content, entries[i].Name);
        // Each element stands alone, 50 units after the one before, and a second request for
        // the same skin answers the same element.
        RenderGoInUIElement* element = card.Element();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->ElementRoot()->GetTransform().LocalPosition(),
                  glm::vec3(50.0f * static_cast<float>(i), 0.0f, 0.0f));
        EXPECT_EQ(&sys.GetElement("SkinEntry" + std::to_string(entries[i].Id) + entries[i].Name,
                                  entries[i].GO),
                  element);
        EXPECT_TRUE(element->RenderTexture());
        EXPECT_EQ(card._rawImg.Get()->Target, element->RenderTexture());
    }
    EXPECT_EQ(sys.ElementCount(), entries.size());
    EXPECT_EQ(sys.Root()->GetTransform().Position(), glm::vec3(1000.0f));
    EXPECT_EQ(NameText(), entries.front().Name);
}

TEST_F(SkinWindowTest, OnlyTheCardsInViewRenderAndOpeningCentresTheChosenOne) {
    EXPECT_FALSE(_screen->IsOpen());
    EXPECT_EQ(_screen->RenderingCount(), 0);  // closed: no model renders
    _screen->OpenWnd();
    Click(Card(5)._unlockBtn);  // unlocked and chosen: the middle of the list
    _screen->CloseWnd();
    _screen->OpenWnd();
    _engine.Step();
    const int shown = _screen->RenderingCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, static_cast<int>(_screen->SkinElements().size()));
    EXPECT_TRUE(Card(5).Element()->IsRendering());
    EXPECT_FALSE(Card(1).Element()->IsRendering());  // scrolled out of view
    // The chosen card sits in the middle of the list's view.
    const auto card = engine::ui::RectOf(Card(5).GetGameObject()).PixelRect();
    const auto view = _screen->_scrollRect.Get()->Viewport.Get()->PixelRect();
    ASSERT_TRUE(card && view);
    EXPECT_NEAR(card->X + card->W * 0.5f, view->X + view->W * 0.5f, 1.0f);
    _screen->CloseWnd();
    _engine.Step();
    EXPECT_EQ(_screen->RenderingCount(), 0);
}

TEST_F(SkinWindowTest, UnlockingThroughAVideoWearsTheSkinAndSavesAtOnce) {
    _screen->OpenWnd();
    _ads.SetPaysOut(false);
    Click(Card(2)._unlockBtn);
    EXPECT_EQ(Card(2).Type(), State::Locked);  // no reward: nothing changes
    EXPECT_EQ(Skins().CurSkinId(), 1);
    _ads.SetPaysOut(true);
    Click(Card(2)._unlockBtn);
    EXPECT_EQ(_ads.Shown(), 2);
    EXPECT_EQ(Card(2).Type(), State::Cur);
    EXPECT_EQ(Card(1).Type(), State::Unlocked);  // the previous choice
    EXPECT_EQ(Skins().CurSkinId(), 2);
    EXPECT_EQ(NameText(), Card(2)._nameTexts.front().Get()->Content);
    EXPECT_EQ(StageModel(), "Models/Skins/Panda");
    EXPECT_NE(_store.OnDisk("SkinSysStorage").find("2"), std::string::npos);
    Click(Card(1)._useBtn);
    EXPECT_EQ(Card(1).Type(), State::Cur);
    EXPECT_EQ(Card(2).Type(), State::Unlocked);
}

TEST_F(SkinWindowTest, APreviewShowsOnTheStageUntilTheWindowCloses) {
    _screen->OpenWnd();
    Click(Card(3)._changeCurShowSkinBtn);
    EXPECT_EQ(StageModel(), "Models/Skins/MechMole");
    EXPECT_EQ(NameText(), Card(3)._nameTexts.front().Get()->Content);
    EXPECT_EQ(Skins().CurSkinId(), 1);  // only shown, not chosen
    Click(_screen->_closeWndBtn);
    EXPECT_EQ(StageModel(), "Models/Skins/Miner");
    EXPECT_EQ(NameText(), Card(1)._nameTexts.front().Get()->Content);
}

TEST_F(SkinWindowTest, TryingATempSkinGoesStraightToTheBattleWithoutChoosingIt) {
    _screen->OpenWnd();
    _ads.SetPaysOut(false);
    Click(Card(4)._tryUseBtn);
    EXPECT_FALSE(Skins().IsTempSkinIdExist());
    EXPECT_NE(engine::SceneManager::ActiveSceneName(), kLoadingScene);
    _ads.SetPaysOut(true);
    Click(Card(4)._tryUseBtn);
    EXPECT_EQ(Skins().TempSkinId(), 4);
    EXPECT_EQ(Skins().CurSkinId(), 1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), kLoadingScene);
    // Leaving the start scene took the window and every rendered model with it.
    EXPECT_FALSE(RenderGoInUISys::HasInstance());
}

}  // namespace
}  // namespace game
