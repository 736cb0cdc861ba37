// The SDL_mixer backend on SDL's dummy audio driver (set here, so no sound card is needed):
// the committed sounds and tunes load and play, MIDI goes through the system's sound font, and
// the mixer's audio-thread notifications arrive through the main-thread queue.
#include "engine/audio/sdl/SdlAudioBackend.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SdlAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        Resources::SetRoot(VALDRIX_SOURCE_DIR "/assets");
        std::string why;
        auto backend = SdlAudioBackend::Open(why);
        ASSERT_NE(backend, nullptr) << why;
        _backend = backend.get();
        _engine.Audio().SetBackend(std::move(backend));
    }
    void TearDown() override { _engine.Audio().SetBackend(nullptr); }

    // Runs frames (draining the main-thread queue) until `done` or about two seconds passed.
    template <class Pred>
    bool RunUntil(Pred done) {
        for (int i = 0; i < 200; ++i) {
            _engine.Step();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    Engine _engine;
    SdlAudioBackend* _backend = nullptr;
};

TEST_F(SdlAudioBackendTest, EveryCommittedSoundAndTuneLoads) {
    LogCapture log;
    int clips = 0;
    for (const auto& entry : fs::directory_iterator(Resources::Root() / "Audios")) {
        const std::string path = "Audios/" + entry.path().stem().string();
        EXPECT_TRUE(_backend->LoadClip(path)) << path;
        ++clips;
    }
    EXPECT_GE(clips, 13);
    ASSERT_FALSE(_backend->SoundFont().empty()) << "no General MIDI sound font installed";
    for (const auto& entry : fs::directory_iterator(Resources::Root() / "Musics")) {
        const std::string path = "Musics/" + entry.path().stem().string();
        EXPECT_TRUE(_backend->LoadMusic(path)) << path;
    }
    EXPECT_FALSE(log.Contains("stays silent")) << log.Lines().front().Text;
}

TEST_F(SdlAudioBackendTest, OneShotsPlayOnFreeChannelsAndTheirEndingReachesTheMainThread) {
    const AudioClip click = _backend->LoadClip("Audios/anniu");           // 60 ms
    const AudioClip flourish = _backend->LoadClip("Audios/youxijieshu");  // 1.5 s
    ASSERT_TRUE(click);
    ASSERT_TRUE(flourish);
    auto* go = GameObject::Create("Emitter");
    auto* source = go->AddComponent<AudioSource>();
    source->SetVolume(0.5f);
    source->PlayOneShot(click);
    source->PlayOneShot(click);  // overlapping plays take two channels
    ASSERT_TRUE(RunUntil([&] { return _backend->VoicesEnded() >= 2; }));

    // A placed sound, and a volume change while it sounds.
    source->Spatial = true;
    source->PlayOneShot(flourish);
    source->SetVolume(0.1f);
    EXPECT_GE(_backend->ActiveVoices(), 1);

    // More sounds at once than channels: the extra ones are skipped, nothing breaks.
    for (int i = 0; i < SdlAudioBackend::kChannels + 4; ++i) {
        source->PlayOneShot(flourish);
    }
    EXPECT_EQ(_backend->ActiveVoices(), SdlAudioBackend::kChannels);
    EXPECT_GE(_backend->DroppedOneShots(), 4);
}

TEST_F(SdlAudioBackendTest, MidiMusicPlaysLoopsAndStops) {
    auto* go = GameObject::Create("Music");
    auto* music = go->AddComponent<MusicSource>();
    music->SetClip(_backend->LoadMusic("Musics/bgm1"));
    music->Loop = true;
    music->SetVolume(0.5f);
    music->Play();
    EXPECT_TRUE(music->IsPlaying());
    _engine.RunFrames(5);
    EXPECT_TRUE(music->IsPlaying());
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
    ASSERT_TRUE(RunUntil([&] { return _backend->MusicEndings() >= 1; }));
}

TEST_F(SdlAudioBackendTest, ASecondMixerIsRefusedAndABrokenFileStaysSilent) {
    std::string why;
    EXPECT_EQ(SdlAudioBackend::Open(why), nullptr);
    EXPECT_NE(why, "");
    // The engine asked again keeps its open device.
    EXPECT_TRUE(InstallDeviceAudio(_engine));
    EXPECT_EQ(&_engine.Audio().Backend(), _backend);

    // A file with a sound's name that is not a sound: one warning, no clip, the game goes on.
    const fs::path dir =
        fs::temp_directory_path() / ("valdrix_sdl_audio_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Audios");
    { std::ofstream(dir / "Audios" / "Broken.wav") << "not a wave file"; }
    Resources::SetRoot(dir);
    LogCapture log;
    EXPECT_FALSE(_backend->LoadClip("Audios/Broken"));
    EXPECT_TRUE(log.Contains("cannot play sound"));
    Resources::SetRoot(VALDRIX_SOURCE_DIR "/assets");
    fs::remove_all(dir);
}

TEST(SdlAudioDevice, NoDeviceLeavesTheGameSilentWithOneLogLine) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine engine;
    LogCapture log;
    EXPECT_FALSE(InstallDeviceAudio(engine));
    EXPECT_EQ(engine.Audio().Backend().Name(), "null");
    EXPECT_FALSE(InstallDeviceAudio(engine));
    EXPECT_EQ(log.Count(log.Lines().empty() ? "" : log.Lines().front().Text), 1);
    EXPECT_TRUE(log.Contains("the game runs silent"));
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace engine
