// The names of the sounds game code plays by name: music tracks under "Musics/", effects and
// interface sounds under "Audios/". Every one must exist as an asset (a content test checks).
#pragma once

namespace game::sounds {

inline constexpr const char* kStartSceneMusic = "bgm";
inline constexpr const char* kBattleMusic = "bgm1";
// A rising build for the last seconds of a battle; played once, not looped.
inline constexpr const char* kFinalSecondsMusic = "bgm_sting";

inline constexpr const char* kButtonClick = "anniu";
inline constexpr const char* kBattleEnd = "youxijieshu";
inline constexpr const char* kCountdownTick = "daojishi";

// Effects of moments in a digger's life: the drop, the landing at the bottom, the revival and
// the player's level-up.
inline constexpr const char* kFallWhistle = "FallWhistle";
inline constexpr const char* kBottomThump = "BottomThump";
inline constexpr const char* kRevivePop = "RevivePop";
inline constexpr const char* kLevelUp = "LevelUp";

// Every music track, loaded ahead so the first switch to one does not stall a frame.
inline constexpr const char* kAllMusic[] = {kStartSceneMusic, kBattleMusic, kFinalSecondsMusic};

}  // namespace game::sounds
