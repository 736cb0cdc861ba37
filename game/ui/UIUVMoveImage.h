// A background that scrolls: each frame its image's texture coordinates move by the real time
// since start-up, so it keeps moving while the game's time scale is 0. The pattern is a soft
// tiling of dots made in code; the image's colour tints it.
#pragma once

#include <glm/vec2.hpp>

#include "engine/render/TextureResource.h"
#include "engine/scene/Component.h"

namespace game {

class UIUVMoveImage : public engine::Component {
public:
    // Texture repeats per 100 logical pixels, and the scroll in repeats per second.
    float TilesPer100 = 0.8f;
    glm::vec2 Speed{0.03f, 0.06f};

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;
    // The offset written last (repeats): real time since start-up times the speed.
    glm::vec2 Offset() const { return _offset; }

    // The shared dot pattern (one texture for every moving background).
    static const engine::render::TextureHandle& Pattern();

private:
    glm::vec2 _offset{0.0f};
};

}  // namespace game
