// How numbers and labels appear: a pop in (grow past full size and settle), a float up that
// fades out, or a plain fade in. Plays every time its object becomes active, on unscaled time,
// so it replays when a view re-activates it and runs while the game is paused.
#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace game {

class UIAppear : public engine::Component {
public:
    enum class Style { Pop, FloatUp, FadeIn };

    Style Kind = Style::Pop;
    float Duration = 0.3f;     // seconds
    float StartScale = 1.6f;   // Pop
    float Rise = 60.0f;        // FloatUp: logical pixels moved up over the duration
    float HoldSeconds = 0.4f;  // FloatUp: fully visible this long before fading

    void OnEnable() override;
    void Update() override;
    bool Playing() const { return _playing; }

private:
    void Apply(float t);

    float _time = 0.0f;
    bool _playing = false;
    glm::vec2 _basePosition{0.0f};
    bool _baseTaken = false;  // FloatUp: the resting position of this showing is known
    bool _scaled = false;     // a Pop has set the object's scale
    bool _faded = false;      // a fade has set the group's alpha
};

}  // namespace game
