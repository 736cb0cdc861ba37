// Appear animations for numbers and labels.
#include "game/ui/UIAppear.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {

// Overshoots a little past 1 before settling: a pop rather than a slide.
float EaseOutBack(float t) {
    // The curve runs from 0 at t = 0 to 1 at t = 1 and lies above 1 shortly before the end; at t =
    // 0.5 it is already about 1.088.
    const float c1 = 1.70158f;
    const float c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

}  // namespace

// Restarts the showing and draws its first frame at once, so the object is not seen in its
// finished state before the first Update. Clearing _baseTaken makes FloatUp read its position
// anew.
void UIAppear::OnEnable() {
    _time = 0.0f;
    _playing = true;
    _baseTaken = false;
    Apply(0.0f);
}

void UIAppear::Update() {
    if (!_playing) {
        return;
    }
    _time += engine::Time::UnscaledDeltaTime();
    const float total = Kind == Style::FloatUp ? Duration + HoldSeconds : Duration;
    // The negated test also catches a zero, negative or NaN total, which must not reach the
    // division below. Finishing applies exactly 1, however far the last frame overshot.
    if (_time >= total || !(total > 0.0f)) {
        _playing = false;
        Apply(1.0f);
        return;
    }
    Apply(_time / total);
}

void UIAppear::Apply(float t) {
    engine::GameObject& go = GetGameObject();
    // The style is usually chosen just after the component is added, when its first frame has
    // already been applied in the default style: what that left behind is undone here.
    if (Kind != Style::Pop && _scaled) {
        go.GetTransform().SetLocalScale(glm::vec3(1.0f));
        _scaled = false;
    }
    if (Kind == Style::Pop && _faded) {
        if (auto* group = go.GetComponent<engine::ui::CanvasGroup>()) {
            group->Alpha = 1.0f;
        }
        _faded = false;
    }
    if (Kind == Style::FloatUp && !_baseTaken) {
        // Read once per showing, before the first move. Reading it every frame would add each rise
        // to the last.
        _basePosition = engine::ui::RectOf(go).AnchoredPosition();
        _baseTaken = true;
    }
    switch (Kind) {
        case Style::Pop: {
            // With StartScale 1.6 the scale starts at 1.6, is about 0.947 half way, and settles at
            // 1: the overshoot dips below full size.
            const float s =
                StartScale + (1.0f - StartScale) * EaseOutBack(std::clamp(t, 0.0f, 1.0f));
            go.GetTransform().SetLocalScale(glm::vec3(s, s, 1.0f));
            _scaled = true;
            break;
        }
        case Style::FloatUp: {
            auto* group = go.GetComponent<engine::ui::CanvasGroup>();
            if (group == nullptr) {
                group = go.AddComponent<engine::ui::CanvasGroup>();
                // Only a group made here lets clicks through; one already on the object keeps its
                // own setting.
                group->BlocksRaycasts = false;
            }
            const float total = Duration + HoldSeconds;
            // Back to seconds, to split hold from fade. With the defaults the total is 0.7 s: t =
            // 0.5 is 0.35 s, still fully visible, and t = 1 gives alpha 0.
            const float seconds = t * total;
            group->Alpha = seconds <= HoldSeconds
                               ? 1.0f
                               : 1.0f - std::clamp((seconds - HoldSeconds) / Duration, 0.0f, 1.0f);
            // Eases out over hold and fade together, so the label already moves while fully
            // visible: at t = 0.5 it has covered 0.75 of Rise, 45 of 60.
            const float rise = Rise * (1.0f - (1.0f - t) * (1.0f - t));
            engine::ui::RectOf(go).SetAnchoredPosition(_basePosition - glm::vec2(0.0f, rise));
            _faded = true;
            break;
        }
        case Style::FadeIn: {
            auto* group = go.GetComponent<engine::ui::CanvasGroup>();
            if (group == nullptr) {
                group = go.AddComponent<engine::ui::CanvasGroup>();
            }
            group->Alpha = std::clamp(t, 0.0f, 1.0f);
            _faded = true;
            break;
        }
    }
}

}  // namespace game
