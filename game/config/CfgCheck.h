// Start-up check of authored content: every required table loads and reads cleanly before
// any scene starts, so broken content stops the program with a clear message instead of
// surfacing as odd behaviour mid-battle.
#pragma once

namespace game {

// Loads every required table and the nickname list. Each problem is logged as one error
// line naming the file; content that still works but breaks an invariant (a roster naming a
// robot profile that does not exist, ...) is logged as a warning. False on any error.
bool CheckRequiredContent();

}  // namespace game
