// Account deletion: a confirmation window whose confirm button deletes every progress record,
// empties the preference store and quits. Once deletion starts nothing may write again, or a
// late save (volumes, counters, the quit's own save) would bring part of the account back.
#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class UIButton;

class UIDelAccount : public engine::Component {
public:
    // The open button ("DelAccountOpenBtn", hidden until shown) in `buttonSlot` and the
    // confirmation window ("DelAccountWnd") over the whole of `canvas`.
    static UIDelAccount* Build(engine::GameObject& canvas, engine::GameObject& buttonSlot);

    engine::Handle<UIButton> _openBtn;
    engine::Handle<engine::GameObject> _wndGo;
    engine::Handle<UIButton> _confirmBtn;
    engine::Handle<UIButton> _closeBtn;
    // The open button shows once set up (where no other screen shows it).
    bool ShowOnStart = false;

    void Start() override { Init(); }
    void OnDestroy() override { Destroy(); }

    void Init();
    void Destroy();
    void Open();
    void Close();
    bool IsOpen() const;
    void HideOpenBtn();
    void ShowOpenBtn();
    void OnClickOpenBtn() { Open(); }
    void OnClickCloseBtn() { Close(); }
    void OnClickConfirmBtn() { DelAccount(); }

    // Stops every writer, deletes the records, empties the store, commits that, and asks the
    // program to quit. Runs once; a second confirmation does nothing.
    void DelAccount();
    bool Deleted() const { return _deleted; }

private:
    bool _subscribed = false;
    bool _deleted = false;
};

}  // namespace game
