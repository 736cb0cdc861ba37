// A texture as the scene holds it: its pixels, and its copy in the current renderer once
// something draws with it. Shared by the materials that use it; the last owner releases it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine::render {

class TextureResource {
public:
    // `pixels`: tightly packed rows, top row first, in the options' format.
    TextureResource(int width, int height, std::vector<std::uint8_t> pixels,
                    TextureOptions options = {});
    ~TextureResource();
    TextureResource(const TextureResource&) = delete;
    TextureResource& operator=(const TextureResource&) = delete;

    // The current renderer's id, created first when the renderer changed since the last call.
    TextureId Upload();
    int Width() const { return _width; }
    int Height() const { return _height; }

private:
    int _width;
    int _height;
    std::vector<std::uint8_t> _pixels;
    TextureOptions _options;
    TextureId _id;
    std::uint64_t _epoch = 0;
};

using TextureHandle = std::shared_ptr<TextureResource>;

}  // namespace engine::render
