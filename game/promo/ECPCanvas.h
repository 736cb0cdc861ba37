// The cross-promotion panel: a full-screen list of the maker's games, newest issue first, from
// the web storage's list (or its last good cached copy), with a tip button for the issue in the
// making. One panel at a time, kept across scene loads until closed.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/routine/Coroutine.h"
#include "engine/scene/Component.h"
#include "game/promo/ECPGameList.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class UIECPGameItem;

class ECPCanvas : public engine::Component {
public:
    engine::Handle<engine::ui::Button> CloseBtn;
    engine::Handle<engine::ui::Button> NextTipBtn;
    engine::Handle<engine::ui::Text> NextTipText;
    engine::Handle<engine::ui::RectTransform> ListViewContent;
    engine::Handle<engine::GameObject> ItemTemplate;
    std::optional<ECPGameList> _data;

    // The panel, created hidden and kept across scene loads on first call.
    static ECPCanvas* GetInstance();
    static bool HasInstance();
    static void Show();
    static void Hide();
    // Destroys the panel; the next Show builds a new one, which loads the list again.
    static void Close();
    static bool IsShown();

    void Start() override;
    void OnDestroy() override;

    void OnClickCloseBtn() { Hide(); }
    void OnClickNextTipBtn();

    // The rows built so far, in list order.
    std::vector<UIECPGameItem*> Items() const;
    // The load routine has run to its end (list shown or hidden).
    bool Loaded() const { return _loaded; }

private:
    static ECPCanvas* Build();
    engine::Coroutine LoadRoutine();

    std::vector<engine::Handle<UIECPGameItem>> _items;
    bool _loaded = false;
};

}  // namespace game
