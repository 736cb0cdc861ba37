// The summary of one finished battle that the headless program prints, and the state hash that
// pins a battle's outcome down for determinism checks.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct BattleReportRow {
    int PId = 0;
    std::string Name;
    int Exp = 0;  // shown score: never below 0
    int Level = 1;
};

// One digger's figures, for comparing robot profiles across battles.
struct BattleReportDigger {
    int PId = 0;
    bool Robot = true;
    int Profile = 0;  // robot profile id; the master's autopilot profile, 0 when a player steers
    int Place = 0;    // 1-based place in the final ranking
    int Exp = 0;      // shown score: never below 0
    int Level = 1;
    std::int64_t BottomHits = 0;
    std::int64_t FallsCaused = 0;  // fall reports of other diggers credited to its holes
};

struct BattleReport {
    int Battle = 0;  // 1-based number of the battle within the run
    std::uint64_t Seed = 0;
    int HardLevelBefore = 0;
    int HardLevelAfter = 0;
    int Robots = 0;
    int MasterPlace = 0;
    std::vector<BattleReportRow> Ranking;  // final ranking, best first
    std::int64_t Falls = 0;                // fall credits reported by sinking diggers
    std::int64_t BottomHits = 0;           // diggers that reached the bottom of a hole
    std::int64_t TreesFallen = 0;
    std::int64_t Carves = 0;
    std::int64_t BlockRebuilds = 0;
    std::int64_t PhysicsSteps = 0;
    std::int64_t Frames = 0;
    double SimSeconds = 0;
    double WallMs = 0;
    std::string StateHash;
    std::vector<BattleReportDigger> Diggers;  // battle order: the master first
};

// One JSON object with exactly the program's documented fields, in documented order.
nlohmann::ordered_json ToJson(const BattleReport& report);

// FNV-1a over the exact bit patterns of what is fed in: equal inputs give equal hashes on every
// run, and any changed position bit, experience point or hole cell changes it.
class StateHasher {
public:
    void AddInt(std::int64_t value);
    void AddFloat(float value);
    std::uint64_t Value() const { return _hash; }
    // 16 lower-case hex digits.
    std::string Hex() const;

private:
    void AddBytes(const unsigned char* bytes, std::size_t count);
    std::uint64_t _hash = 14695981039346656037ull;
};

}  // namespace game
