// Loading by resource path, shared by every backend: one handle per path, one log line per
// path that cannot be played.
#include "engine/audio/AudioBackend.h"

#include <atomic>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {

// PathOf returns a reference, so its "no path" answer needs a string that outlives the call.
const std::string kNoPath;

// Serials start at 1 and skip 0 when the counter wraps, since AudioSource keeps 0 as its serial
// before it has met a backend.
std::uint32_t NextSerial() {
    static std::atomic<std::uint32_t> serials{0};
    std::uint32_t s = ++serials;
    while (s == 0) {
        s = ++serials;
    }
    return s;
}

}  // namespace

AudioBackend::AudioBackend() : _serial(NextSerial()) {}

template <class Handle, class Open>
Handle AudioBackend::Load(Library& library, const std::string& path,
                          const std::string_view (&extensions)[2], const char* kind, Open&& open) {
    if (const auto it = library.ByPath.find(path); it != library.ByPath.end()) {
        return MakeHandle<typename Handle::Tag>(it->second);
    }
    const std::filesystem::path file = Resources::Resolve(path, {extensions[0], extensions[1]});
    if (file.empty()) {
        // Both kinds of failure share this set: a path logged as missing stays quiet if the file
        // later appears but cannot be opened.
        if (library.Reported.insert(path).second) {
            Log().warn("audio: no {} '{}' under {} (looked for {} and {}); it stays silent", kind,
                       path, Resources::Root().string(), extensions[0], extensions[1]);
        }
        return {};
    }
    // The next free slot. It is committed only after `open` succeeds, so a failed file leaves no
    // gap and its number goes to the next one tried. With serial 3, the first clip has index 0 and
    // the handle 0x0000000300000001.
    const auto index = static_cast<std::uint32_t>(library.Paths.size());
    std::string why;
    if (!open(file, index, why)) {
        if (library.Reported.insert(path).second) {
            Log().warn("audio: cannot play {} {}: {}; it stays silent", kind, file.string(), why);
        }
        return {};
    }
    library.Paths.push_back(path);
    library.ByPath.emplace(path, index);
    return MakeHandle<typename Handle::Tag>(index);
}

AudioClip AudioBackend::LoadClip(const std::string& path) {
    // Counted before the lookup, so requests answered from the cache count too.
    ++_clipRequests;
    return Load<AudioClip>(_clips, path, kClipExtensions, "sound",
                           [this](const std::filesystem::path& f, std::uint32_t i,
                                  std::string& why) { return OpenClip(f, i, why); });
}

MusicTrack AudioBackend::LoadMusic(const std::string& path) {
    return Load<MusicTrack>(_music, path, kMusicExtensions, "music track",
                            [this](const std::filesystem::path& f, std::uint32_t i,
                                   std::string& why) { return OpenMusic(f, i, why); });
}

// IndexOf checks the serial and the zero case but not the upper bound, hence the size test. The
// reference points into a vector that grows, so use it before the next clip is loaded.
const std::string& AudioBackend::PathOf(AudioClip clip) const {
    const auto index = IndexOf(clip);
    return index && *index < _clips.Paths.size() ? _clips.Paths[*index] : kNoPath;
}

const std::string& AudioBackend::PathOf(MusicTrack track) const {
    const auto index = IndexOf(track);
    return index && *index < _music.Paths.size() ? _music.Paths[*index] : kNoPath;
}

}  // namespace engine
