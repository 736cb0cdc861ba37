// Scene components for sound: an AudioSource plays one-shots at its own volume (placed by its
// position when spatial), a MusicSource holds a track for the engine's one music stream, and
// an AudioListener marks where placed sounds are heard from.
#pragma once

#include <cstdint>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    // Spatial sources pan by their side of the listener and fade with distance; a sound at or
    // beyond MaxDistance (world units) is not played. Plain sources play centred.
    bool Spatial = false;
    float MaxDistance = 30.0f;

    float Volume() const { return _volume; }
    // 0..1; reaches the source's sounds still playing.
    void SetVolume(float volume);
    void PlayOneShot(AudioClip clip);

    void OnDestroy() override;

private:
    // The backend's source, made on first use and again after the backend changed.
    AudioSourceId BackendSource();

    AudioSourceId _source{};
    std::uint32_t _backendSerial = 0;
    float _volume = 1.0f;
};

// The engine has one music stream: the source that played last owns it; volume changes and
// stops of other sources leave it alone.
class MusicSource : public Component {
public:
    bool Loop = false;

    MusicTrack Clip() const { return _clip; }
    // Takes effect at the next Play().
    void SetClip(MusicTrack clip) { _clip = clip; }
    float Volume() const { return _volume; }
    // 0..1; applies at once while this source owns the stream.
    void SetVolume(float volume);
    // Starts the clip from its beginning.
    void Play();
    void Stop();
    bool IsPlaying() const;

    void OnDestroy() override;

private:
    bool OwnsStream() const;

    MusicTrack _clip{};
    float _volume = 1.0f;
    float _sentVolume = -1.0f;  // last volume given to the backend
};

class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
