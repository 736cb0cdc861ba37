// Scripted runs: a text file of timed steps (wait, keys, clicks on named interface elements,
// drags, scene waits, screenshots) parsed up front, so a malformed file is refused before the
// game starts, with the line and the step that are wrong.
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

struct ScriptStep {
    enum class Op : std::uint8_t {
        Wait,        // wait FRAMES
        Press,       // press KEY
        Release,     // release KEY
        Tap,         // tap KEY: down now, up on the next frame
        Click,       // click NAME [MAX_FRAMES] | click X Y
        Drag,        // drag X1 Y1 X2 Y2 [FRAMES]
        Scene,       // scene NAME [MAX_FRAMES]: wait until that scene is the active one
        Screenshot,  // screenshot PATH
        Type,        // type TEXT: committed text, as an IME or keyboard would deliver it
    };
    Op Kind = Op::Wait;
    int Line = 0;
    std::string Text;  // the step as written, for messages
    int Frames = 0;    // Wait and Drag: frames; Click (by name) and Scene: the most to wait
    Key KeyCode = Key::Unknown;
    std::string Name;  // Click by name, Scene; Type: the UTF-8 text
    glm::vec2 From{0.0f};
    glm::vec2 To{0.0f};
    std::filesystem::path Path;
};

struct Script {
    std::vector<ScriptStep> Steps;
};

// Frames a click waits for its element to appear, and a scene step for its scene, unless
// the step says otherwise.
constexpr int kDefaultClickWaitFrames = 600;
constexpr int kDefaultSceneWaitFrames = 3600;
constexpr int kDefaultDragFrames = 10;

// Parses a whole script. On a malformed line answers none and sets `error` to one line
// naming the line number and the step: "line 4 (press Foo): unknown key 'Foo'".
std::optional<Script> ParseScript(std::string_view text, std::string& error);
// Reads and parses a file; a file that cannot be read is an error too.
std::optional<Script> LoadScript(const std::filesystem::path& path, std::string& error);

}  // namespace engine
