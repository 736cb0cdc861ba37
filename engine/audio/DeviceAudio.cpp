// Installing the sound device. Kept apart from the rest of the engine's sound so programs that
// never open a device (benchmarks, headless tools) do not load the mixer and its libraries.
#include <string>
#include <utility>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/sdl/SdlAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

bool InstallDeviceAudio(Engine& engine) {
    if (dynamic_cast<SdlAudioBackend*>(&engine.Audio().Backend()) != nullptr) {
        return true;
    }
    std::string why;
    auto device = SdlAudioBackend::Open(why);
    if (!device) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            Log().warn("audio: no sound device ({}); the game runs silent", why);
        }
        return false;
    }
    engine.Audio().SetBackend(std::move(device));
    return true;
}

}  // namespace engine
