// The game's sounds as a player meets them: every sound name the code and the tables give
// exists as an asset, and a whole run through the scenes plays the start music, the battle
// music, a digger's fall sound, the end sound and the return click, without changing the battle's
// outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefStore.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/match/BattleScene.h"
#include "game/battle/match/BattleSummary.h"
#include "game/battle/match/UIBattleEndWnd.h"
#include "game/battle/world/DTreeUnit.h"
#include "game/battle/world/DigPlayer.h"
#include "game/config/CfgLoader.h"
#include "game/config/SkinCfg.h"
#include "game/core/SaveSys.h"
#include "game/progress/GameSys.h"
#include "game/scenes/BootPlatform.h"
#include "game/scenes/SceneFlow.h"
#include "game/scenes/SceneNames.h"
#include "game/scenes/StartBattleScene.h"
#include "game/ui/AudioService.h"
#include "game/ui/UIAudioCfg.h"

namespace game {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = VALDRIX_SOURCE_DIR;

// Accepts both spellings in use: "anniu" becomes "Audios/anniu", while "Audios/DropInPit_Soft" is
// taken as it stands. rfind with position 0 matches only at the start of the string.
bool ClipExists(const std::string& reference) {
    const std::string path = reference.rfind("Audios/", 0) == 0 ? reference : "Audios/" + reference;
    return !engine::Resources::Resolve(path, {".wav", ".ogg"}).empty();
}

bool MusicExists(const std::string& name) {
    return !engine::Resources::Resolve("Musics/" + name, {".mid", ".ogg"}).empty();
}

// A file that can't be opened yields an empty string, not an error, so it simply adds no names to
// the scan.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Gathers names from four places: literals in calls, the constants in SoundNames.h, a default on
// DTreeUnit and two config tables. Misses are collected rather than asserted one by one, so a
// single run lists them all.
TEST(GameSounds, EverySoundTheCodeAndTablesNameExists) {
    engine::Resources::SetRoot(kSource / "assets");
    std::vector<std::string> missing;
    int checked = 0;
    auto check = [&](bool exists, const std::string& what) {
        ++checked;
        if (!exists) {
            missing.push_back(what);
        }
    };

    // Names written into calls that play them.
    const std::regex call(
        R"re(\b(PlayUIAudio|PlayBgMusic|PlayAudioOn|PlayAudio|PlaySound|GetClip)\s*\([^;"]*"([^"]*)")re");
    // The pattern takes the first quoted string of a call, skipping earlier arguments and line
    // breaks but stopping at a semicolon. PlaySound(obj, "Audios/DropInPit_Soft") gives the
    // function in group 1 and the clip in group 2. A call that passes a constant doesn't match,
    // which is why SoundNames.h is read separately below.
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "game")) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") {
            continue;
        }
        // The text needs a name of its own: the regex iterators point into it for the whole inner
        // loop.
        const std::string text = ReadAll(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
            const std::string name = (*it)[2];
            const bool music = (*it)[1] == "PlayBgMusic";
            check(music ? MusicExists(name) : ClipExists(name),
                  entry.path().filename().string() + ": " + name);
        }
    }
    // The named constants: each is a track or a sound.
    const std::regex constant(R"re(=\s*"([^"]+)")re");
    const std::string names = ReadAll(kSource / "game/ui/SoundNames.h");
    // A constant doesn't say which kind it is, so being found as either music or a clip is enough.
    for (std::sregex_iterator it(names.begin(), names.end(), constant), end; it != end; ++it) {
        const std::string name = (*it)[1];
        check(MusicExists(name) || ClipExists(name), "SoundNames.h: " + name);
    }
    // Authored defaults and tables.
    check(ClipExists(DTreeUnit().FallDownSoundName), "DTreeUnit: FallDownSoundName");
    SkinCfg skins;
    // Asserted, because a table that failed to load could leave no entries and the loop below
    // would then check nothing.
    ASSERT_TRUE(LoadCfg(skins));
    for (const auto& entry : skins.Entries) {
        check(ClipExists(entry.DropInPitClip), "SkinCfg: " + entry.DropInPitClip);
    }
    UIAudioCfg buttons;
    ASSERT_TRUE(buttons.Load());
    for (const auto& data : buttons.AudioDatas) {
        check(ClipExists(data.ResName), "UIButtonCfg: " + data.ResName);
    }
    // The lambda that joins the names runs only when the expectation fails.
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string all;
        for (const auto& m : missing) {
            all += m + "\n";
        }
        return all;
    }();
    // Guards against an empty pass: if the patterns stopped matching, nothing would be missing
    // either, but the count would drop below 20.
    EXPECT_GE(checked, 20);
}

// One run: boot, start scene, loading, a short battle with the master on autopilot, the end
// window, and the way back to the start scene.
struct RunResult {
    // Stays empty if the battle never ended, which the caller uses to tell a finished run from a
    // stuck one.
    std::string StateHash;
    std::string StartMusic;
    std::string BattleMusic;
    std::string MusicAfterReturn;
    std::vector<std::string> Clips;
    // True once the fall clip was played with a position, not just played.
    bool FallSoundPlaced = false;
};

// Plays the same seeded battle with or without a recording backend, so the two results can be
// compared. Everything else that could steer the battle has to be equal in both runs.
RunResult PlayOneBattle(bool listen) {
    RunResult result;
    // Progress, save data and preferences left by an earlier test or by the first run would give
    // the two battles different starting points.
    GameSys::Destroy();
    SaveSys::ResetInstance();
    engine::PrefStore::Default().DeleteAll();
    engine::PrefStore::Default().Save();
    BattleSceneOptions battleOptions;
    battleOptions.BattleSeconds = 6.0f;
    battleOptions.MasterAutopilot = true;
    {
        engine::EngineOptions engineOptions;
        engineOptions.Seed = 11;
        engine::Engine engine(std::move(engineOptions));
        engine::PhysicsSystem physics(engine);
        engine::NullAudioBackend* backend = nullptr;
        if (listen) {
            auto recording = std::make_unique<engine::NullAudioBackend>();
            recording->StartRecording();
            // The raw pointer is taken before the move hands ownership to the engine, so it may
            // only be used inside this block.
            backend = recording.get();
            engine.Audio().SetBackend(std::move(recording));
        }
        SetBootPlatform(UnattendedBootPlatform());
        RegisterSceneFlow(battleOptions);
        StartSceneFlow();
        bool started = false;
        bool fell = false;
        bool returned = false;
        int startFrames = 0;
        // The frame limit makes a flow that gets stuck end with unset fields instead of hanging
        // the test.
        for (int frame = 0; frame < 6000; ++frame) {
            engine.Step();
            const std::string& scene = engine::SceneManager::ActiveSceneName();
            // Always empty in the silent run, so that run never meets the exit condition at the
            // bottom of the loop and goes through all 6000 frames.
            const std::string music = backend != nullptr ? backend->MusicPath() : "";
            // The start scene starts on its first frame; the player presses start after it.
            if (scene == kStartBattleScene && !started && ++startFrames == 2) {
                started = true;
                result.StartMusic = music;
                engine::Find("StartBattleScene")->GetComponent<StartBattleScene>()->StartBattle();
            }
            BattleLogic* battle = BattleLogic::Instance();
            // What a digger's fall plays through the battle's sound hook.
            if (scene == kBattleScene && battle != nullptr && battle->HasBegun() && !fell) {
                // Played once in both runs, not only the recorded one, so that the call itself
                // can't make the two hashes differ.
                fell = true;
                battle->PlaySound(battle->AllPlayers().front()->GetGameObject(),
                                  "Audios/DropInPit_Soft");
            }
            if (scene == kBattleScene && battle != nullptr && battle->HasEnded() && !returned) {
                returned = true;
                // Hash and music are taken before the click, because the click starts the way out
                // of the battle scene. The returned flag keeps it to a single click.
                result.StateHash = BattleStateHash(*battle);
                result.BattleMusic = music;
                engine::Find("UIBattleEndWnd")->GetComponent<UIBattleEndWnd>()->OnClickReturnBtn();
            }
            // The start scene plays the same track before the battle, so the returned flag is what
            // tells the second visit from the first. The loop goes on until the music has switched
            // too, not just the scene.
            if (returned && scene == kStartBattleScene && music == "Musics/bgm") {
                result.MusicAfterReturn = music;
                break;
            }
        }
        if (backend != nullptr) {
            result.Clips = backend->PlayedClips();
            for (const auto& call : backend->Calls()) {
                if (call.Path == "Audios/DropInPit_Soft" && call.Position) {
                    result.FallSoundPlaced = true;
                }
            }
        }
        // Objects are destroyed and swept here, while the engine and physics they may depend on
        // still exist.
        for (engine::GameObject* root : engine.RootObjects()) {
            engine.Destroy(root);
        }
        engine.SweepDestroyed();
    }
    GameSys::Destroy();
    SaveSys::ResetInstance();
    return result;
}

TEST(GameSounds, AWholeRunPlaysItsMusicAndSoundsWithoutChangingTheBattle) {
    const RunResult silent = PlayOneBattle(false);
    const RunResult heard = PlayOneBattle(true);
    // Two runs that both failed to finish would have equal, empty hashes, so the comparison below
    // means something only after this check.
    ASSERT_FALSE(silent.StateHash.empty());
    EXPECT_EQ(heard.StateHash, silent.StateHash);

    EXPECT_EQ(heard.StartMusic, "Musics/bgm");
    EXPECT_EQ(heard.BattleMusic, "Musics/bgm1");
    EXPECT_EQ(heard.MusicAfterReturn, "Musics/bgm");
    EXPECT_TRUE(heard.FallSoundPlaced);
    const auto count = [&](const std::string& clip) {
        return std::count(heard.Clips.begin(), heard.Clips.end(), clip);
    };
    // Exactly one: a sound started again on each frame of the end window would fail here.
    EXPECT_EQ(count("Audios/youxijieshu"), 1);
    EXPECT_EQ(count("Audios/anniu"), 1);
    // The end sound comes before the click that leaves the window.
    const auto end = std::find(heard.Clips.begin(), heard.Clips.end(), "Audios/youxijieshu");
    const auto click = std::find(heard.Clips.begin(), heard.Clips.end(), "Audios/anniu");
    // A clip that was never played gives the end iterator, so a missing click would pass this
    // line; the counts above rule that out.
    EXPECT_LT(end, click);
}

}  // namespace
}  // namespace game
