// One card of the skin window: the skin's name, its live model, and the actions its state
// offers (wear it, unlock it for good or try it for one battle through a rewarded video, or
// show it on the stage). It follows the skin collection's events.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Image;
class RawImage;
class Text;
}  // namespace engine::ui

namespace game {

class SkinSys;
struct SkinEntry;
class StartBattleScene;
class UISelectSkins;
class UIPlayerAnim;
class RenderGoInUIElement;

class UISkinElement : public engine::Component {
public:
    enum class SkinElementType { None = 0, Cur = 1, Locked = 2, Unlocked = 3, Temp = 4 };
    struct TypeAndGo {
        SkinElementType Type = SkinElementType::None;
        engine::Handle<engine::GameObject> Go;
    };

    // A card (inactive until set up) under `parent`: panels for every state and their buttons.
    static UISkinElement* Build(engine::GameObject& parent);

    std::vector<TypeAndGo> _typeGos;
    std::vector<engine::Handle<engine::ui::Text>> _nameTexts;
    engine::Handle<engine::ui::Button> _unlockBtn;
    engine::Handle<engine::ui::Button> _useBtn;
    engine::Handle<engine::ui::Button> _tryUseBtn;
    engine::Handle<engine::ui::Button> _changeCurShowSkinBtn;
    engine::Handle<engine::ui::RawImage> _rawImg;
    engine::Handle<engine::ui::Image> _cardBg;  // lit warm while the card is the chosen one

    // The catalogue id of the card's entry (the component's own Id() is its handle).
    int EntryId() const;
    bool IsCurSkin() const { return _type == SkinElementType::Cur; }
    SkinElementType Type() const { return _type; }
    RenderGoInUIElement* Element() const { return _element; }
    UIPlayerAnim* PlayerAnim() const { return _uiPlayerAnim.Get(); }

    void Init(SkinSys& sys, const SkinEntry& entry, StartBattleScene* startBattleScene,
              UISelectSkins& uiSelectSkins);
    void Destroy();
    void OnDestroy() override { Destroy(); }
    void SetType(SkinElementType type);

    void OnUnlockSkin(int skinId);
    void OnChangeCurSkin(int newCurId);
    void OnOpenWnd();

    void OnClickUnlockBtn();
    void OnClickUseBtn();
    void OnClickTryUseBtn();
    void OnClickChangeCurShowSkinBtn();

private:
    SkinSys* _sys = nullptr;
    const SkinEntry* _entry = nullptr;
    engine::Handle<StartBattleScene> _startBattleScene;
    engine::Handle<UISelectSkins> _uiSelectSkins;
    engine::Handle<UIPlayerAnim> _uiPlayerAnim;
    RenderGoInUIElement* _element = nullptr;
    SkinElementType _type = SkinElementType::None;
    bool _subscribed = false;
};

}  // namespace game
