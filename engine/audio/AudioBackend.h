// The sound output the engine plays through: effect clips played once on owned sources, and one
// music stream. Clips and tracks are loaded by resource path; the backend owns them until it
// closes and hands out plain handles. A silent twin (NullAudioBackend) serves headless runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// A value naming something one backend holds; zero is none. The backend's serial sits in the
// high half, so a handle kept across a change of backend is recognised as foreign and ignored.
template <class TagType>
struct AudioHandle {
    using Tag = TagType;
    std::uint64_t Value = 0;
    explicit operator bool() const { return Value != 0; }
    friend bool operator==(AudioHandle, AudioHandle) = default;
};
using AudioClip = AudioHandle<struct AudioClipTag>;
using MusicTrack = AudioHandle<struct MusicTrackTag>;
using AudioSourceId = AudioHandle<struct AudioSourceTag>;

// Where a one-shot sounds: Pan from -1 (left) to 1 (right); Distance from 0 (at the listener)
// to 1 (at the edge of hearing, nearly silent).
struct StereoPosition {
    float Pan = 0.0f;
    float Distance = 0.0f;
};

// A volume brought into 0..1; not-a-number counts as silence.
inline float ClampVolume(float volume) {
    return volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
}

class AudioBackend {
public:
    static constexpr std::string_view kClipExtensions[] = {".wav", ".ogg"};
    static constexpr std::string_view kMusicExtensions[] = {".mid", ".ogg"};

    AudioBackend();
    virtual ~AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    // Unique per backend made in this process.
    std::uint32_t Serial() const { return _serial; }
    virtual std::string_view Name() const = 0;
    // False when nothing played could be heard or observed (the silent backend while it keeps
    // no list): callers may skip the work that leads up to a play.
    virtual bool IsHeard() const { return true; }

    // The clip at a resource path ("Audios/anniu" -> assets/Audios/anniu.wav or .ogg), loaded
    // once and kept. None when the file is missing or unreadable: logged once per path, and
    // looked for again on the next request (a file may appear later).
    AudioClip LoadClip(const std::string& path);
    // The same for music ("Musics/bgm" -> assets/Musics/bgm.mid or .ogg).
    MusicTrack LoadMusic(const std::string& path);
    // The resource path a handle was loaded from; empty for none or another backend's handle.
    const std::string& PathOf(AudioClip clip) const;
    const std::string& PathOf(MusicTrack track) const;
    // How many times LoadClip was asked, found or not (callers that cache can be checked).
    std::int64_t ClipRequests() const { return _clipRequests; }

    // Sources carry a volume for the one-shots played on them. Destroying a source lets its
    // sounds play out.
    virtual AudioSourceId CreateSource() = 0;
    virtual void DestroySource(AudioSourceId source) = 0;
    // 0..1; applies at once to the source's sounds still playing.
    virtual void SetSourceVolume(AudioSourceId source, float volume) = 0;
    // Plays `clip` once on `source`, overlapping what it already plays; centred without a
    // position. A none or foreign clip or source plays nothing.
    virtual void PlayOneShot(AudioSourceId source, AudioClip clip,
                             std::optional<StereoPosition> position) = 0;

    // Replaces the current music with `track` from its start; `loop` repeats it forever.
    virtual void PlayMusic(MusicTrack track, bool loop) = 0;
    virtual void StopMusic() = 0;
    // 0..1.
    virtual void SetMusicVolume(float volume) = 0;
    virtual bool IsMusicPlaying() const = 0;
    // One-shots still sounding.
    virtual int ActiveVoices() const = 0;

protected:
    // Opens a found file as the clip or track numbered `index` (0-based, in loading order).
    // False with `why` filled when the file cannot be used.
    virtual bool OpenClip(const std::filesystem::path& file, std::uint32_t index,
                          std::string& why) = 0;
    virtual bool OpenMusic(const std::filesystem::path& file, std::uint32_t index,
                           std::string& why) = 0;

    // The index inside this backend, or none for a none or foreign handle.
    template <class Tag>
    std::optional<std::uint32_t> IndexOf(AudioHandle<Tag> handle) const {
        if ((handle.Value >> 32) != _serial || (handle.Value & 0xffffffffu) == 0) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(handle.Value & 0xffffffffu) - 1;
    }
    template <class Tag>
    AudioHandle<Tag> MakeHandle(std::uint32_t index) const {
        return AudioHandle<Tag>{(static_cast<std::uint64_t>(_serial) << 32) | (index + 1u)};
    }

private:
    struct Library {
        std::unordered_map<std::string, std::uint32_t> ByPath;
        std::vector<std::string> Paths;
        std::set<std::string, std::less<>> Reported;  // paths whose failure was logged
    };
    template <class Handle, class Open>
    Handle Load(Library& library, const std::string& path, const std::string_view (&extensions)[2],
                const char* kind, Open&& open);

    std::uint32_t _serial;
    std::int64_t _clipRequests = 0;
    Library _clips;
    Library _music;
};

}  // namespace engine
