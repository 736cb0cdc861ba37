// The silent backend of headless runs and tests. It keeps the state a listener would hear
// (music track, loop, volume, source volumes) and, once asked to, a list of every call, so
// tests can check what was played without a sound device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
public:
    enum class CallKind {
        CreateSource,
        DestroySource,
        SetSourceVolume,
        PlayOneShot,
        PlayMusic,
        StopMusic,
        SetMusicVolume
    };
    struct Call {
        CallKind Kind = CallKind::PlayOneShot;
        std::string Path;  // clip or track (PlayOneShot, PlayMusic); empty for a none handle
        AudioSourceId Source{};
        float Volume = 0.0f;  // SetSourceVolume, SetMusicVolume; the source's volume for a one-shot
        bool Loop = false;    // PlayMusic
        std::optional<StereoPosition> Position;  // PlayOneShot
    };

    std::string_view Name() const override { return "null"; }
    bool IsHeard() const override { return _recording; }

    // Lists every call from now on. Off by default, so a long headless run keeps no list.
    void StartRecording() { _recording = true; }
    const std::vector<Call>& Calls() const { return _calls; }
    void ClearCalls() { _calls.clear(); }
    // Paths of the one-shots recorded, in order.
    std::vector<std::string> PlayedClips() const;
    // Music volumes set while recording, in order.
    std::vector<float> MusicVolumes() const;

    // What a listener would hear now.
    const std::string& MusicPath() const { return _musicPath; }  // empty when stopped
    bool MusicLoops() const { return _musicLoops; }
    float MusicVolume() const { return _musicVolume; }
    // None for a destroyed, unknown or foreign source.
    std::optional<float> SourceVolume(AudioSourceId source) const;
    int LiveSources() const { return static_cast<int>(_sources.size()); }
    std::int64_t OneShotCount() const { return _oneShots; }

    AudioSourceId CreateSource() override;
    void DestroySource(AudioSourceId source) override;
    void SetSourceVolume(AudioSourceId source, float volume) override;
    void PlayOneShot(AudioSourceId source, AudioClip clip,
                     std::optional<StereoPosition> position) override;
    void PlayMusic(MusicTrack track, bool loop) override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;
    bool IsMusicPlaying() const override { return !_musicPath.empty(); }
    // Silent sounds end at once.
    int ActiveVoices() const override { return 0; }

protected:
    bool OpenClip(const std::filesystem::path&, std::uint32_t, std::string&) override {
        return true;
    }
    bool OpenMusic(const std::filesystem::path&, std::uint32_t, std::string&) override {
        return true;
    }

private:
    void Record(CallKind kind, const std::string& path = {}, AudioSourceId source = {},
                float volume = 0.0f, bool loop = false,
                std::optional<StereoPosition> position = std::nullopt);

    bool _recording = false;
    std::vector<Call> _calls;
    std::unordered_map<std::uint64_t, float> _sources;
    std::uint32_t _nextSource = 0;
    std::int64_t _oneShots = 0;
    std::string _musicPath;
    bool _musicLoops = false;
    float _musicVolume = 1.0f;
};

}  // namespace engine
