// Fuzzes the save record reader with arbitrary stored text: it must never crash, and any record
// it accepts must write a text that reads back and writes again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/core/SaveSys.h"

namespace {

struct FuzzRecord {
    int CurHardLvId = 1;
    std::string MasterName = "Tumblewick";
    std::vector<int> UnlockedIds{1};
    std::optional<std::string> Note;
    bool Flag = false;
};
VALDRIX_SAVE_RECORD(FuzzRecord, CurHardLvId, MasterName, UnlockedIds, Note, Flag)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::SetConsoleLogLevel(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto record = game::SaveSys::JsonToObj<FuzzRecord>(text);
    if (!record) {
        return 0;
    }
    // What is written must read back, and writing that again must give the same text.
    const std::string written = game::SaveSys::ObjToJson(*record);
    auto again = game::SaveSys::JsonToObj<FuzzRecord>(written);
    if (!again || game::SaveSys::ObjToJson(*again) != written) {
        std::abort();
    }
    return 0;
}
