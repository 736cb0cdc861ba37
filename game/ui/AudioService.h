// The one place the game plays sound through: a music source with a short cross-fade between
// tracks, an interface source, and one-shots on sources other objects own. Keeps the music and
// effect volumes in the preference store and mutes everything while an advertisement plays.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class AudioSource;
class GameObject;
class MusicSource;
class Transform;
}  // namespace engine

namespace game {

class AudioService : public engine::Component {
public:
    static constexpr const char* MusicVolumeKey = "MusicVolume";
    static constexpr const char* SFXVolumeKey = "SFXVolume";
    static constexpr float DefaultMusicVolume = 0.5f;
    static constexpr float DefaultSFXVolume = 0.5f;
    // Each half of a cross-fade (out, then in), in seconds of scaled game time.
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr const char* kObjectName = "AudioService";

    // The live service, or nullptr before the boot scene made it and after it was destroyed.
    static AudioService* Instance() { return _instance.Get(); }
    // Builds the kept-across-loads service object (music and interface sources, the listener,
    // the service) unless a live service exists; answers the live one.
    static AudioService* Create();

    // --- state -----------------------------------------------------------------------------
    engine::Transform* RootTf = nullptr;
    engine::MusicSource* MusicSource = nullptr;
    engine::AudioSource* UISource = nullptr;
    float MusicVolume() const { return _musicVolume; }
    float SFXVolume() const { return _sfxVolume; }
    bool IsMute() const { return _isMute; }
    // The cross-fade's own factor on the music volume: 1 when no fade runs.
    float FadeGain() const { return _fadeGain; }
    bool IsCrossFading() const { return _fade != FadePhase::None; }

    // --- playing ---------------------------------------------------------------------------
    // The named interface sound ("Audios/<name>"), once on the interface source.
    void PlayUIAudio(const std::string& clipName);
    // Once on a source the caller owns, which takes the effect volume and keeps it.
    void PlayAudio(engine::AudioClip clip, engine::AudioSource& audioSource);
    void PlayAudio(const std::string& clipName, engine::AudioSource& audioSource);
    // Once on a scene object's own sound emitter, added (placed in the world) on first use.
    // `clip` is a sound name ("shudaoxia") or a resource path as tables give them
    // ("Audios/DropInPit_Thud").
    void PlayAudioOn(engine::GameObject& emitter, const std::string& clip);
    // Switches the music to the track "Musics/<bgMusic>": at once for the first track, else by
    // a cross-fade (also when the same track is asked again: it starts over). Ignored while
    // muted or when no such track exists. `loop` false plays the track once.
    void PlayBgMusic(const std::string& bgMusic, bool loop = true);
    // The effect clip "Audios/<name>", loaded once and kept; none when there is no such sound
    // (looked for again on the next request).
    engine::AudioClip GetClip(const std::string& name);

    // --- settings --------------------------------------------------------------------------
    // 0..1 (outside values are clamped). Not stored until Dump().
    void SetMusicVolume(float v);
    void SetSFXVolume(float v);
    // While muted no interface sound, effect or track change plays; the music runs on silently.
    void EnterMute();
    void ExitMute();
    // Writes both volumes to the preference store and saves the store.
    void Dump();
    // The settings window and the pause menu call this when they close: the volumes are kept
    // even if the process is killed later.
    void OnSettingsClosed() { Dump(); }
    // The account deletion calls this: from now on the volumes are never written back.
    void StopStoringVolumes() { _storingStopped = true; }
    bool IsStoringStopped() const { return _storingStopped; }

    // Loads tracks ahead, one per frame (a MIDI track takes a noticeable moment to load).
    void PreloadMusic(const std::vector<std::string>& names);

    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    enum class FadePhase { None, Out, In };

    void OnBackendChanged();
    engine::AudioClip ClipForReference(const std::string& clip);
    engine::AudioClip CachedClip(const std::string& key, const std::string& path);
    void StartCrossFade(engine::MusicTrack next, bool loop);
    void StopCrossFade() { _fade = FadePhase::None; }
    void AdvanceCrossFade(float dt);
    void SwitchTrack();
    void ApplyMusicVolume();

    static inline engine::Handle<AudioService> _instance;

    std::unordered_map<std::string, engine::AudioClip> _cachedClipDic;
    std::uint32_t _cacheBackend = 0;  // the backend whose handles the cache holds
    float _musicVolume = DefaultMusicVolume;
    float _sfxVolume = DefaultSFXVolume;
    bool _isMute = false;
    bool _storingStopped = false;

    FadePhase _fade = FadePhase::None;
    float _fadeTimer = 0.0f;
    float _fadeStartGain = 1.0f;
    float _fadeGain = 1.0f;
    std::int64_t _fadeStartFrame = -1;  // the fade's first value holds for its first frame
    engine::MusicTrack _nextTrack{};
    bool _nextLoop = true;
    std::string _trackName;  // the track asked for last (played or fading in)

    std::vector<std::string> _preload;
};

}  // namespace game
