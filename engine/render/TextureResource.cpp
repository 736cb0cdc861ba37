// Texture resource: created in the current renderer when first drawn with.
#include "engine/render/TextureResource.h"

namespace engine::render {

TextureResource::TextureResource(int width, int height, std::vector<std::uint8_t> pixels,
                                 TextureOptions options)
    : _width(width), _height(height), _pixels(std::move(pixels)), _options(options) {}

TextureResource::~TextureResource() {
    // An id from an earlier renderer means nothing to the current one, so it is dropped without a
    // destroy call.
    if (_id && _epoch == RendererEpoch()) {
        CurrentRenderer().DestroyTexture(_id);
    }
}

TextureId TextureResource::Upload() {
    if (_id && _epoch == RendererEpoch()) {
        return _id;
    }
    // The pixels stay in memory after the upload, so a later renderer can get its own copy;
    // without pixels, null is passed.
    _id = CurrentRenderer().CreateTexture(_width, _height,
                                          _pixels.empty() ? nullptr : _pixels.data(), _options);
    _epoch = RendererEpoch();
    return _id;
}

}  // namespace engine::render
