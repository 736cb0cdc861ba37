// Battle report JSON and the state hash.
#include "game/battle/match/BattleReport.h"

#include <bit>
#include <cstdio>

namespace game {

// Turns a battle report into JSON and condenses numbers into a hexadecimal state hash. ToJson
// copies the fields one by one, and the ordered JSON type keeps them in the order they are
// inserted. The hasher works separately: AddFloat passes through AddInt and AddInt through
// AddBytes, all updating one running _hash, so the same values added in another order give another
// result.
nlohmann::ordered_json ToJson(const BattleReport& report) {
    nlohmann::ordered_json ranking = nlohmann::ordered_json::array();
    for (const auto& row : report.Ranking) {
        ranking.push_back(
            {{"pid", row.PId}, {"name", row.Name}, {"exp", row.Exp}, {"level", row.Level}});
    }
    nlohmann::ordered_json j;
    j["battle"] = report.Battle;
    j["seed"] = report.Seed;
    j["hard_level_before"] = report.HardLevelBefore;
    j["hard_level_after"] = report.HardLevelAfter;
    j["robots"] = report.Robots;
    j["master_place"] = report.MasterPlace;
    j["ranking"] = std::move(ranking);
    j["falls"] = report.Falls;
    j["bottom_hits"] = report.BottomHits;
    j["trees_fallen"] = report.TreesFallen;
    j["carves"] = report.Carves;
    j["block_rebuilds"] = report.BlockRebuilds;
    j["physics_steps"] = report.PhysicsSteps;
    j["frames"] = report.Frames;
    j["sim_seconds"] = report.SimSeconds;
    j["wall_ms"] = report.WallMs;
    j["state_hash"] = report.StateHash;
    nlohmann::ordered_json diggers = nlohmann::ordered_json::array();
    for (const auto& d : report.Diggers) {
        diggers.push_back({{"pid", d.PId},
                           {"robot", d.Robot},
                           {"profile", d.Profile},
                           {"place", d.Place},
                           {"exp", d.Exp},
                           {"level", d.Level},
                           {"bottom_hits", d.BottomHits},
                           {"falls_caused", d.FallsCaused}});
    }
    j["diggers"] = std::move(diggers);
    return j;
}

// Each byte is XORed in before the multiplication, which spreads it over the higher bits. Overflow
// wraps modulo 2^64, as unsigned arithmetic defines.
void StateHasher::AddBytes(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        _hash ^= bytes[i];
        _hash *= 1099511628211ull;
    }
}

void StateHasher::AddInt(std::int64_t value) {
    // Fixed little-endian byte order so the hash does not depend on the host.
    auto bits = static_cast<std::uint64_t>(value);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) {
        // Lowest byte first: 258 becomes 2, 1 and six zeros, and -1 becomes eight bytes of 255.
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    AddBytes(bytes, 8);
}

void StateHasher::AddFloat(float value) {
    if (value == 0.0f) {
        value = 0.0f;  // -0 and +0 are the same position
    }
    // Hashes the exact bit pattern, so the smallest difference in a float shows; 1.0 goes in as
    // 0x3F800000.
    AddInt(static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(value)));
}

std::string StateHasher::Hex() const {
    // Sixteen digits plus the terminating zero. Padding keeps leading zeros, so the text always
    // has the same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(_hash));
    return text;
}

}  // namespace game
