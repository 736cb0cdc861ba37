// The diggers of a battle as templates: "Digger" (the master's body) and "Robot" (the same body
// with a robot brain). Their authored values live in "Templates/Digger".
#pragma once

namespace game {

// Registers both templates on the current engine unless templates of those names exist.
void RegisterDiggerTemplates();

}  // namespace game
