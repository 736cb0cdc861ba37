// Digger HUDs: the signed experience labels, their return to the pool, a HUD that goes before
// its labels' time, and an anchor behind the camera.
#include "game/battle/view/HudService.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/SceneComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/GOPool.h"

namespace game {
namespace {

class HudTest : public ::testing::Test {
protected:
    HudTest() {
        GOPool::Init();
        _service = HudService::Build();
        _hud = _service->GetPlayerHud();
        _hud->GetGameObject().SetActive(true);
    }
    ~HudTest() override {
        if (GOPool* pool = GOPool::Instance()) {
            pool->Destroy();
        }
    }

    // The labels under the HUD that show now, as their texts.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (engine::Transform* child : _hud->GetTransform().Children()) {
            auto* exp = child->GetGameObject().GetComponent<DPlayerHudExp>();
            if (exp == nullptr || !child->GetGameObject().ActiveSelf()) {
                continue;
            }
            if (exp->_addHpGo->ActiveSelf()) {
                out.push_back(exp->_addHpText->Content);
            }
            if (exp->_reduceHpGo->ActiveSelf()) {
                out.push_back(exp->_reduceHpText->Content);
            }
        }
        return out;
    }
    std::size_t IdleLabels() const {
        return GOPool::Instance()->EnsureDictHasKey(DPlayerHudExp::Template()).IdleCount();
    }

    engine::Engine _engine;
    HudService* _service = nullptr;
    DPlayerHud* _hud = nullptr;
};

TEST_F(HudTest, ChangesFloatAsSignedNumbersAndAFallShowsTheWholeLoss) {
    _hud->OnExpChanged(1, 12, 5);    // 7 -> 12
    _hud->OnExpChanged(1, -1, -13);  // 12 -> -1 at the bottom of a hole
    _hud->OnExpChanged(1, 4, 5);     // -1 -> 4
    _hud->OnExpChanged(1, 4, 0);     // nothing changed
    EXPECT_EQ(Shown(), (std::vector<std::string>{"+5", "-12", "+5"}));
}

TEST_F(HudTest, LabelsGoBackToThePoolAfterFiveSeconds) {
    _hud->OnExpChanged(1, 12, 5);
    _engine.RunSeconds(4.9);
    EXPECT_EQ(IdleLabels(), 0u);
    _engine.RunSeconds(0.2);
    EXPECT_EQ(IdleLabels(), 1u);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(HudTest, AHudDestroyedBeforeItsLabelsReturnLeavesThePoolAlone) {
    _hud->OnExpChanged(1, 12, 5);
    engine::Destroy(&_hud->GetGameObject());
    _engine.RunSeconds(6.0);
    EXPECT_EQ(IdleLabels(), 0u);  // the label went with its HUD, not into the pool
}

TEST_F(HudTest, APoolGoneBeforeALabelsReturnIsNotTouched) {
    // Leaving the battle takes the pool with it while labels are still up.
    _hud->OnExpChanged(1, 12, 5);
    GOPool::Instance()->Destroy();
    _engine.RunSeconds(6.0);
    EXPECT_EQ(GOPool::Instance(), nullptr);
}

TEST_F(HudTest, AnAnchorBehindTheCameraHidesTheHud) {
    auto* cameraObject = engine::GameObject::Create("Camera");
    cameraObject->AddComponent<engine::render::Camera>()->Main = true;  // at 0, looking along +z
    auto* anchor = engine::GameObject::Create("Head");
    _hud->BindedPlayerTf = anchor;
    auto alpha = [&] {
        auto* group = _hud->GetGameObject().GetComponent<engine::ui::CanvasGroup>();
        return group != nullptr ? group->Alpha : 1.0f;
    };
    anchor->GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
    _hud->SyncHudPos(100.0f);
    EXPECT_EQ(alpha(), 1.0f);
    anchor->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    _hud->SyncHudPos(100.0f);
    EXPECT_EQ(alpha(), 0.0f);
    anchor->GetTransform().SetPosition({1.0f, 0.0f, 10.0f});
    _hud->SyncHudPos(100.0f);
    EXPECT_EQ(alpha(), 1.0f);
}

}  // namespace
}  // namespace game
