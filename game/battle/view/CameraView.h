// The battle camera's logic without a window: the follow offset chosen by the master's level,
// its short easing animation, and the view used to decide whether a point is on screen.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace game {

struct CameraSettings {
    glm::vec3 MinOffset{0.0f, 6.86f, -13.92f};  // follow offset at level 0
    glm::vec3 MaxOffset{0.0f, 8.0f, -15.92f};   // at level 10 and above
    float AniLerpTime = 0.2f;                   // seconds to reach a new offset
    float FieldOfViewDeg = 60.0f;               // vertical
    float Aspect = 16.0f / 9.0f;                // the reference screen shape
    float NearClip = 0.3f;
    float FarClip = 1000.0f;
};

// The follow offset for a level: the camera pulls back and up as the master grows.
glm::vec3 OffsetForLevel(const CameraSettings& settings, int level);

// One offset animation: from where the offset is to a target over a duration, advanced by frame
// time. A new target replaces the running one and starts from the current offset.
class CameraOffsetAnimation {
public:
    explicit CameraOffsetAnimation(glm::vec3 offset = {}) : _offset(offset) {}
    void Start(const glm::vec3& target, float duration);
    // Advances one frame; the last frame lands exactly on the target.
    void Tick(float deltaTime);
    bool Running() const { return _running; }
    const glm::vec3& Offset() const { return _offset; }

private:
    glm::vec3 _offset;
    glm::vec3 _begin{0.0f};
    glm::vec3 _target{0.0f};
    float _duration = 0.0f;
    float _timer = 0.0f;
    bool _running = false;
};

// A perspective view looking from `followed + offset` at `followed`. The battle's world is laid
// out left-handed (x to the right of a camera looking along +z, as the steering reads it), so
// the view mirrors x: the joystick's right is the screen's right.
class CameraView {
public:
    void Frame(const CameraSettings& settings, const glm::vec3& followed, const glm::vec3& offset);
    // Viewport position of a world point: x, y in [0, 1] on screen, z the depth along the view.
    glm::vec3 WorldToViewport(const glm::vec3& world) const;
    bool IsOnScreen(const glm::vec3& world) const;
    const glm::vec3& Position() const { return _position; }
    // The mirrored world-to-view matrix, for drawing with a lens of the window's own shape.
    const glm::mat4& ViewMatrix() const { return _view; }

private:
    glm::mat4 _view{1.0f};
    glm::mat4 _viewProjection{1.0f};
    glm::vec3 _position{0.0f};
};

// The joystick's two axes as a ground direction: unit length, or zero at rest.
glm::vec3 StickToGroundDirection(float horizontal, float vertical);

}  // namespace game
