// Account deletion against the program's own store: confirmed, every record and setting is
// gone from the file, no later writer (quit saves, volumes, a counter) brings a key back, the
// program is asked to quit, and the next start is a new player.
#include "game/ui/UIDelAccount.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/io/AppDirs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "game/core/SaveSys.h"
#include "game/progress/GameSys.h"
#include "game/ui/AudioService.h"
#include "game/ui/UIButton.h"
#include "game/ui/UiFactory.h"

namespace game {
namespace {

// Which of the account's keys the store's file holds right now, read as a fresh process would.
std::vector<std::string> KeysOnDisk() {
    const engine::PrefStore reader(engine::AppDirs::DataDir() / engine::PrefStore::kFileName);
    std::vector<std::string> found;
    for (const char* key :
         {"GameSysStorage", "SkinSysStorage", "MapSysStorage", "SaveSys",
          AudioService::MusicVolumeKey, AudioService::SFXVolumeKey, "RewardAdCount"}) {
        if (reader.HasKey(key)) {
            found.emplace_back(key);
        }
    }
    return found;
}

class DelAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PrefStore::CloseDefault();
        SaveSys::ResetInstance();
        _engine = std::make_unique<engine::Engine>();
        _engine->Audio().SetBackend(std::make_unique<engine::NullAudioBackend>());
        AudioService::Create();
        GameSys::Init();
        _canvas = ui::MakeCanvas("TestCanvas", 0);
        engine::GameObject* slot = engine::GameObject::Create("Slot", _canvas);
        _screen = UIDelAccount::Build(*_canvas, *slot);
        _engine->Step();
    }
    void TearDown() override {
        GameSys::Destroy();
        _engine.reset();
        // Later tests get an open, writable store again.
        engine::PrefStore::CloseDefault();
        SaveSys::ResetInstance();
    }

    std::unique_ptr<engine::Engine> _engine;
    engine::GameObject* _canvas = nullptr;
    UIDelAccount* _screen = nullptr;
};

TEST_F(DelAccountTest, ConfirmingDeletesEverythingForGoodAndQuits) {
    // A player with progress, volumes and a counter kept by some other service.
    GameSys& game = *GameSys::Instance();
    game.SetMasterName("老王");
    game.SkinSys().Unlock(2);
    game.MoveCurHardLvIdTo(3);  // saves
    AudioService::Instance()->SetMusicVolume(0.2f);
    AudioService::Instance()->Dump();
    engine::PrefStore::Default().SetInt("RewardAdCount", 4);
    engine::PrefStore::Default().Save();
    ASSERT_EQ(KeysOnDisk().size(), 7u);

    EXPECT_FALSE(_screen->_openBtn.Get()->GetGameObject().ActiveSelf());  // hidden until shown
    EXPECT_FALSE(_screen->IsOpen());
    _screen->Open();
    _screen->_closeBtn.Get()->OnClickEvent.Raise();
    EXPECT_FALSE(_screen->IsOpen());
    EXPECT_EQ(KeysOnDisk().size(), 7u);  // closing changed nothing
    EXPECT_FALSE(_engine->QuitRequested());

    _screen->Open();
    _screen->_confirmBtn.Get()->OnClickEvent.Raise();
    EXPECT_TRUE(_engine->QuitRequested());
    EXPECT_TRUE(KeysOnDisk().empty());

    // Everything that still runs before the process ends tries to write.
    game.SetMasterName("ghost");
    EXPECT_FALSE(game.Save());
    AudioService::Instance()->SetMusicVolume(0.9f);
    _engine->NotifyQuit();
    engine::PrefStore::Default().SetInt("RewardAdCount", 5);
    engine::PrefStore::Default().Save();
    _screen->DelAccount();  // a second confirmation is nothing new
    EXPECT_TRUE(KeysOnDisk().empty());

    // The next start is a new player.
    GameSys::Destroy();
    engine::PrefStore::CloseDefault();
    SaveSys::ResetInstance();
    GameSys::Init();
    GameSys& fresh = *GameSys::Instance();
    EXPECT_EQ(fresh.MasterName(), "Tumblewick");
    EXPECT_EQ(fresh.CurHardLvId(), 1);
    EXPECT_EQ(fresh.SkinSys().CurSkinId(), 1);
    EXPECT_FALSE(fresh.SkinSys().HasUnlocked(2));
    EXPECT_EQ(fresh.MapSys().CurMapId(), 1);
    EXPECT_FALSE(engine::PrefStore::Default().HasKey(AudioService::MusicVolumeKey));
}

}  // namespace
}  // namespace game
