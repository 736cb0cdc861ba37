// Pieces of the game's dialogs and notices: a dimmer that takes every pointer, a centred window
// with its title, wrapped body text, a short-lived toast, and finding a node by its path of
// names, as scripts and the services look their controls up.
#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <string_view>

namespace engine {
class GameObject;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game::ui {

// The node at `path` ("a/b/c", direct children by name at each step) under `root`, or nullptr.
engine::GameObject* FindPath(engine::GameObject& root, std::string_view path);

// A full-screen dimmer under `parent`; it catches every pointer so nothing behind reacts.
engine::ui::Image* MakeDimmer(engine::GameObject& parent, const std::string& name);

// A window centred in `parent`: a rounded panel of `size` named `name`, with a title label
// ("<name>Title") along its top when `title` is not empty. Answers the window's node.
engine::GameObject* MakeWindow(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                               const std::string& title);

// Wrapped, left-aligned body text in a box of `size` at `offset` from the top centre.
engine::ui::Text* MakeBodyText(engine::GameObject& parent, const std::string& name,
                               const std::string& text, glm::vec2 size, glm::vec2 offset);

}  // namespace game::ui
