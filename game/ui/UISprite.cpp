// Sprite files and the component that shows them.
#include "game/ui/UISprite.h"

#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"

namespace game {

namespace {

// Reads each sprite file once per path and puts the result on interface images. SpriteLibrary::Get
// asks this shared map first and loads only on a miss; UISprite keeps the handle and writes its
// texture into the Image on the same object at every LateUpdate. A null handle means no sprite
// throughout, and ends as an empty TextureId.
std::map<std::string, engine::render::TextureHandle>& Cache() {
    static std::map<std::string, engine::render::TextureHandle> cache;
    return cache;
}

}  // namespace

engine::render::TextureHandle SpriteLibrary::Get(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) {
        return it->second;
    }
    engine::render::TextureHandle texture;
    const auto file = engine::Resources::Resolve(path, {".png"});
    if (file.empty()) {
        engine::Log().error("sprite {} is missing; its image shows a plain colour", path);
    } else if (auto image = engine::render::LoadImage(file)) {
        texture = std::make_shared<engine::render::TextureResource>(image->Width, image->Height,
                                                                    std::move(image->Rgba));
    } else {
        engine::Log().error("sprite {} cannot be read; its image shows a plain colour", path);
    }
    // Since failures stay in the map, a file added later is found only after Clear.
    cache.emplace(path, texture);  // a failure is remembered too: one line per path
    return texture;
}

// Drops only the library's own references: a UISprite keeps its texture alive, and the next Get
// reads the file anew.
void SpriteLibrary::Clear() {
    Cache().clear();
}

void UISprite::SetSprite(const std::string& path) {
    _path = path;
    // An empty path skips the library, so it logs no error.
    _texture = path.empty() ? nullptr : SpriteLibrary::Get(path);
    // Applied at once, without waiting for the next frame's pass.
    LateUpdate();
}

void UISprite::ClearSprite() {
    _path.clear();
    _texture = nullptr;
    LateUpdate();
}

void UISprite::LateUpdate() {
    if (auto* image = GetGameObject().GetComponent<engine::ui::Image>()) {
        image->Texture = _texture ? _texture->Upload() : engine::render::TextureId{};
    }
}

}  // namespace game
