// The skin window of the start scene: every skin of the catalogue as a card with its live
// model, in one scrolling row that snaps to cards; the name of the skin on the stage beside it.
// Only the cards in view render their model each frame.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class ScrollRect;
class Text;
}  // namespace engine::ui

namespace game {

class SkinSys;
class StartBattleScene;
class UISkinElement;

class UISelectSkins : public engine::Component {
public:
    // The open button ("SkinsOpenBtn") in `openSlot`, the skin name ("CurSkinName") in
    // `nameSlot`, and the window ("SkinsWnd") over the whole of `canvas`.
    static UISelectSkins* Build(engine::GameObject& canvas, engine::GameObject& openSlot,
                                engine::GameObject& nameSlot, StartBattleScene* startBattleScene);

    engine::Handle<engine::ui::Button> _openWndBtn;
    engine::Handle<engine::ui::Button> _closeWndBtn;
    engine::Handle<engine::GameObject> _wndGo;
    std::vector<engine::Handle<engine::GameObject>> _needToHideGosWhenOpenWnd;
    engine::Handle<engine::GameObject> _skinElementTemplateParent;  // the list's content
    engine::Handle<engine::ui::Text> _curSkinNameText;
    engine::Handle<engine::ui::ScrollRect> _scrollRect;
    engine::Handle<StartBattleScene> _startBattleScene;
    engine::Event<> OpenWndEvent;

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override { Destroy(); }

    void Init(SkinSys& skinSys);
    void Destroy();
    void OnClickOpenWndBtn() { OpenWnd(); }
    void OnClickCloseWndBtn() { CloseWnd(); }
    void OpenWnd();
    void CloseWnd();
    void SetWndGoActive(bool isActive);
    bool IsOpen() const;
    void RefreshCurName(int id);
    void OnChangeCurSkin(int curId) { RefreshCurName(curId); }
    void OnChangeCurShowSkin(int curId) { RefreshCurName(curId); }

    const std::vector<engine::Handle<UISkinElement>>& SkinElements() const { return _skinElements; }
    // How many cards render their model this frame.
    int RenderingCount() const { return _renderingCount; }

private:
    engine::ui::ScrollRect* ScrollView();
    // Models render only for cards the player can see.
    void UpdateRendering();

    SkinSys* _skinSys = nullptr;
    std::vector<engine::Handle<UISkinElement>> _skinElements;
    int _renderingCount = 0;
    bool _buttonsWired = false;
};

}  // namespace game
