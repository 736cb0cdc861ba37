// Drawing robot nicknames for a battle.
#include "game/battle/robots/RobotNameSys.h"

#include <algorithm>

#include "game/config/NickNameList.h"

namespace game {

// Draws nicknames by shuffling the owned list in place and copying from its front. The new order
// stays for the next draw, so replaying a seed needs the same earlier draws from the same starting
// list.
RobotNameSys::RobotNameSys(RangeInt rangeInt)
    : RobotNameSys(LoadNickNames().value_or(std::vector<std::string>{}), std::move(rangeInt)) {}

RobotNameSys::RobotNameSys(std::vector<std::string> allNames, RangeInt rangeInt)
    : _allNames(std::move(allNames)), _rangeInt(std::move(rangeInt)) {}

std::vector<std::string> RobotNameSys::GetNames(int32_t cnt) {
    // A negative count becomes zero here; cast directly to size_t it would ask for a huge vector.
    std::vector<std::string> result(static_cast<size_t>(std::max(cnt, 0)));
    ShuffleArray(_allNames, _rangeInt);
    std::copy_n(_allNames.begin(), std::min(result.size(), _allNames.size()), result.begin());
    return result;
}

const std::vector<std::string>& RobotNameSys::CreateNamesForBattle(int32_t cnt) {
    _curBattleNames = GetNames(cnt);
    return _curBattleNames;
}

void RobotNameSys::Destroy() {
    _allNames = {};
    _curBattleNames = {};
}

}  // namespace game
