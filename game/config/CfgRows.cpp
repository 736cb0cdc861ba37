// The catalogue id index's one logging step, kept out of the header.
#include "game/config/CfgRows.h"

#include "engine/core/Log.h"

namespace game {

bool CfgIdIndex::Insert(int32_t id, std::size_t row, std::string_view path, std::string_view kind) {
    if (_rowOfId.try_emplace(id, row).second) {
        return true;
    }
    engine::Log().error("{}: duplicate {} id {} (row {}) ignored", path, kind, id, row);
    return false;
}

}  // namespace game
