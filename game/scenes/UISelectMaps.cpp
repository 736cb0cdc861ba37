// Map window: cards in table order; the outside icon follows the chosen map when it closes.
#include "game/scenes/UISelectMaps.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/progress/GameSys.h"
#include "game/scenes/SelectionWindow.h"
#include "game/scenes/StartBattleScene.h"
#include "game/scenes/UIMapElement.h"
#include "game/ui/Strings.h"
#include "game/ui/UISprite.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Builds the map window, fills it with a card per catalogue entry and shows the chosen map's icon
// on the open button. Build creates the objects and stores handles to them; Start then runs Init,
// which wires the buttons, adds the cards and closes the window. The cards talk to the map system
// on their own, so this class reads the chosen map again when the window closes. Destroy releases
// the buttons and the cards.
constexpr glm::vec2 kCell{260.0f, 400.0f};

}  // namespace

UISelectMaps* UISelectMaps::Build(engine::GameObject& canvas, engine::GameObject& openSlot,
                                  StartBattleScene* startBattleScene) {
    engine::GameObject* root = ui::MakeNode(canvas, "UISelectMaps");
    auto* screen = root->AddComponent<UISelectMaps>();
    screen->_startBattleScene = startBattleScene;

    // The open button carries the chosen map's icon above its label.
    engine::GameObject* iconGo = engine::GameObject::Create("CurMapIcon", &openSlot);
    ui::Place(*iconGo, {0.5f, 0.0f}, {112.0f, 112.0f});
    auto* icon = iconGo->AddComponent<engine::ui::Image>();
    icon->CornerRadius = 16.0f;
    icon->Shadow.Enabled = true;
    icon->RaycastTarget = false;
    iconGo->AddComponent<UISprite>();
    screen->_mapIconImg = icon;
    engine::GameObject* buttonSlot = engine::GameObject::Create("MapsOpenBtnSlot", &openSlot);
    ui::Place(*buttonSlot, {0.5f, 1.0f}, {160.0f, 60.0f});
    engine::ui::Button* open = ui::MakeButton(*buttonSlot, "MapsOpenBtn", Tr("Maps.Open"),
                                              theme::kButtonSecondary, theme::kTextButton);
    engine::ui::RectOf(open->GetGameObject()).Stretch();
    screen->_openWndBtn = open;

    // BuildSelectionWindow fills this in through its reference parameter.
    engine::ui::Button* close = nullptr;
    engine::GameObject* panel = BuildSelectionWindow(*root, "MapsWnd", Tr("Maps.Title"), close);
    screen->_closeWndBtn = close;
    // The panel's parent is the window itself, so switching it hides the dimmer together with the
    // panel.
    screen->_wndGo = &panel->GetTransform().Parent()->GetGameObject();
    const engine::ui::ScrollView row = BuildCardRow(*panel, "MapsList", kCell);
    screen->_mapElementTemplateParent = &row.Content->GetGameObject();
    return screen;
}

// The flag keeps the buttons from being wired twice, but cards are appended on every call, so
// Destroy has to run before another Init.
void UISelectMaps::Init() {
    if (!_buttonsWired) {
        if (auto* b = _openWndBtn.Get()) {
            b->OnClick.Add(this, [this] { OnClickOpenWndBtn(); });
        }
        if (auto* b = _closeWndBtn.Get()) {
            b->OnClick.Add(this, [this] { OnClickCloseWndBtn(); });
        }
        _buttonsWired = true;
    }
    GameSys* game = GameSys::Instance();
    engine::GameObject* content = _mapElementTemplateParent.Get();
    if (game != nullptr && content != nullptr) {
        MapSys& maps = game->MapSys();
        for (const MapEntry& entry : maps.AllMapEntries()) {
            UIMapElement* card = UIMapElement::Build(*content);
            // Build leaves the card inactive, so it is switched on here before being bound to its
            // entry.
            card->GetGameObject().SetActive(true);
            card->GetGameObject().SetName("MapElement_" + std::to_string(entry.Id));
            card->Init(maps, entry, _startBattleScene.Get());
            _mapElements.emplace_back(card);
        }
    }
    // Start-up goes through the normal closing path, which also loads the first icon. Listeners of
    // CloseEvent may therefore hear a close that no opening preceded.
    CloseWnd();
}

void UISelectMaps::OpenWnd() {
    SetWndGoActive(true);
}

void UISelectMaps::CloseWnd() {
    // The icon is not tied to the map events, so a choice made in the open window reaches it here.
    RefreshMapIcon();
    SetWndGoActive(false);
    CloseEvent.Raise();
}

void UISelectMaps::SetWndGoActive(bool isActive) {
    if (engine::GameObject* wnd = _wndGo.Get()) {
        wnd->SetActive(isActive);
    }
}

bool UISelectMaps::IsOpen() const {
    const engine::GameObject* wnd = _wndGo.Get();
    // A window whose handle is empty counts as closed.
    return wnd != nullptr && wnd->ActiveSelf();
}

void UISelectMaps::RefreshMapIcon() {
    engine::ui::Image* icon = _mapIconImg.Get();
    GameSys* game = GameSys::Instance();
    if (icon == nullptr || game == nullptr) {
        return;
    }
    auto* sprite = icon->GetGameObject().GetComponent<UISprite>();
    std::string path;
    if (sprite != nullptr) {
        if (game->MapSys().TryGetMapIcon(game->MapSys().CurMapId(), path) && !path.empty()) {
            sprite->SetSprite(path);
        } else {
            // A missing or empty path clears the sprite, so the icon of the previously chosen map
            // does not linger.
            sprite->ClearSprite();
        }
    }
}

void UISelectMaps::Destroy() {
    if (_buttonsWired) {
        if (auto* b = _openWndBtn.Get()) {
            b->OnClick.Remove(this);
        }
        if (auto* b = _closeWndBtn.Get()) {
            b->OnClick.Remove(this);
        }
        _buttonsWired = false;
    }
    for (auto it = _mapElements.rbegin(); it != _mapElements.rend(); ++it) {
        // A card may already be gone when the whole scene is torn down; its handle then answers
        // null and is skipped.
        if (UIMapElement* card = it->Get()) {
            card->Destroy();
        }
    }
    _mapElements.clear();
}

}  // namespace game
