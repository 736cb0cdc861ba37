// Moving background: texture coordinates offset by real time.
#include "game/ui/UIUVMoveImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

// Scrolls a tiled dot pattern over an interface image. Pattern makes the shared texture on first
// use; LateUpdate works out the offset from the clock and the number of tiles from the image's
// frame, then writes both. The offset comes from absolute time and is not summed up, so images
// with equal Speed move in step and a skipped frame loses nothing.
const engine::render::TextureHandle& UIUVMoveImage::Pattern() {
    static const engine::render::TextureHandle pattern = [] {
        constexpr int kSize = 64;
        std::vector<std::uint8_t> pixels(kSize * kSize * 4);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Two dots per tile on a diagonal, soft-edged, white on transparent.
                auto dot = [&](float cx, float cy) {
                    const float dx = std::fabs(x + 0.5f - cx);
                    const float dy = std::fabs(y + 0.5f - cy);
                    // Distance is taken the shorter way round the tile, so dots would join up
                    // across its edges: from x 63.5 to a centre at 16 it is 16.5, not 47.5.
                    const float d = std::hypot(std::min(dx, kSize - dx), std::min(dy, kSize - dy));
                    // Solid up to 6 pixels from the centre, gone from 9 on; at 7.5 the alpha is
                    // 0.5.
                    return std::clamp((9.0f - d) / 3.0f, 0.0f, 1.0f);
                };
                const float a = std::max(dot(16.0f, 16.0f), dot(48.0f, 48.0f));
                std::uint8_t* p = &pixels[(y * kSize + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
            }
        }
        engine::render::TextureOptions options;
        options.Repeat = true;
        return std::make_shared<engine::render::TextureResource>(kSize, kSize, std::move(pixels),
                                                                 options);
    }();
    return pattern;
}

// Gives the image its texture and coordinates before the first LateUpdate.
void UIUVMoveImage::Awake() {
    LateUpdate();
}

void UIUVMoveImage::LateUpdate() {
    auto* image = GetGameObject().GetComponent<engine::ui::Image>();
    if (image == nullptr) {
        return;
    }
    _offset = Speed * engine::Time::RealtimeSinceStartup();
    // Keep the offset small so texture coordinates never lose precision in a long session.
    _offset -= glm::floor(_offset);
    glm::vec2 tiles(1.0f);
    if (const auto frame = engine::ui::RectOf(GetGameObject()).Frame()) {
        // At 0.8 per 100, a frame 1280 wide gets 10.24 repeats; one 50 wide would get 0.4 and is
        // raised to 1.
        tiles = glm::max(frame->Rect.Size * (TilesPer100 / 100.0f), glm::vec2(1.0f));
    }
    image->Texture = Pattern()->Upload();
    image->Uv = {_offset.x, _offset.y, _offset.x + tiles.x, _offset.y + tiles.y};
}

void UIUVMoveImage::OnDestroy() {
    _offset = glm::vec2(0.0f);
}

}  // namespace game
