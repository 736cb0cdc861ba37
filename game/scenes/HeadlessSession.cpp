// Headless battles: a fresh engine on a virtual clock, the real scene flow, and a driver that
// presses the buttons a player would press and reports each battle as it ends.
#include "game/scenes/HeadlessSession.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Presenter.h"
#include "engine/platform/Window.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/match/BattleScene.h"
#include "game/battle/match/BattleSummary.h"
#include "game/battle/match/TerrainDump.h"
#include "game/battle/match/UIBattleEndWnd.h"
#include "game/battle/replay/BattleRecorder.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/MapRoot.h"
#include "game/progress/GameSys.h"
#include "game/scenes/BootPlatform.h"
#include "game/scenes/GameSession.h"
#include "game/scenes/SceneFlow.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/StartBattleScene.h"

namespace game {

namespace {

using WallClock = std::chrono::steady_clock;

// Plays the part of the player between battles and records each battle's end.
class HeadlessDriver : public engine::Component {
public:
    const HeadlessConfig* Config = nullptr;
    const std::function<void(const BattleReport&)>* OnReport = nullptr;
    int Reported = 0;
    bool Failed = false;
    std::string Error;
    nlohmann::ordered_json Terrain;

    void Update() override {
        const std::string& scene = engine::SceneManager::ActiveSceneName();
        if (scene != _scene) {
            _scene = scene;
            _framesInScene = 0;
            _subscribed = false;
            _watchedMap = nullptr;  // a new scene's map may sit where the last one was
        }
        ++_framesInScene;
        if (scene == kStartBattleScene && _framesInScene == 2) {
            // Progress is loaded by now: the chosen start takes the path a battle's change
            // takes, so the stored record keeps its name and the key list its order.
            if (Config->HardLevel && !_hardLevelApplied) {
                _hardLevelApplied = true;
                if (GameSys* gameSys = GameSys::Instance()) {
                    gameSys->MoveCurHardLvIdTo(*Config->HardLevel);
                }
            }
            if (auto* start = FindComponent<StartBattleScene>("StartBattleScene")) {
                start->OnClickStartBattleBtn();
            }
        } else if (scene == kBattleScene) {
            UpdateBattle();
        }
    }

private:
    template <class T>
    static T* FindComponent(const char* objectName) {
        engine::GameObject* go = engine::Find(objectName);
        return go != nullptr ? go->GetComponent<T>() : nullptr;
    }

    void UpdateBattle() {
        WatchTerrain();
        BattleLogic* battle = BattleLogic::Instance();
        if (battle == nullptr) {
            return;
        }
        if (!_subscribed) {
            _subscribed = true;
            _ended = false;
            _wallStart = WallClock::now();
            _simStart = engine::Engine::Get().GetTime().Time;
            _current = BattleReport{};
            _current.Battle = Reported + 1;
            _current.Seed = Config->Seed;
            _current.HardLevelBefore = GameSys::Instance()->CurHardLvId();
            battle->BattleEndEvent.Add(this, &HeadlessDriver::OnBattleEnd);
            // The length the controller actually runs, plus the dressing second, one frame per
            // robot and a generous margin.
            _frameLimit = static_cast<std::int64_t>((battle->BattleDuration() + 60.0f) * 60.0f);
        }
        if (battle->IsRefused()) {
            Fail("the battle scene was refused (see the log)");
            return;
        }
        if (!_ended && _framesInScene > _frameLimit) {
            Fail("a battle did not end within its time");
            return;
        }
        // The end window is open: one frame later the player goes back for the next battle.
        if (_ended && Reported < Config->Battles && _framesInScene == _endFrame + 1) {
            if (auto* wnd = FindComponent<UIBattleEndWnd>("UIBattleEndWnd")) {
                wnd->OnClickReturnBtn();
            }
        }
    }

    // Links the watcher to a new map's layers before its diggers start carving (they wait
    // for the battle's dressing second).
    void WatchTerrain() {
        MapRoot* map = MapRoot::Instance();
        if (Config->Watcher == nullptr || map == nullptr || map == _watchedMap) {
            return;
        }
        _watchedMap = map;
        for (DTerrain* layer : {map->TopLayer.Get(), map->MidLayer.Get()}) {
            if (layer != nullptr) {
                layer->Watch(Config->Watcher);
            }
        }
    }

    void OnBattleEnd(DigPlayer* /*master*/, const std::vector<DigPlayer*>& /*robots*/) {
        BattleLogic* battle = BattleLogic::Instance();
        _ended = true;
        _endFrame = _framesInScene;
        FinishBattleReport(*battle, _simStart, _wallStart, _current);
        ++Reported;
        if (Reported == Config->Battles && Config->DumpTerrain) {
            Terrain = DumpTerrain();
        }
        (*OnReport)(_current);
    }

    void Fail(std::string why) {
        if (!Failed) {
            Failed = true;
            Error = std::move(why);
        }
    }

    std::string _scene;
    const MapRoot* _watchedMap = nullptr;
    std::int64_t _framesInScene = 0;
    std::int64_t _frameLimit = 0;
    std::int64_t _endFrame = 0;
    bool _subscribed = false;
    bool _hardLevelApplied = false;
    bool _ended = false;
    WallClock::time_point _wallStart;
    double _simStart = 0;
    BattleReport _current;
};

}  // namespace

HeadlessResult RunHeadlessBattles(const HeadlessConfig& config,
                                  const std::function<void(const BattleReport&)>& onReport) {
    HeadlessResult result;
    if (!OpenProgressStore(config.DataDir)) {
        result.Error = "cannot write the preference store in " + config.DataDir.string();
        return result;
    }

    BattleSceneOptions battle;
    battle.BattleSeconds = config.BattleSeconds;
    battle.MasterAutopilot = !config.Steering;
    battle.Steering = config.Steering;
    std::shared_ptr<BattleRecorder> recorder;
    if (!config.RecordFile.empty()) {
        recorder = BattleRecorder::Create(config.RecordFile, config.Seed);
        battle.OnBuilt = recorder->Hook();
    }

    int reported = 0;
    {
        engine::EngineOptions engineOptions;
        engineOptions.Seed = config.Seed;
        engineOptions.StepLanes = config.StepLanes;
        engine::Engine engine(std::move(engineOptions));
        engine::PhysicsSystem physics(engine);
        RegisterSceneFlow(battle);

        auto* driverObject = engine::GameObject::Create("HeadlessDriver");
        engine::DontDestroyOnLoad(driverObject);
        auto* driver = driverObject->AddComponent<HeadlessDriver>();
        driver->Config = &config;
        driver->OnReport = &onReport;

        // A simulated window runs the whole view and interface path on the null renderer.
        std::optional<engine::NullWindow> window;
        std::optional<engine::Presenter> presenter;
        if (config.DrawInto != nullptr) {
            // Desktop focus changes must not pause a measured run.
            engine::PresenterOptions options;
            options.ScriptedInput = true;
            presenter.emplace(engine, *config.DrawInto, options);
        } else if (config.WindowSize) {
            window.emplace(*config.WindowSize);
            presenter.emplace(engine, *window);
        }

        // No player to ask for consent in a run without one.
        SetBootPlatform(UnattendedBootPlatform());
        StartSceneFlow();
        while (driver->Reported < config.Battles && !driver->Failed) {
            if (config.FrameNanos) {
                engine.GetVirtualClock()->AdvanceNanos(config.FrameNanos());
                engine.RunFrame();
            } else {
                engine.Step();
            }
            if (recorder != nullptr && !recorder->Error().empty()) {
                break;
            }
            if (config.AfterFrame && !config.AfterFrame()) {
                break;
            }
        }
        reported = driver->Reported;
        if (driver->Failed) {
            result.Error = driver->Error;
        } else if (recorder != nullptr && !recorder->Error().empty()) {
            result.Error = recorder->Error();
        }
        result.Terrain = std::move(driver->Terrain);
        engine.Destroy(driverObject);
        EndScenes(engine);
    }
    CloseProgressStore();
    result.Ok = result.Error.empty() && reported == config.Battles;
    return result;
}

}  // namespace game
