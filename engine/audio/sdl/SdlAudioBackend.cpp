// SDL2_mixer backend: device set-up and tear-down, channel bookkeeping per source, the music
// stream, and the audio-thread callbacks handed to the main-thread queue.
#include "engine/audio/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine {

namespace {

constexpr int kMixRate = 44100;
constexpr int kMixChunkFrames = 1024;  // about 23 ms of latency at 44.1 kHz

// The open backend, main thread only; the audio thread sees only its serial.
SdlAudioBackend* g_live = nullptr;
std::atomic<std::uint32_t> g_liveSerial{0};

int MixVolume(float volume) {
    return static_cast<int>(std::lround(ClampVolume(volume) * MIX_MAX_VOLUME));
}

}  // namespace

std::filesystem::path SdlAudioBackend::FindSoundFont() {
    std::vector<std::filesystem::path> candidates;
    if (const char* own = std::getenv("VALDRIX_SOUNDFONT"); own != nullptr && *own != '\0') {
        candidates.emplace_back(own);
    }
    // default-GM is the Debian alternative every GM sound font package registers.
    for (const char* path :
         {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
          "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
          "/usr/share/sounds/sf3/MuseScore_General.sf3", "/usr/share/soundfonts/default.sf2",
          "/usr/share/soundfonts/FluidR3_GM.sf2"}) {
        candidates.emplace_back(path);
    }
    std::error_code ec;
    for (const auto& candidate : candidates) {
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return std::filesystem::canonical(candidate, ec);
        }
    }
    return {};
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& why) {
    if (g_live != nullptr) {
        why = "a mixer is open already";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MID);  // what is missing only fails those files later
    if (Mix_OpenAudioDevice(kMixRate, AUDIO_S16SYS, 2, kMixChunkFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    Mix_AllocateChannels(kChannels);
    backend->_soundFont = FindSoundFont();
    if (backend->_soundFont.empty()) {
        Log().warn(
            "audio: no General MIDI sound font found (install timgm6mb-soundfont or set "
            "VALDRIX_SOUNDFONT); music stays silent");
    } else {
        Mix_SetSoundFonts(backend->_soundFont.c_str());
    }
    g_live = backend.get();
    g_liveSerial = backend->Serial();
    Mix_ChannelFinished(&SdlAudioBackend::ChannelFinishedOnAudioThread);
    Mix_HookMusicFinished(&SdlAudioBackend::MusicFinishedOnAudioThread);
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log().info("audio: SDL_mixer on '{}' at {} Hz, {} output channels, sound font {}",
               driver != nullptr ? driver : "?", rate, channels,
               backend->_soundFont.empty() ? "none" : backend->_soundFont.string());
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    // No callback may run past this point: unhook first (the mixer takes its lock to do it).
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    g_live = nullptr;
    g_liveSerial = 0;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (Mix_Chunk* chunk : _chunks) {
        Mix_FreeChunk(chunk);
    }
    for (Mix_Music* track : _tracks) {
        Mix_FreeMusic(track);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlAudioBackend* SdlAudioBackend::LiveWithSerial(std::uint32_t serial) {
    return g_live != nullptr && g_live->Serial() == serial ? g_live : nullptr;
}

void SdlAudioBackend::ChannelFinishedOnAudioThread(int channel) {
    const std::uint32_t serial = g_liveSerial.load();
    MainThread::Post([serial, channel] {
        if (SdlAudioBackend* backend = LiveWithSerial(serial)) {
            backend->OnVoiceEnded(channel);
        }
    });
}

void SdlAudioBackend::MusicFinishedOnAudioThread() {
    const std::uint32_t serial = g_liveSerial.load();
    MainThread::Post([serial] {
        if (SdlAudioBackend* backend = LiveWithSerial(serial)) {
            backend->OnMusicEnded();
        }
    });
}

void SdlAudioBackend::OnVoiceEnded(int channel) {
    ++_voicesEnded;
    // The channel may already carry a newer sound (it was free again before this arrived);
    // that sound's own ending will come later.
    if (channel >= 0 && channel < kChannels && Mix_Playing(channel) == 0) {
        _voiceSource[channel] = 0;
    }
}

void SdlAudioBackend::OnMusicEnded() {
    ++_musicEndings;
}

namespace {

// Keeps what the mixer loaded at `index` of `list`; false with the mixer's reason when it
// loaded nothing.
template <class T>
bool Keep(std::vector<T*>& list, std::uint32_t index, T* loaded, std::string& why) {
    if (loaded == nullptr) {
        why = Mix_GetError();
        return false;
    }
    list.resize(std::max<std::size_t>(list.size(), index + 1u), nullptr);
    list[index] = loaded;
    return true;
}

}  // namespace

bool SdlAudioBackend::OpenClip(const std::filesystem::path& file, std::uint32_t index,
                               std::string& why) {
    return Keep(_chunks, index, Mix_LoadWAV(file.c_str()), why);
}

bool SdlAudioBackend::OpenMusic(const std::filesystem::path& file, std::uint32_t index,
                                std::string& why) {
    return Keep(_tracks, index, Mix_LoadMUS(file.c_str()), why);
}

AudioSourceId SdlAudioBackend::CreateSource() {
    const auto id = MakeHandle<AudioSourceTag>(_nextSource++);
    _sources.emplace(id.Value, 1.0f);
    return id;
}

void SdlAudioBackend::DestroySource(AudioSourceId source) {
    if (_sources.erase(source.Value) == 0) {
        return;
    }
    // Its sounds play out; no later volume change reaches them.
    for (auto& owner : _voiceSource) {
        if (owner == source.Value) {
            owner = 0;
        }
    }
}

void SdlAudioBackend::SetSourceVolume(AudioSourceId source, float volume) {
    const auto it = _sources.find(source.Value);
    if (it == _sources.end()) {
        return;
    }
    it->second = ClampVolume(volume);
    for (int ch = 0; ch < kChannels; ++ch) {
        if (_voiceSource[ch] == source.Value && Mix_Playing(ch) != 0) {
            Mix_Volume(ch, MixVolume(it->second));
        }
    }
}

void SdlAudioBackend::PlayOneShot(AudioSourceId source, AudioClip clip,
                                  std::optional<StereoPosition> position) {
    const auto it = _sources.find(source.Value);
    const auto index = IndexOf(clip);
    if (it == _sources.end() || !index || *index >= _chunks.size() || _chunks[*index] == nullptr) {
        return;
    }
    // The channel is chosen first so its volume and position are set before it sounds.
    const int ch = Mix_GroupAvailable(-1);
    if (ch < 0 || ch >= kChannels) {
        ++_dropped;
        return;
    }
    Mix_Volume(ch, MixVolume(it->second));
    if (position) {
        // The mixer's angle: 0 ahead, 90 right, 270 left; distance 0 (near) to 255 (far).
        const float pan = std::clamp(position->Pan, -1.0f, 1.0f);
        const auto angle =
            static_cast<Sint16>(std::lround(pan >= 0.0f ? pan * 90.0f : 360.0f + pan * 90.0f));
        const auto distance =
            static_cast<Uint8>(std::lround(std::clamp(position->Distance, 0.0f, 1.0f) * 255.0f));
        Mix_SetPosition(ch, angle % 360, distance);
    } else {
        Mix_SetPosition(ch, 0, 0);  // centred: the effect is removed
    }
    if (Mix_PlayChannel(ch, _chunks[*index], 0) < 0) {
        ++_dropped;
        return;
    }
    _voiceSource[ch] = source.Value;
}

void SdlAudioBackend::PlayMusic(MusicTrack track, bool loop) {
    const auto index = IndexOf(track);
    if (!index || *index >= _tracks.size() || _tracks[*index] == nullptr) {
        return;
    }
    Mix_HaltMusic();  // never waits on a fade-out in progress
    if (Mix_PlayMusic(_tracks[*index], loop ? -1 : 0) != 0) {
        Log().warn("audio: cannot start music '{}': {}", PathOf(track), Mix_GetError());
        return;
    }
    Mix_VolumeMusic(MixVolume(_musicVolume));
}

void SdlAudioBackend::StopMusic() {
    Mix_HaltMusic();
}

void SdlAudioBackend::SetMusicVolume(float volume) {
    _musicVolume = ClampVolume(volume);
    Mix_VolumeMusic(MixVolume(_musicVolume));
}

bool SdlAudioBackend::IsMusicPlaying() const {
    return Mix_PlayingMusic() != 0;
}

int SdlAudioBackend::ActiveVoices() const {
    return Mix_Playing(-1);
}

}  // namespace engine
