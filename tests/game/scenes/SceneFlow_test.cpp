// Scene flow: the boot sequence's order and timing, the start scene's stage digger, and the
// loading roster, on a fresh engine with the test runner's private save store.
#include "game/scenes/SceneFlow.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/match/UIBattleEndWnd.h"
#include "game/progress/GameSys.h"
#include "game/scenes/BootPlatform.h"
#include "game/scenes/BootScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/StartBattleScene.h"
#include "game/ui/Strings.h"

namespace game {
namespace {

class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSys::Destroy();
        SetBootPlatform(UnattendedBootPlatform());
        RegisterSceneFlow();
        // The battle itself is not under test here.
        engine::SceneManager::Register(kBattleScene, [] { engine::GameObject::Create("Battle"); });
    }
    // The scenes go first: they hold the collections that GameSys owns, as in the game, where
    // progress outlives every scene.
    void TearDown() override {
        _enginePtr.reset();
        GameSys::Destroy();
    }

    // Runs frames until `scene` is active; answers the frames it took (or -1).
    int RunUntilScene(const std::string& scene, int maxFrames = 2000) {
        for (int i = 1; i <= maxFrames; ++i) {
            _engine.Step();
            if (engine::SceneManager::ActiveSceneName() == scene) {
                return i;
            }
        }
        return -1;
    }

    static engine::EngineOptions Options() {
        engine::EngineOptions options;
        options.Seed = 3;
        return options;
    }
    std::unique_ptr<engine::Engine> _enginePtr = std::make_unique<engine::Engine>(Options());
    engine::Engine& _engine = *_enginePtr;
};

TEST_F(SceneFlowTest, BootCreatesServicesInOrderThenProgressThenStartScene) {
    engine::LogCapture log;
    StartSceneFlow();
    _engine.Step();
    ASSERT_EQ(engine::SceneManager::ActiveSceneName(), kBootScene);
    auto* boot = engine::Find("BootScene")->GetComponent<BootScene>();
    ASSERT_NE(boot, nullptr);
    EXPECT_FLOAT_EQ(boot->DelayStartTime, 0.5f);  // the desktop's short authored delay

    int frame = 0;
    while (boot->CurrentStage() != BootScene::Stage::CreatingServices && frame < 200) {
        _engine.Step();
        ++frame;
    }
    ASSERT_EQ(boot->CurrentStage(), BootScene::Stage::CreatingServices);
    EXPECT_GE(_engine.GetTime().UnscaledTime, 0.5);
    EXPECT_EQ(GameSys::Instance(), nullptr);

    const std::vector<std::string> services = {"SdkMgr", "NTPMgr",    "SFGMonitor",
                                               "AdMgr",  "NativeMgr", "NotficationMgr"};
    int frames = 0;
    while (engine::SceneManager::ActiveSceneName() != kStartBattleScene && frames < 20) {
        if (GameSys::Instance() != nullptr) {
            for (const auto& name : services) {
                EXPECT_NE(engine::Find(name), nullptr) << name << " before GameSys::Init";
            }
        }
        _engine.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 7);  // six services, progress, then the load at the end of a frame
    ASSERT_NE(GameSys::Instance(), nullptr);
    std::vector<std::string> logged;
    for (const auto& line : log.Lines()) {
        for (const auto& name : services) {
            if (line.Text == name) {
                logged.push_back(name);
            }
        }
    }
    EXPECT_EQ(logged, services);
    for (const auto& name : services) {
        EXPECT_NE(engine::Find(name), nullptr) << name << " survives the scene load";
    }
}

TEST_F(SceneFlowTest, StartSceneShowsTheWornSkinAndFollowsPreviews) {
    StartSceneFlow();
    ASSERT_GT(RunUntilScene(kStartBattleScene), 0);
    _engine.Step();
    auto* scene = engine::Find("StartBattleScene")->GetComponent<StartBattleScene>();
    ASSERT_NE(scene, nullptr);
    SkinSys& skins = GameSys::Instance()->SkinSys();
    std::string worn, other;
    ASSERT_TRUE(skins.TryGetSkinGo(skins.CurSkinId(), worn));
    ASSERT_NE(scene->PlayerGO(), nullptr);
    EXPECT_EQ(scene->PlayerGO()->Name(), worn);
    ASSERT_NE(scene->PlayerGO()->GetComponent<UIPlayerAnim>(), nullptr);

    const int otherId = skins.AllSkinEntries().back().Id;
    ASSERT_TRUE(skins.TryGetSkinGo(otherId, other));
    skins.ChangeCurShowSkinId(otherId);  // previewing in the skin screen
    EXPECT_EQ(scene->PlayerGO()->Name(), other);
    skins.ChangeCurUISkinAnimIdleIndex(2);
    ASSERT_NE(scene->PlayerGO()->GetComponent<UIPlayerAnim>(), nullptr);
    EXPECT_EQ(scene->PlayerGO()->GetComponent<UIPlayerAnim>()->CurIdleIndex(), 2);
    skins.ChangeCurShowSkinId(skins.CurSkinId());  // closing the screen brings the worn one back
    EXPECT_EQ(scene->PlayerGO()->Name(), worn);

    // An id without a catalogue row leaves the stage model as it is.
    engine::GameObject* before = scene->PlayerGO();
    scene->SetPlayerSkin(987654);
    _engine.Step();
    EXPECT_EQ(scene->PlayerGO(), before);
    EXPECT_EQ(scene->PlayerGO()->Name(), worn);
}

TEST_F(SceneFlowTest, LoadingShowsTheRosterThenLoadsTheBattle) {
    Strings::Instance().SetLanguage(Language::Chinese);
    StartSceneFlow();
    ASSERT_GT(RunUntilScene(kStartBattleScene), 0);
    GameSys& game = *GameSys::Instance();
    const int robots = game.GetCurRobotCnt();
    ASSERT_GT(robots, 0);
    engine::SceneManager::Load(kLoadingScene);
    _engine.Step();  // built at the end of this frame
    _engine.Step();  // started in this one
    auto* loading = engine::Find("LoadingScene")->GetComponent<LoadingScene>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->RosterSize(), robots + 1);
    EXPECT_EQ(loading->Text(), game.MasterName() + " 已就绪");
    EXPECT_EQ(loading->ProgressText(), "1/" + std::to_string(robots + 1) + "已就绪");
    ASSERT_EQ(game.GetCurBattleNames().size(), static_cast<std::size_t>(robots));

    // One name every 0.1 to 0.2 s: the whole roster takes between those bounds.
    const double start = _engine.GetTime().Time;
    ASSERT_GT(RunUntilScene(kBattleScene), 0);
    const double took = _engine.GetTime().Time - start;
    EXPECT_GE(took, 0.1 * robots);
    EXPECT_LE(took, 0.2 * (robots + 1) + 0.1);
}

TEST_F(SceneFlowTest, BattleScenesTakeTheRunsOptionsAndLeadBackToTheStartScene) {
    StartSceneFlow();
    ASSERT_GT(RunUntilScene(kStartBattleScene), 0);
    // Each registration hands its options to the battles it builds; nothing else carries them.
    const struct {
        std::optional<float> BattleSeconds;
        bool Autopilot;
        float Seconds;
    } cases[] = {
        {7.0f, true, 7.0f},
        {std::nullopt, false, 120.0f},  // the authored length, the player steering
    };
    for (const auto& c : cases) {
        BattleSceneOptions options;
        options.BattleSeconds = c.BattleSeconds;
        options.MasterAutopilot = c.Autopilot;
        RegisterSceneFlow(options);
        engine::SceneManager::Load(kBattleScene);
        ASSERT_GT(RunUntilScene(kBattleScene), 0);
        BattleLogic* battle = BattleLogic::Instance();
        ASSERT_NE(battle, nullptr);
        EXPECT_FLOAT_EQ(battle->BattleDurationSeconds, c.Seconds);
        EXPECT_EQ(battle->MasterAutopilotProfile > 0, c.Autopilot);

        auto* wnd = engine::Find("UIBattleEndWnd")->GetComponent<UIBattleEndWnd>();
        ASSERT_NE(wnd, nullptr);
        wnd->OnClickReturnBtn();
        _engine.Step();
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), kStartBattleScene);
    }
}

}  // namespace
}  // namespace game
