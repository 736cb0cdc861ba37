// Terrain dump: block outlines converted from polygon units back to world units.
#include "game/battle/match/TerrainDump.h"

#include "game/battle/match/BattleSummary.h"
#include "game/battle/world/DBlock.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/MapRoot.h"
#include "game/battle/world/VectorEx.h"

namespace game {

namespace {

// Builds a JSON snapshot of the current map's terrain. DumpTerrain takes the map singleton, writes
// the block size and cell counts, then runs DumpLayer over the top and middle layers and appends
// the hole grid. DumpLayer walks one layer's cells and records each existing block with its
// outlines, owner and carved state. The code only reads the terrain, and ordered_json keeps the
// keys in the order they are inserted here.
nlohmann::ordered_json DumpLayer(const DTerrain* terrain) {
    nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
    if (terrain == nullptr) {
        // A missing layer yields an empty array rather than null, so "top" and "mid" are arrays in
        // either case.
        return blocks;
    }
    for (int z = 0; z < terrain->ZCnt; ++z) {
        for (int x = 0; x < terrain->XCnt; ++x) {
            const DBlock* block = terrain->Block(x, z);
            // Empty cells are left out, so the array can be shorter than XCnt * ZCnt. A reader
            // must place blocks by their "x" and "z", not by array position.
            if (block == nullptr) {
                continue;
            }
            nlohmann::ordered_json polygons = nlohmann::ordered_json::array();
            for (const auto& path : block->Polygons()) {
                nlohmann::ordered_json points = nlohmann::ordered_json::array();
                for (const auto& p : path) {
                    // The cast comes before the division, so the fraction survives when the stored
                    // integer coordinate is scaled back.
                    points.push_back(nlohmann::ordered_json::array(
                        {static_cast<double>(p.X) / VectorEx::Float2Int64,
                         static_cast<double>(p.Y) / VectorEx::Float2Int64}));
                }
                polygons.push_back(std::move(points));
            }
            nlohmann::ordered_json b;
            b["x"] = x;
            b["z"] = z;
            b["polygons"] = std::move(polygons);
            b["owner"] = block->CurHoleOwnerPId();
            b["carved"] = block->IsWaittingFill();
            blocks.push_back(std::move(b));
        }
    }
    return blocks;
}

}  // namespace

nlohmann::ordered_json DumpTerrain() {
    nlohmann::ordered_json dump = nlohmann::ordered_json::object();
    MapRoot* map = MapRoot::Instance();
    if (map == nullptr) {
        return dump;
    }
    const DTerrain* top = map->TopLayer.Get();
    const DTerrain* mid = map->MidLayer.Get();
    // The top layer's block size wins, then the middle layer's; with neither layer present 1.0 is
    // written so the key still exists.
    dump["block_size"] = top != nullptr ? top->BlockSize : (mid != nullptr ? mid->BlockSize : 1.0f);
    dump["x_cnt"] = map->XCnt;
    dump["z_cnt"] = map->ZCnt;
    nlohmann::ordered_json layers;
    layers["top"] = DumpLayer(top);
    layers["mid"] = DumpLayer(mid);
    dump["layers"] = std::move(layers);
    dump["hole_grid"] = HoleGrid(*map);
    return dump;
}

}  // namespace game
