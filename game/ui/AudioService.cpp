// Audio service: stored volumes, the clip cache, one-shots, mute, and the music cross-fade
// whose gain multiplies the live music volume every frame.
#include "game/ui/AudioService.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/ui/SoundNames.h"

namespace game {

namespace {

constexpr const char* kClipFolder = "Audios/";
constexpr const char* kMusicFolder = "Musics/";

// A stored volume outside 0..1 (a hand-edited or damaged store) is brought back into range.
float ReadVolume(const engine::PrefStore& prefs, const char* key, float fallback) {
    const float stored = prefs.GetFloat(key, fallback);
    // Tested before clamping, because NaN compares unequal to everything, itself included, and
    // would otherwise reach the range check below.
    if (std::isnan(stored)) {
        engine::Log().warn("AudioService: stored {} is not a number; using {}", key, fallback);
        return fallback;
    }
    // A stored 1.7 becomes 1.0 with a warning; 0.4 comes back unchanged and silent.
    const float clamped = engine::ClampVolume(stored);
    if (clamped != stored) {
        engine::Log().warn("AudioService: stored {} {} is outside 0..1; using {}", key, stored,
                           clamped);
    }
    return clamped;
}

// Searching backwards from position 0 can match only at the very start: "Audios/hit" passes,
// "ui/Audios/hit" does not.
bool IsResourcePath(const std::string& clip) {
    return clip.rfind(kClipFolder, 0) == 0;
}

}  // namespace

// Returns the live service if there is one, so repeated calls do not build a second. The sources
// are added ahead of the service so that Awake finds them and need not add its own.
AudioService* AudioService::Create() {
    if (AudioService* live = Instance()) {
        return live;
    }
    auto* go = engine::GameObject::Create(kObjectName);
    go->AddComponent<engine::MusicSource>();
    go->AddComponent<engine::AudioSource>();
    go->AddComponent<engine::AudioListener>();
    auto* service = go->AddComponent<AudioService>();
    std::vector<std::string> music(std::begin(sounds::kAllMusic), std::end(sounds::kAllMusic));
    service->PreloadMusic(music);
    return service;
}

void AudioService::Awake() {
    _instance = this;
    RootTf = &GetTransform();
    _cachedClipDic.clear();
    // Clips belong to the backend that loaded them. This serial records which backend the cache
    // was filled from.
    _cacheBackend = engine::Audio().Backend().Serial();
    engine::GameObject& go = GetGameObject();
    MusicSource = go.GetComponent<engine::MusicSource>();
    if (MusicSource == nullptr) {
        MusicSource = go.AddComponent<engine::MusicSource>();
    }
    UISource = go.GetComponent<engine::AudioSource>();
    if (UISource == nullptr) {
        UISource = go.AddComponent<engine::AudioSource>();
    }
    const engine::PrefStore& prefs = engine::PrefStore::Default();
    _musicVolume = ReadVolume(prefs, MusicVolumeKey, DefaultMusicVolume);
    _sfxVolume = ReadVolume(prefs, SFXVolumeKey, DefaultSFXVolume);
    _isMute = false;
    _fadeGain = 1.0f;
    // Has to follow the volume, mute and gain set above, as the result is computed from all three.
    ApplyMusicVolume();
    UISource->SetVolume(_sfxVolume);
    engine::DontDestroyOnLoad(&go);
}

// Only queues the names; Update does the loading.
void AudioService::PreloadMusic(const std::vector<std::string>& names) {
    _preload.insert(_preload.end(), names.begin(), names.end());
}

// The backend check runs first, so a fade begun on the old backend is stopped before it could
// advance. The volume is applied last, so the source gets the gain computed in this same frame.
void AudioService::Update() {
    if (engine::Audio().Backend().Serial() != _cacheBackend) {
        OnBackendChanged();
    }
    // One track per frame spreads the loading: five queued names take five frames.
    if (!_preload.empty()) {
        engine::Audio().Backend().LoadMusic(kMusicFolder + _preload.front());
        _preload.erase(_preload.begin());
    }
    // The frame that started the fade is skipped, because its delta time measures time from before
    // the request.
    if (_fade != FadePhase::None && engine::Engine::Get().GetTime().FrameCount != _fadeStartFrame) {
        AdvanceCrossFade(engine::Time::DeltaTime());
    }
    ApplyMusicVolume();
}

void AudioService::OnBackendChanged() {
    // Handles of the old backend mean nothing to the new one: load again by name, and carry
    // on with the music that was asked for last.
    _cacheBackend = engine::Audio().Backend().Serial();
    _cachedClipDic.clear();
    // A fade under way is dropped and the gain goes back to full, so the music resumes at its
    // normal volume.
    StopCrossFade();
    _fadeGain = 1.0f;
    std::vector<std::string> music(std::begin(sounds::kAllMusic), std::end(sounds::kAllMusic));
    PreloadMusic(music);
    if (_trackName.empty() || MusicSource == nullptr) {
        return;
    }
    // `_trackName` is set when music is requested, so in the middle of a fade this is already the
    // incoming track.
    const engine::MusicTrack track = engine::Audio().Backend().LoadMusic(kMusicFolder + _trackName);
    MusicSource->SetClip(track);
    ApplyMusicVolume();
    MusicSource->Play();
}

// `key` and `path` may differ: GetClip files a clip under its bare name, ClipForReference under
// the full path.
engine::AudioClip AudioService::CachedClip(const std::string& key, const std::string& path) {
    if (engine::Audio().Backend().Serial() != _cacheBackend) {
        _cacheBackend = engine::Audio().Backend().Serial();
        _cachedClipDic.clear();
    }
    if (const auto it = _cachedClipDic.find(key); it != _cachedClipDic.end()) {
        return it->second;
    }
    const engine::AudioClip clip = engine::Audio().Backend().LoadClip(path);
    // A failed load is not cached, so the next request for the clip tries again.
    if (clip) {
        _cachedClipDic.emplace(key, clip);
    }
    return clip;
}

// A hit returns before any path string is built. Entries from another backend do not count as
// hits. A miss for "click" loads "Audios/click".
engine::AudioClip AudioService::GetClip(const std::string& name) {
    if (const auto it = _cachedClipDic.find(name);
        it != _cachedClipDic.end() && _cacheBackend == engine::Audio().Backend().Serial()) {
        return it->second;
    }
    return CachedClip(name, kClipFolder + name);
}

// Accepts both forms: "Audios/hit" is loaded as it stands, while "hit" gets the folder put in
// front by GetClip.
engine::AudioClip AudioService::ClipForReference(const std::string& clip) {
    return IsResourcePath(clip) ? CachedClip(clip, clip) : GetClip(clip);
}

// The silent cases are ruled out before GetClip, so a sound nobody hears causes no load. The
// volume needs no setting here, since Awake and SetSFXVolume keep UISource up to date.
void AudioService::PlayUIAudio(const std::string& clipName) {
    if (_isMute || UISource == nullptr || !engine::Audio().Backend().IsHeard()) {
        return;
    }
    if (const engine::AudioClip clip = GetClip(clipName)) {
        UISource->PlayOneShot(clip);
    }
}

void AudioService::PlayAudio(engine::AudioClip clip, engine::AudioSource& audioSource) {
    if (_isMute || !clip) {
        return;
    }
    // SetSFXVolume reaches UISource only, so any other source picks up the current volume here, at
    // its next play.
    audioSource.SetVolume(_sfxVolume);
    audioSource.PlayOneShot(clip);
}

void AudioService::PlayAudio(const std::string& clipName, engine::AudioSource& audioSource) {
    if (_isMute || !engine::Audio().Backend().IsHeard()) {
        return;
    }
    PlayAudio(GetClip(clipName), audioSource);
}

void AudioService::PlayAudioOn(engine::GameObject& emitter, const std::string& clip) {
    // Battles play many of these; nothing leads up to a play nobody can hear.
    if (_isMute || !engine::Audio().Backend().IsHeard()) {
        return;
    }
    auto* source = emitter.GetComponent<engine::AudioSource>();
    if (source == nullptr) {
        // Added on the first play and found again on later ones. Only a source made here is set to
        // spatial; one the emitter already had keeps its own setting.
        source = emitter.AddComponent<engine::AudioSource>();
        source->Spatial = true;
    }
    PlayAudio(ClipForReference(clip), *source);
}

void AudioService::PlayBgMusic(const std::string& bgMusic, bool loop) {
    if (_isMute || MusicSource == nullptr) {
        return;
    }
    const engine::MusicTrack track = engine::Audio().Backend().LoadMusic(kMusicFolder + bgMusic);
    // Checked before anything changes: if the track cannot be loaded, the current music and any
    // running fade carry on.
    if (!track) {
        return;
    }
    StopCrossFade();
    _trackName = bgMusic;
    if (!MusicSource->Clip()) {
        // The first track of the run starts at once.
        MusicSource->SetClip(track);
        MusicSource->Loop = loop;
        _fadeGain = 1.0f;
        ApplyMusicVolume();
        MusicSource->Play();
        return;
    }
    StartCrossFade(track, loop);
}

// Needs a non-null MusicSource, which PlayBgMusic has checked. The new track only waits here;
// SwitchTrack puts it on the source once the old one has faded out.
void AudioService::StartCrossFade(engine::MusicTrack next, bool loop) {
    _nextTrack = next;
    _nextLoop = loop;
    _fadeTimer = 0.0f;
    _fadeStartFrame = engine::Engine::Get().GetTime().FrameCount;
    // A new request during a fade goes on from the gain reached so far.
    _fadeStartGain = _fadeGain;
    _fade = FadePhase::Out;
    if (!MusicSource->IsPlaying()) {
        SwitchTrack();  // nothing sounds that could fade out (a track played once has ended)
    }
    ApplyMusicVolume();
}

// Runs the two halves in turn, each kFadeSeconds long: the old track down to silence, then the new
// one up to full gain.
void AudioService::AdvanceCrossFade(float dt) {
    _fadeTimer += dt;
    if (_fade == FadePhase::Out) {
        if (_fadeTimer < kFadeSeconds) {
            // Scaled from the starting gain to avoid a jump: a fade-out that begins at 0.4 is at
            // 0.4 * 0.5 = 0.2 halfway through.
            _fadeGain = _fadeStartGain * (1.0f - _fadeTimer / kFadeSeconds);
        } else {
            SwitchTrack();
        }
        return;
    }
    if (_fadeTimer < kFadeSeconds) {
        _fadeGain = _fadeTimer / kFadeSeconds;
    } else {
        _fadeGain = 1.0f;  // the fade ends exactly on the live volume
        StopCrossFade();
    }
}

// The gain is zero and applied before Play, so the new track cannot be heard at the old volume for
// a moment. The timer restarts for the fade-in.
void AudioService::SwitchTrack() {
    _fadeGain = 0.0f;
    _fadeTimer = 0.0f;
    _fade = FadePhase::In;
    MusicSource->SetClip(_nextTrack);
    MusicSource->Loop = _nextLoop;
    ApplyMusicVolume();
    MusicSource->Play();
}

// Every change of music volume in the service ends here, so fade, setting and mute cannot
// overwrite one another. A gain of 0.5 with a volume of 0.6 gives 0.3; muted gives 0 while both
// factors keep their values.
void AudioService::ApplyMusicVolume() {
    if (MusicSource != nullptr) {
        MusicSource->SetVolume(_isMute ? 0.0f : _fadeGain * _musicVolume);
    }
}

// Changes the live value only; Dump writes it to the store. During a fade the new volume is still
// multiplied by the current gain.
void AudioService::SetMusicVolume(float v) {
    _musicVolume = engine::ClampVolume(v);
    ApplyMusicVolume();
}

void AudioService::SetSFXVolume(float v) {
    _sfxVolume = engine::ClampVolume(v);
    if (UISource != nullptr) {
        UISource->SetVolume(_sfxVolume);
    }
}

// Silences the music without stopping it, so the track and any fade move on. The play methods test
// the flag themselves and start nothing new.
void AudioService::EnterMute() {
    if (_isMute) {
        return;
    }
    _isMute = true;
    ApplyMusicVolume();
}

void AudioService::ExitMute() {
    if (!_isMute) {
        return;
    }
    _isMute = false;
    ApplyMusicVolume();
}

// Saves the two volumes but not the mute, so Awake starts unmuted. Once `_storingStopped` is set,
// nothing is written.
void AudioService::Dump() {
    if (_storingStopped) {
        return;
    }
    engine::PrefStore& prefs = engine::PrefStore::Default();
    prefs.SetFloat(MusicVolumeKey, _musicVolume);
    prefs.SetFloat(SFXVolumeKey, _sfxVolume);
    prefs.Save();
}

void AudioService::OnApplicationQuit() {
    Dump();
}

void AudioService::OnDestroy() {
    Dump();
    // Clears the shared instance only if it is this one, so a service that has since taken its
    // place stays registered.
    if (_instance.Get() == this) {
        _instance = {};
    }
}

}  // namespace game
