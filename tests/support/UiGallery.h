// A gallery of every interface control in its default style, laid out on one 1280 x 720
// canvas over bright ground, for looking at the kit on a real renderer and for tests.
#pragma once

#include <string>

namespace engine {
class GameObject;
}

namespace testsupport {

struct UiGallery {
    engine::GameObject* Canvas = nullptr;
    std::string FocusedButton;  // the one the keyboard selected (focus ring)
    std::string HoveredButton;  // the one under the mouse
};

// Builds it in the current engine. Call PoseUiGallery after a frame or two to put the controls
// in their show states (focus, hover, editing with a composition, a held joystick).
UiGallery BuildUiGallery();

}  // namespace testsupport
