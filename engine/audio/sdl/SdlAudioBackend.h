// The sound device through SDL2_mixer: effects on mixer channels (each one-shot takes a free
// channel, carrying its source's volume and position), music as one stream; MIDI plays through
// FluidSynth with a General MIDI sound font from the system. Mixer callbacks come on the audio
// thread and are queued to the main thread. One can be open at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int kChannels = 32;

    // Opens the default output device (SDL_AUDIODRIVER picks the driver). None, with the reason
    // in `why`, when there is no device or a mixer is open already.
    static std::unique_ptr<SdlAudioBackend> Open(std::string& why);
    // The first General MIDI sound font found: $VALDRIX_SOUNDFONT, then the system's default
    // GM font and the known package paths. Empty when there is none.
    static std::filesystem::path FindSoundFont();

    ~SdlAudioBackend() override;

    std::string_view Name() const override { return "sdl_mixer"; }
    const std::filesystem::path& SoundFont() const { return _soundFont; }
    // One-shots that found no free channel and were skipped.
    std::int64_t DroppedOneShots() const { return _dropped; }
    // Mixer notifications delivered on the main thread so far.
    std::int64_t VoicesEnded() const { return _voicesEnded; }
    std::int64_t MusicEndings() const { return _musicEndings; }

    AudioSourceId CreateSource() override;
    void DestroySource(AudioSourceId source) override;
    void SetSourceVolume(AudioSourceId source, float volume) override;
    void PlayOneShot(AudioSourceId source, AudioClip clip,
                     std::optional<StereoPosition> position) override;
    void PlayMusic(MusicTrack track, bool loop) override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;
    bool IsMusicPlaying() const override;
    int ActiveVoices() const override;

protected:
    bool OpenClip(const std::filesystem::path& file, std::uint32_t index,
                  std::string& why) override;
    bool OpenMusic(const std::filesystem::path& file, std::uint32_t index,
                   std::string& why) override;

private:
    SdlAudioBackend() = default;
    static void ChannelFinishedOnAudioThread(int channel);
    static void MusicFinishedOnAudioThread();
    static SdlAudioBackend* LiveWithSerial(std::uint32_t serial);
    void OnVoiceEnded(int channel);
    void OnMusicEnded();

    std::filesystem::path _soundFont;
    std::vector<Mix_Chunk*> _chunks;
    std::vector<_Mix_Music*> _tracks;
    std::unordered_map<std::uint64_t, float> _sources;
    std::uint32_t _nextSource = 0;
    std::uint64_t _voiceSource[kChannels] = {};  // the source each channel plays for, 0: none
    float _musicVolume = 1.0f;
    std::int64_t _dropped = 0;
    std::int64_t _voicesEnded = 0;
    std::int64_t _musicEndings = 0;
};

}  // namespace engine
