// Tween service: eased interpolation advanced once per frame after Update. Completion
// callbacks may start or kill tweens; entries are re-read by index after every call.
#include "engine/tween/Tween.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

// Runs tweens as slots in _entries that are recycled through _free, with a generation number
// telling a slot's present tween from earlier ones. A factory captures the start value in a
// closure over eased progress, Add stores it, and the returned TweenRef adjusts the entry by id.
// Tick then advances each entry, passes its progress through this function and hands the result to
// the closure. A finished entry is freed before its completion callback runs, so callbacks may
// start or kill tweens.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // Two parabolas meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t
                            : (t - 1.0f) * (2.0f * t - 2.0f) * (2.0f * t - 2.0f) + 1.0f;
        case Ease::InSine:
            return 1.0f - std::cos(t * pi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * pi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(pi * t) - 1.0f) / 2.0f;
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1.0f;
            const float u = t - 1.0f;
            // Overshoots before settling: t = 0.5 gives about 1.088, so setters can receive values
            // beyond the end value.
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// --- TweenRef -------------------------------------------------------------------------

TweenRef& TweenRef::SetEase(Ease ease) {
    // The entry is looked up on each call and its pointer isn't kept, since adding a tween can
    // reallocate _entries and a freed slot can pass to another tween.
    if (auto* e = _owner->Find(_id)) {
        e->Curve = ease;
    }
    return *this;
}

TweenRef& TweenRef::SetUpdate(bool ignoreTimeScale) {
    if (auto* e = _owner->Find(_id)) {
        e->IgnoreTimeScale = ignoreTimeScale;
    }
    return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
    if (auto* e = _owner->Find(_id)) {
        // A negative delay becomes 0, and so does NaN, because std::max keeps its first argument
        // when the comparison is false.
        e->Delay = std::max(0.0f, seconds);
    }
    return *this;
}

TweenRef& TweenRef::OnComplete(std::function<void()> callback) {
    if (auto* e = _owner->Find(_id)) {
        e->Complete = std::move(callback);
    }
    return *this;
}

TweenRef& TweenRef::SetTarget(GameObjectId target) {
    if (auto* e = _owner->Find(_id)) {
        e->TargetObject = target;
    }
    return *this;
}

TweenRef& TweenRef::SetTarget(ComponentId target) {
    if (auto* e = _owner->Find(_id)) {
        // Stored apart from the object target, so a tween may have both and ends when either is
        // gone.
        e->TargetComponent = target;
    }
    return *this;
}

bool TweenRef::IsAlive() const {
    return _owner->IsAlive(_id);
}

void TweenRef::Kill(bool complete) {
    _owner->Kill(_id, complete);
}

// --- Tweens ---------------------------------------------------------------------------

Tweens& Tweens::Current() {
    return Engine::Get().GetTweens();
}

TweenRef Tweens::Add(std::function<void(float)> apply, float duration) {
    std::uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_entries.size());
        _entries.emplace_back();
    }
    Entry& e = _entries[index];
    const std::uint32_t generation = e.Generation;
    // Resetting clears what the slot's last tween left, but also draws a new generation; the saved
    // one is put back so that the entry matches the id returned below.
    e = Entry{};
    e.Generation = generation;
    e.Apply = std::move(apply);
    e.Alive = true;
    // A negative or non-finite duration becomes 0, which makes the tween finish on its first step.
    e.Duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    e.CreatedFrame = _time->FrameCount;
    return TweenRef(this, TweenId{index, generation});
}

// The pointer holds only until _entries next grows. A stale id fails on the generation even when
// its slot is in use again.
Tweens::Entry* Tweens::Find(TweenId id) {
    if (id.IsNull() || id.Index >= _entries.size()) {
        return nullptr;
    }
    Entry& e = _entries[id.Index];
    return e.Alive && e.Generation == id.Generation ? &e : nullptr;
}

const Tweens::Entry* Tweens::Find(TweenId id) const {
    return const_cast<Tweens*>(this)->Find(id);
}

bool Tweens::IsAlive(TweenId id) const {
    return Find(id) != nullptr;
}

std::size_t Tweens::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.Alive; }));
}

// Clearing the functions releases what they captured, and the new generation makes existing ids
// stale. Call it once per live entry: a second call would list the index twice in _free and let
// two tweens share a slot.
void Tweens::Free(std::uint32_t index) {
    Entry& e = _entries[index];
    e.Alive = false;
    e.Apply = nullptr;
    e.Complete = nullptr;
    e.Generation = FreshGeneration();
    _free.push_back(index);
}

void Tweens::Kill(TweenId id, bool complete) {
    Entry* e = Find(id);
    if (e == nullptr) {
        return;
    }
    // Taken out first because Free clears Complete. It is called last, when the tween is already
    // gone and its slot may be reused.
    auto callback = complete ? std::move(e->Complete) : std::function<void()>{};
    if (complete && e->Apply) {
        e->Apply(Evaluate(e->Curve, 1.0f));
    }
    Free(id.Index);
    if (callback) {
        callback();
    }
}

// Ends the tweens without completion. Those bound only through a component target don't match, and
// a null target kills nothing.
int Tweens::KillTarget(GameObjectId target) {
    int killed = 0;
    for (std::uint32_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].Alive && _entries[i].TargetObject == target && !target.IsNull()) {
            Free(i);
            ++killed;
        }
    }
    return killed;
}

bool Tweens::TargetGone(const Entry& e) const {
    // A null id means no target was set, which must not count as a lost one.
    if (!e.TargetObject.IsNull() && ResolveObject(e.TargetObject) == nullptr) {
        return true;
    }
    if (!e.TargetComponent.IsNull()) {
        Component* c = ResolveComponent(e.TargetComponent);
        return c == nullptr || c->IsDestroying();
    }
    return false;
}

void Tweens::Tick() {
    // The count is fixed up front, so tweens appended by callbacks aren't visited in this pass;
    // those placed in a reused slot are skipped by the CreatedFrame test.
    const std::size_t count = _entries.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry& e = _entries[i];
        if (!e.Alive || e.CreatedFrame >= _time->FrameCount) {
            continue;  // a tween starts counting on the frame after it was made
        }
        // Checked before the setter runs, so a lost target is never written to by this step.
        if (TargetGone(e)) {
            Free(i);
            continue;
        }
        const float dt = e.IgnoreTimeScale ? _time->UnscaledDeltaTime : _time->DeltaTime;
        if (e.Delay > 0.0f) {
            e.Delay -= dt;
            if (e.Delay > 0.0f) {
                continue;
            }
            // With 0.25 s of delay left and a 0.5 s frame, Delay becomes -0.25 and Elapsed starts
            // at 0.25. Elapsed is assigned, not added to, so a delay set on a running tween starts
            // it over.
            e.Elapsed = -e.Delay;  // the part of this frame past the delay counts
            e.Delay = 0.0f;
        } else {
            e.Elapsed += dt;
        }
        const bool finished = e.Elapsed >= e.Duration;
        // Pinning the last step to 1 keeps a long frame from running past the end, and the
        // duration test avoids dividing by zero.
        const float progress = finished || e.Duration <= 0.0f ? 1.0f : e.Elapsed / e.Duration;
        // Kept so that the code after the setter can tell whether the tween was killed during the
        // call, even if its slot was reused.
        const TweenId id{i, e.Generation};
        try {
            if (e.Apply) {
                // The copy also keeps the running function alive if the setter kills its own
                // tween, as Free clears Apply.
                auto apply = e.Apply;  // the setter may start tweens and grow _entries
                apply(Evaluate(_entries[i].Curve, progress));
            }
        } catch (const std::exception& ex) {
            Log().error("tween update failed: {}", ex.what());
            // A tween whose setter throws is dropped without completion, unless the setter had
            // already ended it; the other tweens still get their step.
            if (Find(id) != nullptr) {
                Free(i);
            }
            continue;
        }
        if (!finished || Find(id) == nullptr) {
            continue;
        }
        // Freed before the call, so the callback sees this tween as no longer alive and may start
        // another in the same slot.
        auto callback = std::move(_entries[i].Complete);
        Free(i);
        if (callback) {
            try {
                callback();
            } catch (const std::exception& ex) {
                Log().error("tween completion failed: {}", ex.what());
            }
        }
    }
}

// --- factories ------------------------------------------------------------------------

TweenRef Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                    float duration) {
    // Read once, when the tween is made, so later changes to the value, even during a delay, don't
    // shift the start.
    const float start = getter ? getter() : 0.0f;
    return Add(
        [start, end, setter = std::move(setter)](float k) {
            if (setter) {
                // From 10 to 20, a progress of 0.25 sets 12.5.
                setter(start + (end - start) * k);
            }
        },
        duration);
}

TweenRef Tweens::ToVec3(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                        glm::vec3 end, float duration) {
    const glm::vec3 start = getter ? getter() : glm::vec3(0.0f);
    return Add(
        [start, end, setter = std::move(setter)](float k) {
            if (setter) {
                setter(start + (end - start) * k);
            }
        },
        duration);
}

TweenRef Tweens::ToVec4(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                        glm::vec4 end, float duration) {
    const glm::vec4 start = getter ? getter() : glm::vec4(0.0f);
    return Add(
        [start, end, setter = std::move(setter)](float k) {
            if (setter) {
                setter(start + (end - start) * k);
            }
        },
        duration);
}

namespace {
// Transform tweens look their transform up by object id on every step, so a tween never
// touches a transform whose object was swept.
Transform* TransformOf(GameObjectId id) {
    GameObject* o = ResolveObject(id);
    return o != nullptr ? &o->GetTransform() : nullptr;
}
}  // namespace

// The closure holds the object's id rather than the reference, which could dangle before the tween
// ends. The path is in world space and rewritten on each step, so a moving parent doesn't carry
// the object along.
TweenRef Tweens::Move(Transform& t, glm::vec3 end, float duration) {
    const GameObjectId id = t.GetGameObject().Id();
    const glm::vec3 start = t.Position();
    return Add(
               [id, start, end](float k) {
                   if (Transform* tr = TransformOf(id)) {
                       tr->SetPosition(start + (end - start) * k);
                   }
               },
               duration)
        .SetTarget(id);
}

// Interpolates in the parent's space, so the object still follows a parent that moves meanwhile.
TweenRef Tweens::LocalMove(Transform& t, glm::vec3 end, float duration) {
    const GameObjectId id = t.GetGameObject().Id();
    const glm::vec3 start = t.LocalPosition();
    return Add(
               [id, start, end](float k) {
                   if (Transform* tr = TransformOf(id)) {
                       tr->SetLocalPosition(start + (end - start) * k);
                   }
               },
               duration)
        .SetTarget(id);
}

TweenRef Tweens::Scale(Transform& t, glm::vec3 end, float duration) {
    const GameObjectId id = t.GetGameObject().Id();
    const glm::vec3 start = t.LocalScale();
    return Add(
               [id, start, end](float k) {
                   if (Transform* tr = TransformOf(id)) {
                       tr->SetLocalScale(start + (end - start) * k);
                   }
               },
               duration)
        .SetTarget(id);
}

// Turns in world space; slerp takes the shorter arc, so a single tween can't make a turn of more
// than 180 degrees between its two rotations.
TweenRef Tweens::Rotate(Transform& t, glm::quat end, float duration) {
    const GameObjectId id = t.GetGameObject().Id();
    const glm::quat start = t.Rotation();
    return Add(
               [id, start, end](float k) {
                   if (Transform* tr = TransformOf(id)) {
                       tr->SetRotation(glm::slerp(start, end, k));
                   }
               },
               duration)
        .SetTarget(id);
}

// Like Rotate, but relative to the parent, whose own turning still shows in the world rotation.
TweenRef Tweens::LocalRotate(Transform& t, glm::quat end, float duration) {
    const GameObjectId id = t.GetGameObject().Id();
    const glm::quat start = t.LocalRotation();
    return Add(
               [id, start, end](float k) {
                   if (Transform* tr = TransformOf(id)) {
                       tr->SetLocalRotation(glm::slerp(start, end, k));
                   }
               },
               duration)
        .SetTarget(id);
}

}  // namespace engine
