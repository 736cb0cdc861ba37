// One row of the cross-promotion panel: a game's icon, banner, issue and name, the newest-issue
// and update badges, and the store link its button opens. Icons and banners come from the
// cache folder, else from the web storage (then cached).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/render/TextureResource.h"
#include "engine/routine/Coroutine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "game/promo/ECPGameList.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class UIECPGameItem : public engine::Component {
public:
    enum class ImageState { Waiting, FromCache, Downloaded, Failed };

    engine::Handle<engine::ui::Button> ItemBtn;
    engine::Handle<engine::ui::Image> IconImage;
    engine::Handle<engine::ui::Image> BannerImage;
    engine::Handle<engine::ui::Text> SeqText;
    engine::Handle<engine::ui::Text> NameText;
    engine::Handle<engine::GameObject> StateNewGo;
    engine::Handle<engine::GameObject> StateUpdateGo;

    // The row's builder ("UIECPGameItem"), a button filling a 900 x 150 cell.
    static const engine::Template& Template();

    // Fills the row from `info`, hides both badges and starts loading both pictures.
    void RefreshUI(const ECPGameItemInfo& info);
    void OnClickItem();

    const ECPGameItemInfo& Info() const { return _info; }
    // The link the button opens: the store link for the build's channel (on iOS the iOS one),
    // else the maker's home page.
    std::string Url() const;
    ImageState IconState() const { return _icon.State; }
    ImageState BannerState() const { return _banner.State; }
    const engine::render::TextureHandle& IconTexture() const { return _icon.Texture; }
    const engine::render::TextureHandle& BannerTexture() const { return _banner.Texture; }

    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Picture {
        engine::Handle<engine::ui::Image> Target;
        engine::render::TextureHandle Texture;
        ImageState State = ImageState::Waiting;
    };
    enum class Kind { Icon, Banner };
    engine::Coroutine LoadImage(Kind kind);
    Picture& PictureOf(Kind kind) { return kind == Kind::Icon ? _icon : _banner; }

    ECPGameItemInfo _info;
    Picture _icon;
    Picture _banner;
    engine::CoroutineId _iconRoutine;
    engine::CoroutineId _bannerRoutine;
};

}  // namespace game
