// Silent backend: state kept, calls listed on request.
#include "engine/audio/NullAudioBackend.h"

#include <utility>

namespace engine {

// Only the list depends on recording; callers update their state either way, so the getters for
// music and sources are right even with recording off.
void NullAudioBackend::Record(CallKind kind, const std::string& path, AudioSourceId source,
                              float volume, bool loop, std::optional<StereoPosition> position) {
    if (_recording) {
        _calls.push_back(Call{kind, path, source, volume, loop, position});
    }
}

// Reads the recorded list, so plays made before StartRecording or before the last ClearCalls are
// absent; OneShotCount still includes them.
std::vector<std::string> NullAudioBackend::PlayedClips() const {
    std::vector<std::string> out;
    for (const Call& c : _calls) {
        if (c.Kind == CallKind::PlayOneShot) {
            out.push_back(c.Path);
        }
    }
    return out;
}

std::vector<float> NullAudioBackend::MusicVolumes() const {
    std::vector<float> out;
    for (const Call& c : _calls) {
        if (c.Kind == CallKind::SetMusicVolume) {
            out.push_back(c.Volume);
        }
    }
    return out;
}

std::optional<float> NullAudioBackend::SourceVolume(AudioSourceId source) const {
    const auto it = _sources.find(source.Value);
    return it == _sources.end() ? std::nullopt : std::optional<float>(it->second);
}

AudioSourceId NullAudioBackend::CreateSource() {
    // The counter only goes up and destroying a source does not give its number back, so an old id
    // does not come to name a newer source.
    const auto id = MakeHandle<AudioSourceTag>(_nextSource++);
    _sources.emplace(id.Value, 1.0f);
    Record(CallKind::CreateSource, {}, id, 1.0f);
    return id;
}

void NullAudioBackend::DestroySource(AudioSourceId source) {
    _sources.erase(source.Value);
    // Recorded even when the id was unknown and nothing was erased, unlike the volume and one-shot
    // calls, which return early.
    Record(CallKind::DestroySource, {}, source);
}

void NullAudioBackend::SetSourceVolume(AudioSourceId source, float volume) {
    const auto it = _sources.find(source.Value);
    if (it == _sources.end()) {
        return;
    }
    // The clamped value is both kept and recorded: a request for 1.4 is listed as 1.
    it->second = ClampVolume(volume);
    Record(CallKind::SetSourceVolume, {}, source, it->second);
}

void NullAudioBackend::PlayOneShot(AudioSourceId source, AudioClip clip,
                                   std::optional<StereoPosition> position) {
    const auto it = _sources.find(source.Value);
    // PathOf gives an empty path for a none or foreign clip, so this one test rejects both. A
    // rejected play is neither counted nor recorded.
    if (it == _sources.end() || PathOf(clip).empty()) {
        return;
    }
    ++_oneShots;
    // The source's volume is copied at this moment; later changes to the source do not alter the
    // recorded call.
    Record(CallKind::PlayOneShot, PathOf(clip), source, it->second, false, position);
}

void NullAudioBackend::PlayMusic(MusicTrack track, bool loop) {
    const std::string& path = PathOf(track);
    // A none or foreign track leaves the current music and its loop flag as they were.
    if (path.empty()) {
        return;
    }
    _musicPath = path;
    _musicLoops = loop;
    Record(CallKind::PlayMusic, path, {}, 0.0f, loop);
}

void NullAudioBackend::StopMusic() {
    // The empty path is what marks music as stopped. The loop flag and volume keep their last
    // values, and the call is recorded even if nothing was playing.
    _musicPath.clear();
    Record(CallKind::StopMusic);
}

void NullAudioBackend::SetMusicVolume(float volume) {
    // Kept apart from the track, so the volume carries over when other music starts.
    _musicVolume = ClampVolume(volume);
    Record(CallKind::SetMusicVolume, {}, {}, _musicVolume);
}

}  // namespace engine
