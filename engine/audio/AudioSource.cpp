// Sound components over the current engine's backend.
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

// The stored id is reused only while the serial matches; after a backend swap a new source is made
// and the old id is simply dropped.
AudioSourceId AudioSource::BackendSource() {
    AudioBackend& backend = Audio().Backend();
    if (_source && _backendSerial == backend.Serial()) {
        return _source;
    }
    _source = backend.CreateSource();
    _backendSerial = backend.Serial();
    // Backends create sources at volume 1, so only a different volume has to be sent.
    if (_volume != 1.0f) {
        backend.SetSourceVolume(_source, _volume);
    }
    return _source;
}

void AudioSource::SetVolume(float volume) {
    // Clamped before comparing, so asking for 1.5 on a source at 1 counts as no change.
    volume = ClampVolume(volume);
    if (volume == _volume) {
        return;
    }
    _volume = volume;
    // Without a source on this backend the volume is only stored; BackendSource passes it on when
    // it makes one.
    if (_source && _backendSerial == Audio().Backend().Serial()) {
        Audio().Backend().SetSourceVolume(_source, _volume);
    }
}

void AudioSource::PlayOneShot(AudioClip clip) {
    if (!clip) {
        return;
    }
    AudioSystem& audio = Audio();
    std::optional<StereoPosition> position;
    if (Spatial) {
        // With MaxDistance 30, a sound 15 units straight to the right gets pan 1 and distance 0.5.
        // Placing comes before BackendSource, so a sound out of earshot creates no source.
        position = audio.Place(GetTransform().Position(), MaxDistance);
        if (!position) {
            return;  // out of earshot
        }
    }
    audio.Backend().PlayOneShot(BackendSource(), clip, position);
}

void AudioSource::OnDestroy() {
    if (_source && _backendSerial == Audio().Backend().Serial()) {
        Audio().Backend().DestroySource(_source);
    }
    _source = {};
}

// A backend swap clears the owner, so this turns false for everyone until some source plays again.
bool MusicSource::OwnsStream() const {
    return Audio().MusicOwner() == Id();
}

void MusicSource::SetVolume(float volume) {
    _volume = ClampVolume(volume);
    // The fade sets a volume every frame; the backend hears only changes.
    if (OwnsStream() && _volume != _sentVolume) {
        Audio().Backend().SetMusicVolume(_volume);
        _sentVolume = _volume;
    }
}

void MusicSource::Play() {
    AudioSystem& audio = Audio();
    if (!_clip) {
        return;
    }
    audio.SetMusicOwner(Id());
    // Sent without comparing to _sentVolume, because another source may have changed the stream's
    // volume since this one last set it.
    audio.Backend().SetMusicVolume(_volume);
    _sentVolume = _volume;
    audio.Backend().PlayMusic(_clip, Loop);
}

void MusicSource::Stop() {
    if (OwnsStream()) {
        Audio().Backend().StopMusic();
        // Giving up ownership makes a second Stop, such as the one from OnDestroy, do nothing.
        Audio().SetMusicOwner({});
    }
}

bool MusicSource::IsPlaying() const {
    return OwnsStream() && Audio().Backend().IsMusicPlaying();
}

void MusicSource::OnDestroy() {
    Stop();
}

void AudioListener::OnEnable() {
    Audio().SetListener(Id());
}

void AudioListener::OnDisable() {
    // The id is passed so that a listener enabled later keeps its place when this one goes.
    Audio().ClearListener(Id());
}

}  // namespace engine
