// Images from the assets' PNG files ("Sprites/Maps/Meadow" -> assets/Sprites/Maps/Meadow.png),
// read once and shared; and the component that shows one on an interface image. A missing or
// unreadable file logs one line and the image shows its plain colour.
#pragma once

#include <string>

#include "engine/render/TextureResource.h"
#include "engine/scene/Component.h"

namespace game {

class SpriteLibrary {
public:
    // The sprite at `path`, or none (logged once per path).
    static engine::render::TextureHandle Get(const std::string& path);
    static void Clear();
};

// Keeps its sprite uploaded into the image of its object (the renderer may change between
// frames, so the texture is resolved each frame).
class UISprite : public engine::Component {
public:
    void SetSprite(const std::string& path);
    // Nothing shown: the image's own colour.
    void ClearSprite();
    const std::string& Path() const { return _path; }
    bool HasSprite() const { return _texture != nullptr; }
    void LateUpdate() override;

private:
    std::string _path;
    engine::render::TextureHandle _texture;
};

}  // namespace game
