// Fuzzes the replay reader with arbitrary file contents: it must never crash, and any text it
// accepts must write back to a replay that reads as the same battles and writes the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/battle/replay/BattleReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const game::ReplayReadResult read = game::ReadReplay(text);
    if (!read.Ok()) {
        if (!read.Battles.empty() || read.Error.find('\n') != std::string::npos) {
            std::abort();  // an error is one line and leaves nothing half-read
        }
        return 0;
    }
    const std::string written = game::WriteReplay(read.Battles);
    const game::ReplayReadResult again = game::ReadReplay(written);
    if (!again.Ok() || again.Battles != read.Battles ||
        game::WriteReplay(again.Battles) != written) {
        std::abort();
    }
    return 0;
}
