// Audio service on the recording backend: stored volumes (defaults, clamping, when they are
// written), the music cross-fade against live volume and mute, the clip cache, missing sounds,
// one-shots on owned sources, and the companion that moves the service.
#include "game/ui/AudioService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/ui/AudioServicePosCtr.h"
#include "tests/support/TempAssetsRoot.h"

namespace game {
namespace {

using engine::NullAudioBackend;

void ForgetStoredVolumes() {
    auto& prefs = engine::PrefStore::Default();
    prefs.DeleteKey(AudioService::MusicVolumeKey);
    prefs.DeleteKey(AudioService::SFXVolumeKey);
    prefs.Save();
}

// What a fresh process reads: the store closed without saving (as a killed process would), then
// opened again from the file.
std::optional<float> StoredOnDisk(const char* key) {
    engine::PrefStore::CloseDefault();
    const auto& prefs = engine::PrefStore::Default();
    return prefs.HasKey(key) ? std::optional<float>(prefs.GetFloat(key)) : std::nullopt;
}

class AudioServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetStoredVolumes();
        Start();
    }
    void TearDown() override {
        _engine.reset();
        ForgetStoredVolumes();
    }

    // A fresh run: new engine, recording backend, the service as the boot scene makes it.
    void Start() {
        _engine.reset();
        _engine = std::make_unique<engine::Engine>();
        auto backend = std::make_unique<NullAudioBackend>();
        backend->StartRecording();
        _backend = backend.get();
        _engine->Audio().SetBackend(std::move(backend));
        _service = AudioService::Create();
    }
    // Frames of exactly `seconds` each until `total` seconds passed.
    void Run(float total, float frame = 0.05f) {
        _engine->SetFrameSeconds(frame);
        const int frames = static_cast<int>(std::lround(total / frame));
        for (int i = 0; i < frames; ++i) {
            _engine->Step();
        }
    }
    float Heard() const { return _backend->MusicVolume(); }

    std::unique_ptr<engine::Engine> _engine;
    NullAudioBackend* _backend = nullptr;
    AudioService* _service = nullptr;
};

TEST_F(AudioServiceTest, StartsWithStoredVolumesClampedAndDefaultsOnAFirstRun) {
    EXPECT_EQ(AudioService::Instance(), _service);
    EXPECT_FLOAT_EQ(_service->MusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(_service->SFXVolume(), 0.5f);
    EXPECT_TRUE(_service->GetGameObject().KeptAcrossLoads());

    struct Case {
        float Stored;
        float Expected;
    };
    const Case cases[] = {
        {0.8f, 0.8f}, {0.0f, 0.0f}, {1.7f, 1.0f}, {-3.0f, 0.0f}, {std::nanf(""), 0.5f}};
    for (const Case& c : cases) {
        _engine.reset();  // the old run writes its volumes as it ends
        engine::PrefStore::Default().SetFloat(AudioService::MusicVolumeKey, c.Stored);
        engine::PrefStore::Default().SetFloat(AudioService::SFXVolumeKey, c.Stored);
        Start();
        EXPECT_FLOAT_EQ(_service->MusicVolume(), c.Expected) << c.Stored;
        EXPECT_FLOAT_EQ(_service->SFXVolume(), c.Expected) << c.Stored;
        EXPECT_FLOAT_EQ(_service->UISource->Volume(), c.Expected) << c.Stored;
    }
}

TEST_F(AudioServiceTest, VolumesAreKeptWhenTheSettingsCloseAndAtQuitEvenIfTheProcessDiesLater) {
    _service->SetMusicVolume(0.3f);
    _service->SetSFXVolume(2.0f);  // a slider cannot store more than full volume
    EXPECT_FLOAT_EQ(_service->SFXVolume(), 1.0f);
    EXPECT_FALSE(StoredOnDisk(AudioService::MusicVolumeKey));  // setting alone writes nothing

    Start();
    _service->SetMusicVolume(0.3f);
    _service->SetSFXVolume(2.0f);
    _service->OnSettingsClosed();
    EXPECT_EQ(StoredOnDisk(AudioService::MusicVolumeKey), 0.3f);
    EXPECT_EQ(StoredOnDisk(AudioService::SFXVolumeKey), 1.0f);

    Start();
    EXPECT_FLOAT_EQ(_service->MusicVolume(), 0.3f);
    _service->SetMusicVolume(0.7f);
    _engine->NotifyQuit();
    EXPECT_EQ(StoredOnDisk(AudioService::MusicVolumeKey), 0.7f);
}

TEST_F(AudioServiceTest, AfterTheAccountIsDeletedTheVolumesAreNeverWrittenBack) {
    _service->SetMusicVolume(0.2f);
    _service->OnSettingsClosed();
    ASSERT_TRUE(StoredOnDisk(AudioService::MusicVolumeKey));

    // The account deletion wipes the store and stops the service's writes.
    _service->StopStoringVolumes();
    engine::PrefStore::Default().DeleteAll();
    engine::PrefStore::Default().Save();
    _service->SetMusicVolume(0.9f);
    _service->OnSettingsClosed();
    _engine->NotifyQuit();
    _engine.reset();  // the service is destroyed with the run
    EXPECT_FALSE(StoredOnDisk(AudioService::MusicVolumeKey));
    EXPECT_FALSE(StoredOnDisk(AudioService::SFXVolumeKey));
}

TEST_F(AudioServiceTest, TheFirstTrackStartsAtOnceAndLoops) {
    _service->PlayBgMusic("bgm");
    EXPECT_EQ(_backend->MusicPath(), "Musics/bgm");
    EXPECT_TRUE(_backend->MusicLoops());
    EXPECT_FLOAT_EQ(Heard(), 0.5f);
    EXPECT_FALSE(_service->IsCrossFading());
}

TEST_F(AudioServiceTest, ACrossFadeGoesOutAndInOverOneSecondAndEndsExactlyOnTheVolume) {
    _service->SetMusicVolume(0.8f);
    _service->PlayBgMusic("bgm");
    _service->PlayBgMusic("bgm1");
    ASSERT_TRUE(_service->IsCrossFading());

    // Frames of 1/16 s (exact in binary): eight to each half of the fade.
    std::vector<float> out;
    _engine->SetFrameSeconds(0.0625);
    while (_backend->MusicPath() == "Musics/bgm") {
        _engine->Step();
        out.push_back(Heard());
        ASSERT_LT(out.size(), 40u);
    }
    // Seven steps down, then the switch, where the new track starts silent.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_FLOAT_EQ(out.front(), 0.8f * (1.0f - 0.125f));
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_LT(out[i], out[i - 1]);
    }
    EXPECT_EQ(out.back(), 0.0f);
    EXPECT_EQ(_backend->MusicPath(), "Musics/bgm1");

    std::vector<float> in;
    while (_service->IsCrossFading()) {
        _engine->Step();
        in.push_back(Heard());
        ASSERT_LT(in.size(), 40u);
    }
    ASSERT_EQ(in.size(), 8u);
    for (std::size_t i = 1; i < in.size(); ++i) {
        EXPECT_GT(in[i], in[i - 1]);
    }
    EXPECT_EQ(Heard(), 0.8f);  // exactly, not a step short
    EXPECT_EQ(_service->FadeGain(), 1.0f);
}

TEST_F(AudioServiceTest, DuringAFadeTheSliderAndMuteStillRuleTheMusic) {
    _service->PlayBgMusic("bgm");
    _service->PlayBgMusic("bgm1");
    Run(0.75f);  // out, switched, a quarter second into the fade-in
    ASSERT_TRUE(_service->IsCrossFading());
    const float gain = _service->FadeGain();
    ASSERT_GT(gain, 0.2f);
    ASSERT_LT(gain, 0.8f);

    _service->SetMusicVolume(1.0f);
    EXPECT_FLOAT_EQ(Heard(), gain);
    _service->EnterMute();  // an advertisement starts mid-fade
    EXPECT_EQ(Heard(), 0.0f);
    for (int i = 0; i < 20; ++i) {
        _engine->Step();
        EXPECT_EQ(Heard(), 0.0f);  // the fade never lifts the mute
    }
    EXPECT_FALSE(_service->IsCrossFading());
    _service->ExitMute();
    EXPECT_EQ(Heard(), 1.0f);
    EXPECT_EQ(_backend->MusicPath(), "Musics/bgm1");
}

TEST_F(AudioServiceTest, ANewRequestMidFadeGoesOnFromTheReachedVolumeAndTheSameTrackStartsOver) {
    _service->PlayBgMusic("bgm");
    _service->PlayBgMusic("bgm1");
    Run(0.25f);
    const float reached = Heard();
    ASSERT_GT(reached, 0.1f);
    ASSERT_LT(reached, 0.4f);
    _service->PlayBgMusic("bgm");       // changed mind: back to the first track
    EXPECT_FLOAT_EQ(Heard(), reached);  // no jump back up
    _engine->Step();
    EXPECT_LT(Heard(), reached);
    Run(2.0f);
    EXPECT_EQ(_backend->MusicPath(), "Musics/bgm");
    EXPECT_FLOAT_EQ(Heard(), 0.5f);

    _backend->ClearCalls();
    _service->PlayBgMusic("bgm");
    Run(2.0f);
    int plays = 0;
    for (const auto& call : _backend->Calls()) {
        plays += call.Kind == NullAudioBackend::CallKind::PlayMusic ? 1 : 0;
    }
    EXPECT_EQ(plays, 1);  // faded out and started again from its beginning
}

TEST_F(AudioServiceTest, TheFadeRunsOnScaledTimeAndHaltsWhileTimeStands) {
    _service->PlayBgMusic("bgm");
    _service->PlayBgMusic("bgm1");
    Run(0.2f);
    const float reached = Heard();
    engine::Time::SetTimeScale(0.0f);
    Run(2.0f);
    EXPECT_FLOAT_EQ(Heard(), reached);
    engine::Time::SetTimeScale(1.0f);
    Run(2.0f);
    EXPECT_FLOAT_EQ(Heard(), 0.5f);
}

TEST_F(AudioServiceTest, WhileMutedNothingNewPlaysAndTheOldTrackRunsOnSilently) {
    engine::GameObject* emitter = engine::GameObject::Create("Digger");
    _service->PlayBgMusic("bgm");
    _service->EnterMute();
    _service->EnterMute();  // twice changes nothing
    EXPECT_TRUE(_service->IsMute());
    EXPECT_EQ(Heard(), 0.0f);
    _service->PlayBgMusic("bgm1");
    _service->PlayUIAudio("anniu");
    _service->PlayAudioOn(*emitter, "shudaoxia");
    Run(2.0f);
    EXPECT_TRUE(_backend->PlayedClips().empty());
    EXPECT_EQ(_backend->MusicPath(), "Musics/bgm");
    EXPECT_TRUE(_backend->IsMusicPlaying());

    _service->ExitMute();
    _service->ExitMute();
    EXPECT_FLOAT_EQ(Heard(), 0.5f);
    EXPECT_EQ(_backend->MusicPath(), "Musics/bgm");  // the ignored change is not remembered
}

TEST_F(AudioServiceTest, SoundsPlayAtTheEffectVolumeOnTheInterfaceOrTheirOwnersSource) {
    _service->SetSFXVolume(0.4f);
    _service->PlayUIAudio("anniu");
    ASSERT_EQ(_backend->PlayedClips(), std::vector<std::string>{"Audios/anniu"});
    EXPECT_FLOAT_EQ(_backend->Calls().back().Volume, 0.4f);
    EXPECT_FALSE(_backend->Calls().back().Position);  // interface sounds are not placed

    // A digger's own emitter: added once, placed in the world, kept at the effect volume.
    engine::GameObject* digger = engine::GameObject::Create("Digger");
    _service->PlayAudioOn(*digger, "Audios/DropInPit_Thud");  // a table's resource path
    _service->PlayAudioOn(*digger, "shudaoxia");              // a sound name
    auto* source = digger->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->Spatial);
    EXPECT_EQ(digger->GetComponents<engine::AudioSource>().size(), 1u);
    const auto played = _backend->PlayedClips();
    EXPECT_EQ(played, (std::vector<std::string>{"Audios/anniu", "Audios/DropInPit_Thud",
                                                "Audios/shudaoxia"}));
    EXPECT_TRUE(_backend->Calls().back().Position);
    EXPECT_FLOAT_EQ(source->Volume(), 0.4f);

    // An owner's source that was set otherwise takes the effect volume and keeps it.
    auto* own = engine::GameObject::Create("Tree")->AddComponent<engine::AudioSource>();
    own->SetVolume(1.0f);
    _service->PlayAudio("shudaoxia", *own);
    EXPECT_FLOAT_EQ(own->Volume(), 0.4f);
    _service->SetSFXVolume(0.9f);
    EXPECT_FLOAT_EQ(_service->UISource->Volume(), 0.9f);
}

TEST_F(AudioServiceTest, FoundClipsAreCachedMissingOnesLoggedOnceAndLookedForAgain) {
    testsupport::TempAssetsRoot root("audio_service");
    std::filesystem::create_directories(root.Path() / "Audios");
    std::ofstream(root.Path() / "Audios" / "Here.wav") << "RIFF";
    engine::LogCapture log;

    const std::int64_t before = _backend->ClipRequests();
    const engine::AudioClip here = _service->GetClip("Here");
    ASSERT_TRUE(here);
    EXPECT_EQ(_service->GetClip("Here"), here);
    EXPECT_EQ(_backend->ClipRequests(), before + 1);

    _service->PlayUIAudio("Later");
    _service->PlayUIAudio("Later");
    EXPECT_TRUE(_backend->PlayedClips().empty());
    EXPECT_EQ(_backend->ClipRequests(), before + 3);
    int lines = 0;
    for (const auto& line : log.Lines()) {
        lines += line.Text.find("Audios/Later") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);

    std::ofstream(root.Path() / "Audios" / "Later.wav") << "RIFF";
    _service->PlayUIAudio("Later");
    EXPECT_EQ(_backend->PlayedClips(), std::vector<std::string>{"Audios/Later"});

    // A missing track leaves the music as it was.
    std::filesystem::create_directories(root.Path() / "Musics");
    std::ofstream(root.Path() / "Musics" / "Tune.mid") << "MThd";
    _service->PlayBgMusic("Tune");
    _service->PlayBgMusic("NoSuchTune");
    Run(2.0f);
    EXPECT_EQ(_backend->MusicPath(), "Musics/Tune");
    EXPECT_FALSE(_service->IsCrossFading());
}

TEST_F(AudioServiceTest, ANewBackendCarriesOnWithTheMusicAskedForLast) {
    _service->PlayBgMusic("bgm1");
    const engine::AudioClip old = _service->GetClip("anniu");
    auto next = std::make_unique<NullAudioBackend>();
    next->StartRecording();
    NullAudioBackend* fresh = next.get();
    _engine->Audio().SetBackend(std::move(next));
    _engine->Step();
    EXPECT_EQ(fresh->MusicPath(), "Musics/bgm1");
    EXPECT_FLOAT_EQ(fresh->MusicVolume(), 0.5f);
    EXPECT_NE(_service->GetClip("anniu"), old);
    _service->PlayUIAudio("anniu");
    EXPECT_EQ(fresh->PlayedClips(), std::vector<std::string>{"Audios/anniu"});
}

TEST_F(AudioServiceTest, ThePositionCompanionMovesTheServiceToItsObjectAndBackWhenItGoes) {
    auto* anchor = engine::GameObject::Create("Master");
    anchor->AddComponent<AudioServicePosCtr>();
    anchor->GetTransform().SetPosition({4.0f, 0.0f, 7.0f});
    _engine->Step();
    EXPECT_EQ(_service->RootTf->Position(), glm::vec3(4.0f, 0.0f, 7.0f));
    anchor->GetTransform().SetPosition({5.0f, 1.0f, 2.0f});
    _engine->Step();
    EXPECT_EQ(_service->RootTf->Position(), glm::vec3(5.0f, 1.0f, 2.0f));
    engine::Destroy(anchor);
    _engine->Step();
    EXPECT_EQ(_service->RootTf->Position(), glm::vec3(0.0f));

    // Without a service nothing happens.
    auto* lonely = engine::GameObject::Create("Other")->AddComponent<AudioServicePosCtr>();
    lonely->Init(nullptr);
    lonely->SetAudioServicePos({1.0f, 1.0f, 1.0f});
    EXPECT_EQ(_service->RootTf->Position(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace game
