// Follow offset by level, its animation, the headless on-screen test and stick normalisation.
#include "game/battle/view/CameraView.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>

namespace game {

// Computes the follow offset, eases it over time and projects world points to test whether they
// are on screen. The level is mapped to 0..1 by dividing by ten: with the default settings level 5
// gives (0, 7.43, -14.92). CameraOffsetAnimation supplies the offset that Frame takes, and Frame
// must run before the projection queries because they use its stored matrix.
glm::vec3 OffsetForLevel(const CameraSettings& settings, int level) {
    const float t = std::clamp(static_cast<float>(level) / 10.0f, 0.0f, 1.0f);
    return settings.MinOffset + (settings.MaxOffset - settings.MinOffset) * t;
}

void CameraOffsetAnimation::Start(const glm::vec3& target, float duration) {
    // Written as a negated test so that a NaN duration also jumps.
    if (!(duration > 0.0f)) {
        // No time to animate over: jump (timer / duration would divide by zero).
        _offset = target;
        _running = false;
        return;
    }
    // Starting from the current offset lets a new target interrupt a running animation without a
    // visible jump.
    _begin = _offset;
    _target = target;
    _duration = duration;
    _timer = 0.0f;
    _running = true;
    Tick(0.0f);  // the first frame of the routine applies the start at once
}

void CameraOffsetAnimation::Tick(float deltaTime) {
    if (!_running) {
        return;
    }
    if (_timer > _duration) {
        _offset = _target;
        _running = false;
        return;
    }
    const float t = std::clamp(_timer / _duration, 0.0f, 1.0f);
    // The offset is applied before the timer advances: with a duration of 0.2 and ticks of 0.1,
    // the ticks after Start give t = 0, 0.5 and 1, and a fourth one stops the animation.
    _offset = _begin + (_target - _begin) * t;
    _timer += deltaTime;
}

void CameraView::Frame(const CameraSettings& settings, const glm::vec3& followed,
                       const glm::vec3& offset) {
    _position = followed + offset;
    glm::vec3 lookAt = followed;
    if (glm::length(lookAt - _position) < 1e-6f) {
        lookAt = _position + glm::vec3(0.0f, 0.0f, 1.0f);
    }
    _view = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
            glm::lookAt(_position, lookAt, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 projection =
        glm::perspective(glm::radians(settings.FieldOfViewDeg), settings.Aspect, settings.NearClip,
                         settings.FarClip);
    _viewProjection = projection * _view;
}

glm::vec3 CameraView::WorldToViewport(const glm::vec3& world) const {
    const glm::vec4 clip = _viewProjection * glm::vec4(world, 1.0f);
    // A point in the camera's own plane cannot be divided by w; the zero depth returned makes
    // IsOnScreen reject it.
    if (clip.w == 0.0f) {
        return {0.5f, 0.5f, 0.0f};
    }
    const float x = (clip.x / clip.w + 1.0f) * 0.5f;
    const float y = (clip.y / clip.w + 1.0f) * 0.5f;
    return {x, y, clip.w};  // w is the distance in front of the camera
}

bool CameraView::IsOnScreen(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewport(world);
    // The depth test is needed because dividing by a negative w can bring a point behind the
    // camera into the 0..1 range. The near and far planes are not checked.
    return v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f && v.z > 0.0f;
}

glm::vec3 StickToGroundDirection(float horizontal, float vertical) {
    glm::vec3 dir(horizontal, 0.0f, vertical);
    const float length = glm::length(dir);
    // Tilt strength is dropped, so (0.3, 0) gives (1, 0, 0); a stick at rest gives zero rather
    // than NaN.
    if (length > 0.00001f) {
        return dir / length;
    }
    return glm::vec3(0.0f);
}

}  // namespace game
