// Robot nicknames: owns the authored list "Cfgs/NickNames" and draws the names of one
// battle from it. Every draw goes through the injected integer draw, so a seed replays it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game {

class RobotNameSys {
public:
    // Uniform integer in [a, b), b excluded.
    using RangeInt = std::function<int32_t(int32_t a, int32_t b)>;

    // Loads and splits the nickname list; a missing list is logged and draws empty names.
    explicit RobotNameSys(RangeInt rangeInt);
    RobotNameSys(std::vector<std::string> allNames, RangeInt rangeInt);

    // Draws `cnt` names and keeps them as CurBattleNames.
    const std::vector<std::string>& CreateNamesForBattle(int32_t cnt);
    // Keeps `names` as CurBattleNames without drawing: a replayed battle's recorded roster.
    void UseNamesForBattle(std::vector<std::string> names) { _curBattleNames = std::move(names); }
    // Draws `cnt` names: reshuffles the whole list, then takes its first `cnt` names. When
    // the list is shorter, every name is used once and the remaining robots get "".
    std::vector<std::string> GetNames(int32_t cnt);
    // Names of the last CreateNamesForBattle; empty before the first draw.
    const std::vector<std::string>& CurBattleNames() const { return _curBattleNames; }
    const std::vector<std::string>& AllNames() const { return _allNames; }
    void Destroy();

    // For i from the last index down to 1 swaps element i with one drawn from [0, i): a
    // cyclic rearrangement in which no element stays in place. The draw order is part of
    // what a seed replays, so it must not become a textbook Fisher-Yates.
    template <class T>
    static std::vector<T>& ShuffleArray(std::vector<T>& array, const RangeInt& rangeInt);

private:
    std::vector<std::string> _allNames;
    std::vector<std::string> _curBattleNames;
    RangeInt _rangeInt;
};

template <class T>
std::vector<T>& RobotNameSys::ShuffleArray(std::vector<T>& array, const RangeInt& rangeInt) {
    for (size_t i = array.size(); i-- > 1;) {
        const auto j = static_cast<size_t>(rangeInt(0, static_cast<int32_t>(i)));
        using std::swap;
        swap(array[j], array[i]);
    }
    return array;
}

}  // namespace game
