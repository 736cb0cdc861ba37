// Tweens: values driven from a start to an end over a duration on scaled or unscaled time,
// with an easing curve and a completion callback. A tween with a target dies with it.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/time/Time.h"

namespace engine {

class Transform;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack
};

// Eased progress for linear progress t in [0, 1].
float Evaluate(Ease ease, float t);

struct TweenId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0;
    bool IsNull() const { return Generation == 0; }
    friend bool operator==(const TweenId&, const TweenId&) = default;
};

class Tweens;

// Fluent settings of one live tween; every call is a no-op once the tween is gone.
class TweenRef {
public:
    TweenRef(Tweens* owner, TweenId id) : _owner(owner), _id(id) {}
    TweenRef& SetEase(Ease ease);
    // true: advance by unscaled time, so it runs while the time scale is 0.
    TweenRef& SetUpdate(bool ignoreTimeScale);
    TweenRef& SetDelay(float seconds);
    TweenRef& OnComplete(std::function<void()> callback);
    // The tween is killed silently (no completion) once the target is destroyed.
    TweenRef& SetTarget(GameObjectId target);
    TweenRef& SetTarget(ComponentId target);
    TweenId Id() const { return _id; }
    bool IsAlive() const;
    void Kill(bool complete = false);

private:
    Tweens* _owner;
    TweenId _id;
};

class Tweens {
public:
    explicit Tweens(const TimeState& time) : _time(&time) {}
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // The tween service of the current engine.
    static Tweens& Current();

    // Drives a float from getter() (read now) to `end` through `setter`.
    TweenRef To(std::function<float()> getter, std::function<void(float)> setter, float end,
                float duration);
    TweenRef ToVec3(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                    glm::vec3 end, float duration);
    // Colours and other 4-vectors, component-wise.
    TweenRef ToVec4(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                    glm::vec4 end, float duration);
    // Transform tweens target the transform's object.
    TweenRef Move(Transform& t, glm::vec3 end, float duration);
    TweenRef LocalMove(Transform& t, glm::vec3 end, float duration);
    TweenRef Scale(Transform& t, glm::vec3 end, float duration);
    TweenRef Rotate(Transform& t, glm::quat end, float duration);
    TweenRef LocalRotate(Transform& t, glm::quat end, float duration);

    void Kill(TweenId id, bool complete = false);
    // Kills every tween whose target is `target`; answers how many.
    int KillTarget(GameObjectId target);
    bool IsAlive(TweenId id) const;
    std::size_t ActiveCount() const;

    // Called by the loop once per frame after Update.
    void Tick();

private:
    friend class TweenRef;
    struct Entry {
        std::function<void(float)> Apply;  // eased progress in [0, 1]
        std::function<void()> Complete;
        GameObjectId TargetObject{};
        ComponentId TargetComponent{};
        Ease Curve = Ease::OutQuad;
        bool IgnoreTimeScale = false;
        bool Alive = false;
        float Duration = 0.0f;
        float Delay = 0.0f;
        float Elapsed = 0.0f;
        std::int64_t CreatedFrame = 0;
        std::uint32_t Generation = FreshGeneration();
    };

    TweenRef Add(std::function<void(float)> apply, float duration);
    Entry* Find(TweenId id);
    const Entry* Find(TweenId id) const;
    bool TargetGone(const Entry& e) const;
    void Free(std::uint32_t index);

    const TimeState* _time;
    std::vector<Entry> _entries;
    std::vector<std::uint32_t> _free;
};

}  // namespace engine
