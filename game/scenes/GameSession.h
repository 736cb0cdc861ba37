// The life of one run of the game around its engine: the progress store opened in the data
// folder before the engine starts, and at the end progress saved, the scenes torn down before
// the progress they hold, and the store closed. Headless and windowed runs share it.
#pragma once

#include <filesystem>

namespace engine {
class Engine;
}

namespace game {

// Forgets any progress of an earlier run in this process and opens the store in `dataDir`.
// Answers whether progress can be saved there (the store is on disk and writable).
bool OpenProgressStore(const std::filesystem::path& dataDir);
// Saves progress and destroys every object of `engine` (scenes go before progress: they hold
// the collections progress owns).
void EndScenes(engine::Engine& engine);
// After the engine is gone: drops the progress services and closes the store.
void CloseProgressStore();

}  // namespace game
