// The map window of the start scene: every map of the catalogue as a card with its icon, and
// the chosen map's icon outside the window, refreshed when the window closes.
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
class Image;
}  // namespace engine::ui

namespace game {

class StartBattleScene;
class UIMapElement;

class UISelectMaps : public engine::Component {
public:
    // The open button ("MapsOpenBtn") with the chosen map's icon ("CurMapIcon") in
    // `openSlot`, and the window ("MapsWnd") over the whole of `canvas`.
    static UISelectMaps* Build(engine::GameObject& canvas, engine::GameObject& openSlot,
                               StartBattleScene* startBattleScene);

    engine::Handle<engine::ui::Button> _openWndBtn;
    engine::Handle<engine::ui::Button> _closeWndBtn;
    engine::Handle<engine::GameObject> _wndGo;
    engine::Handle<engine::GameObject> _mapElementTemplateParent;  // the list's content
    engine::Handle<engine::ui::Image> _mapIconImg;
    engine::Handle<StartBattleScene> _startBattleScene;
    engine::Event<> CloseEvent;

    void Start() override { Init(); }
    void OnDestroy() override { Destroy(); }

    void Init();
    void Destroy();
    void OnClickOpenWndBtn() { OpenWnd(); }
    void OnClickCloseWndBtn() { CloseWnd(); }
    void OpenWnd();
    void CloseWnd();
    void SetWndGoActive(bool isActive);
    bool IsOpen() const;
    void RefreshMapIcon();

    const std::vector<engine::Handle<UIMapElement>>& MapElements() const { return _mapElements; }

private:
    std::vector<engine::Handle<UIMapElement>> _mapElements;
    bool _buttonsWired = false;
};

}  // namespace game
