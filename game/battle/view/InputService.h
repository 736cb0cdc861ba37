// The player's steering for one battle scene: the joystick's two axes turned into a unit
// direction on the ground once per frame (zero while the stick rests).
#pragma once

#include <glm/vec3.hpp>

#include <functional>
#include <utility>

#include "engine/scene/Component.h"

namespace game {

// The on-screen joystick as the input service reads it: horizontal and vertical in [-1, 1].
struct JoystickAxes {
    float Horizontal = 0.0f;
    float Vertical = 0.0f;
};

class InputService : public engine::Component {
public:
    static InputService* Instance() { return _instance; }

    // The joystick; none (headless) reads as a stick at rest.
    std::function<JoystickAxes()> Joystick;
    // Shows or hides the joystick's control; the battle end window hides it.
    std::function<void(bool)> JoystickShown;

    glm::vec3 CurInput() const { return _curInputDir; }
    void DoOpen();
    void DoClose();

    void Awake() override { _instance = this; }
    void Update() override { HandleWASD(); }
    void OnDestroy() override;
    void HandleWASD();

private:
    static inline InputService* _instance = nullptr;
    glm::vec3 _curInputDir{0.0f};
};

}  // namespace game
