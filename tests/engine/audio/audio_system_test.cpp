// The engine's sound without a device: loading by resource path, the silent backend's state and
// call list, sources, the one music stream and listener-relative placement.
#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "tests/support/TempAssetsRoot.h"

namespace engine {
namespace {

// A file under the temporary assets root; the silent backend only needs it to exist.
void Write(const testsupport::TempAssetsRoot& root, const std::string& path,
           const std::string& text) {
    const auto file = root.Path() / path;
    // The clip paths have a folder in them, and a stream does not create missing folders.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class AudioSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<NullAudioBackend>();
        backend->StartRecording();
        // Taken before the move, which leaves the unique pointer empty. The engine's audio owns
        // the backend from then on, so this pointer must not be used after a test has set another
        // one.
        _backend = backend.get();
        _engine.Audio().SetBackend(std::move(backend));
    }

    Engine _engine;
    NullAudioBackend* _backend = nullptr;
};

TEST_F(AudioSystemTest, AFreshEngineIsSilentAndKeepsNoList) {
    // A second engine beside the fixture's, whose backend is already recording and so could not
    // show how an engine starts out.
    Engine fresh;
    auto* backend = dynamic_cast<NullAudioBackend*>(&fresh.Audio().Backend());
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(backend->IsHeard());
    auto* go = GameObject::Create("Emitter");
    auto* source = go->AddComponent<AudioSource>();
    source->PlayOneShot(backend->LoadClip("Audios/anniu"));
    EXPECT_TRUE(backend->Calls().empty());
    // One-shots are counted even while no list is kept, so silence can be told from nothing having
    // been asked for.
    EXPECT_EQ(backend->OneShotCount(), 1);
}

TEST_F(AudioSystemTest, ClipsLoadOncePerPathAndMissingOnesAreLoggedOnceAndLookedForAgain) {
    testsupport::TempAssetsRoot root("audio");
    Write(root, "Audios/Here.wav", "RIFF");
    LogCapture log;

    const AudioClip a = _backend->LoadClip("Audios/Here");
    EXPECT_TRUE(a);
    // The same path gives the same handle again, not a second clip.
    EXPECT_EQ(_backend->LoadClip("Audios/Here"), a);
    EXPECT_EQ(_backend->PathOf(a), "Audios/Here");

    EXPECT_FALSE(_backend->LoadClip("Audios/Later"));
    // Asked twice on purpose: both calls fail, but the log must hold a single line about it.
    EXPECT_FALSE(_backend->LoadClip("Audios/Later"));
    int lines = 0;
    for (const auto& line : log.Lines()) {
        lines += line.Text.find("'Audios/Later'") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);

    Write(root, "Audios/Later.ogg", "OggS");
    // A failed load is not remembered as final, so a file that turns up later is found without a
    // restart.
    EXPECT_TRUE(_backend->LoadClip("Audios/Later"));
    EXPECT_TRUE(_backend->LoadMusic("Audios/Later"));  // music takes .ogg too
    EXPECT_FALSE(_backend->LoadMusic("Audios/Here"));  // but not .wav
}

TEST_F(AudioSystemTest, HandlesOfAnotherBackendPlayNothing) {
    testsupport::TempAssetsRoot root("audio");
    Write(root, "Audios/Pop.wav", "RIFF");
    NullAudioBackend other;
    const AudioClip foreign = other.LoadClip("Audios/Pop");
    ASSERT_TRUE(foreign);
    // A handle is valid just for the backend that made it; another one does not know its path.
    EXPECT_EQ(_backend->PathOf(foreign), "");
    const AudioSourceId source = _backend->CreateSource();
    _backend->PlayOneShot(source, foreign, std::nullopt);
    // The other way round from the call above: there the clip was foreign, here it is the source.
    // Either one is enough for nothing to play.
    _backend->PlayOneShot(other.CreateSource(), _backend->LoadClip("Audios/Pop"), std::nullopt);
    EXPECT_TRUE(_backend->PlayedClips().empty());
}

TEST_F(AudioSystemTest, SourceVolumeIsClampedKeptAndGivenToItsSounds) {
    testsupport::TempAssetsRoot root("audio");
    Write(root, "Audios/Pop.wav", "RIFF");
    auto* go = GameObject::Create("Emitter");
    auto* source = go->AddComponent<AudioSource>();
    source->SetVolume(1.7f);
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    // NaN needs its own care, because its comparisons are all false and a plain clamp would let it
    // through to the backend. It counts as silence.
    source->SetVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(source->Volume(), 0.0f);
    source->SetVolume(0.25f);
    source->PlayOneShot(_backend->LoadClip("Audios/Pop"));
    ASSERT_EQ(_backend->PlayedClips(), std::vector<std::string>{"Audios/Pop"});
    const auto& play = _backend->Calls().back();
    EXPECT_FLOAT_EQ(play.Volume, 0.25f);
    EXPECT_FALSE(play.Position);  // a plain source plays centred
    EXPECT_EQ(_backend->SourceVolume(play.Source), 0.25f);

    // Destroying the object releases its backend source.
    Destroy(go);
    // Called by hand, since no engine frame runs in this test to do it.
    _engine.SweepDestroyed();
    // The released source has no volume any more, where a source that is merely silent would
    // report 0.
    EXPECT_FALSE(_backend->SourceVolume(play.Source));
    EXPECT_EQ(_backend->LiveSources(), 0);
}

TEST_F(AudioSystemTest, SpatialSoundsPanByTheListenersSideFadeWithDistanceAndStopAtTheEdge) {
    testsupport::TempAssetsRoot root("audio");
    Write(root, "Audios/Pop.wav", "RIFF");
    const AudioClip pop = _backend->LoadClip("Audios/Pop");
    auto* ears = GameObject::Create("Ears");
    ears->AddComponent<AudioListener>();
    ears->GetTransform().SetPosition({10.0f, 0.0f, 10.0f});
    auto* go = GameObject::Create("Emitter");
    auto* source = go->AddComponent<AudioSource>();
    source->Spatial = true;
    source->MaxDistance = 20.0f;

    // What one emitter position should give. Pan and Distance are not checked for the cases that
    // are not heard.
    struct Case {
        glm::vec3 At;
        bool Heard;
        float Pan;
        float Distance;
    };
    // Distance is the share of the 20 unit range: 5 / 20 = 0.25 and 15 / 20 = 0.75. Pan runs from
    // -1 to 1 and is full at half the range: 5 / 10 = 0.5 to the right, -10 / 10 = -1 to the left.
    const Case cases[] = {
        {{10.0f, 0.0f, 10.0f}, true, 0.0f, 0.0f},    // at the ears
        {{15.0f, 0.0f, 10.0f}, true, 0.5f, 0.25f},   // right, a quarter of the range
        {{0.0f, 0.0f, 10.0f}, true, -1.0f, 0.5f},    // left, half the range: fully left
        {{10.0f, 0.0f, 25.0f}, true, 0.0f, 0.75f},   // ahead
        {{10.0f, 0.0f, 30.0f}, false, 0.0f, 0.0f},   // at the edge: not played
        {{40.0f, 0.0f, 40.0f}, false, 0.0f, 0.0f}};  // far away
    for (const Case& c : cases) {
        // Clears the list so that the count below belongs to this position alone.
        _backend->ClearCalls();
        go->GetTransform().SetPosition(c.At);
        source->PlayOneShot(pop);
        const auto played = _backend->PlayedClips();
        // Must stop the test on a mismatch, since the lines below read the last recorded call.
        ASSERT_EQ(played.size(), c.Heard ? 1u : 0u) << c.At.x << "," << c.At.z;
        if (c.Heard) {
            const auto& pos = _backend->Calls().back().Position;
            ASSERT_TRUE(pos);
            EXPECT_NEAR(pos->Pan, c.Pan, 1e-5f);
            EXPECT_NEAR(pos->Distance, c.Distance, 1e-5f);
        }
    }

    // Without a listener placed sounds play centred and full.
    ears->SetActive(false);
    _backend->ClearCalls();
    // The same place was out of range in the last case above, so being heard here shows that range
    // is not applied without a listener.
    go->GetTransform().SetPosition({40.0f, 0.0f, 40.0f});
    source->PlayOneShot(pop);
    ASSERT_EQ(_backend->PlayedClips().size(), 1u);
    EXPECT_FLOAT_EQ(_backend->Calls().back().Position->Distance, 0.0f);
}

TEST_F(AudioSystemTest, TheMusicStreamBelongsToTheSourceThatPlayedLast) {
    testsupport::TempAssetsRoot root("audio");
    Write(root, "Musics/A.mid", "MThd");
    Write(root, "Musics/B.mid", "MThd");
    auto* go = GameObject::Create("Music");
    // Two sources on one object compete for the single stream; playing the second takes it from
    // the first.
    auto* first = go->AddComponent<MusicSource>();
    auto* second = go->AddComponent<MusicSource>();
    first->SetClip(_backend->LoadMusic("Musics/A"));
    first->Loop = true;
    first->SetVolume(0.4f);
    first->Play();
    EXPECT_EQ(_backend->MusicPath(), "Musics/A");
    EXPECT_TRUE(_backend->MusicLoops());
    EXPECT_FLOAT_EQ(_backend->MusicVolume(), 0.4f);
    EXPECT_TRUE(first->IsPlaying());

    second->SetClip(_backend->LoadMusic("Musics/B"));
    second->SetVolume(0.9f);  // not playing yet: the stream keeps the first one's volume
    EXPECT_FLOAT_EQ(_backend->MusicVolume(), 0.4f);
    second->Play();
    EXPECT_EQ(_backend->MusicPath(), "Musics/B");
    // Looping goes with the source that plays: the first one's flag must not stick to the stream.
    EXPECT_FALSE(_backend->MusicLoops());
    EXPECT_FLOAT_EQ(_backend->MusicVolume(), 0.9f);
    EXPECT_FALSE(first->IsPlaying());
    // The first source has lost the stream, so neither its volume nor its stop may reach the music
    // of the second.
    first->SetVolume(0.1f);
    first->Stop();
    EXPECT_EQ(_backend->MusicPath(), "Musics/B");
    EXPECT_FLOAT_EQ(_backend->MusicVolume(), 0.9f);

    // Unchanged volumes are not sent again (a fade sets one every frame).
    _backend->ClearCalls();
    second->SetVolume(0.9f);
    // The source already has this volume, so the backend must not hear of it again.
    EXPECT_TRUE(_backend->MusicVolumes().empty());
    second->Stop();
    EXPECT_FALSE(_backend->IsMusicPlaying());
}

TEST_F(AudioSystemTest, AChangeOfBackendStartsSourcesOverOnTheNewOne) {
    testsupport::TempAssetsRoot root("audio");
    Write(root, "Audios/Pop.wav", "RIFF");
    auto* go = GameObject::Create("Emitter");
    auto* source = go->AddComponent<AudioSource>();
    source->SetVolume(0.3f);
    // Plays once on the old backend first, so that the source already has a handle there when the
    // backend changes.
    source->PlayOneShot(_backend->LoadClip("Audios/Pop"));

    auto next = std::make_unique<NullAudioBackend>();
    next->StartRecording();
    NullAudioBackend* fresh = next.get();
    _engine.Audio().SetBackend(std::move(next));
    // The clip is loaded again because handles do not carry over. The source itself is not
    // touched: it has to get a new backend source and bring its volume of 0.3 along.
    source->PlayOneShot(fresh->LoadClip("Audios/Pop"));
    ASSERT_EQ(fresh->PlayedClips().size(), 1u);
    EXPECT_FLOAT_EQ(fresh->Calls().back().Volume, 0.3f);

    _engine.Audio().SetBackend(nullptr);  // back to silence, never to no backend
    EXPECT_EQ(_engine.Audio().Backend().Name(), "null");
}

}  // namespace
}  // namespace engine
