// Scene names as the flow loads them.
#pragma once

namespace game {

inline constexpr const char* kBootScene = "Boot";
inline constexpr const char* kStartBattleScene = "StartBattle";
inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kBattleScene = "Battle_Dev";

}  // namespace game
