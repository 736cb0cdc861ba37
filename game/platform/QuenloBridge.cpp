// Native bridge: loaded once through the platform's loader.
#include "game/platform/QuenloBridge.h"

#include <optional>
#include <utility>

namespace game {

namespace {

// Creates one bridge on first access and asks the current loader, if there is one, for its native
// object.
std::optional<QuenloBridge>& Slot() {
    static std::optional<QuenloBridge> instance;
    return instance;
}

}  // namespace

QuenloBridge::Loader& QuenloBridge::CurrentLoader() {
    static Loader loader;
    return loader;
}

QuenloBridge& QuenloBridge::Instance() {
    if (!Slot()) {
        // The bridge is stored before the loader runs, so a loader that returns null is not asked
        // again on later calls.
        Slot().emplace();
        if (const Loader& loader = CurrentLoader()) {
            Slot()->_handle = loader();
        }
    }
    return *Slot();
}

void QuenloBridge::SetLoader(Loader loader) {
    CurrentLoader() = std::move(loader);
    // Destroys the bridge, so references from Instance must not be kept across this call.
    Slot().reset();
}

}  // namespace game
