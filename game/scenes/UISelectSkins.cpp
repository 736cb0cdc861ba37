// Skin window: cards in table order, centring on the chosen card, stage preview, rendering only
// what shows.
#include "game/scenes/UISelectSkins.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/progress/GameSys.h"
#include "game/scenes/RenderGoInUISys.h"
#include "game/scenes/SelectionWindow.h"
#include "game/scenes/StartBattleScene.h"
#include "game/scenes/UISkinElement.h"
#include "game/ui/Strings.h"
#include "game/ui/UIScrollRectAdjustor.h"
#include "game/ui/UIUVMoveImage.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Runs the skin window: it builds a card per catalogue skin, opens centred on the chosen one and
// limits card rendering to what the list shows. Build creates the objects, and Start passes the
// skin system to Init, which subscribes, wires the buttons, adds the cards and closes the window.
// Closing also puts the current skin back on the stage, undoing a preview. UpdateRendering runs on
// opening, on closing and in LateUpdate, comparing card rectangles with the list's view.
constexpr glm::vec2 kCell{250.0f, 440.0f};

}  // namespace

UISelectSkins* UISelectSkins::Build(engine::GameObject& canvas, engine::GameObject& openSlot,
                                    engine::GameObject& nameSlot,
                                    StartBattleScene* startBattleScene) {
    engine::GameObject* root = ui::MakeNode(canvas, "UISelectSkins");
    auto* screen = root->AddComponent<UISelectSkins>();
    screen->_startBattleScene = startBattleScene;

    engine::ui::Button* open = ui::MakeButton(openSlot, "SkinsOpenBtn", Tr("Skins.Open"),
                                              theme::kButtonSecondary, theme::kTextButton);
    engine::ui::RectOf(open->GetGameObject()).Stretch();
    screen->_openWndBtn = open;

    ui::LabelStyle nameStyle;
    nameStyle.Size = theme::kTextButton;
    nameStyle.Color = theme::kWhite;
    nameStyle.Outline = 3.0f;
    // Stays empty until Init calls RefreshCurName with the current skin.
    screen->_curSkinNameText = ui::MakeLabel(nameSlot, "CurSkinName", "", nameStyle);

    engine::ui::Button* close = nullptr;
    engine::GameObject* panel = BuildSelectionWindow(*root, "SkinsWnd", Tr("Skins.Title"), close);
    screen->_closeWndBtn = close;
    // This is the window that holds both the dimmer and the panel, so one switch covers the two.
    screen->_wndGo = &panel->GetTransform().Parent()->GetGameObject();
    const engine::ui::ScrollView row = BuildCardRow(*panel, "SkinsList", kCell);
    screen->_scrollRect = row.Scroll;
    screen->_skinElementTemplateParent = &row.Content->GetGameObject();
    return screen;
}

void UISelectSkins::Start() {
    if (GameSys* game = GameSys::Instance()) {
        Init(game->SkinSys());
    }
}

engine::ui::ScrollRect* UISelectSkins::ScrollView() {
    // Build normally supplies this handle. The search is for a screen that has a window but no
    // usable scroll handle, and its result is stored so that later calls skip it.
    if (_scrollRect.Get() == nullptr && _wndGo.Get() != nullptr) {
        // The first scroll view under the window, inactive ones included.
        std::vector<engine::GameObject*> stack{_wndGo.Get()};
        while (!stack.empty() && _scrollRect.Get() == nullptr) {
            engine::GameObject* go = stack.back();
            stack.pop_back();
            if (auto* scroll = go->GetComponent<engine::ui::ScrollRect>()) {
                _scrollRect = scroll;
            }
            // Children are pushed in order and taken from the end, so for children A and B the
            // whole of B's subtree is searched before A.
            for (engine::Transform* child : go->GetTransform().Children()) {
                stack.push_back(&child->GetGameObject());
            }
        }
    }
    return _scrollRect.Get();
}

void UISelectSkins::Init(SkinSys& skinSys) {
    // Kept as a plain pointer, so the skin system has to stay alive until Destroy has removed the
    // subscriptions.
    _skinSys = &skinSys;
    _skinSys->ChangedCurSkinEvent.Add(this, &UISelectSkins::OnChangeCurSkin);
    _skinSys->ChangeCurShowSkinEvent.Add(this, &UISelectSkins::OnChangeCurShowSkin);
    if (!_buttonsWired) {
        if (auto* b = _openWndBtn.Get()) {
            b->OnClick.Add(this, [this] { OnClickOpenWndBtn(); });
        }
        if (auto* b = _closeWndBtn.Get()) {
            b->OnClick.Add(this, [this] { OnClickCloseWndBtn(); });
        }
        _buttonsWired = true;
    }
    // Without a list content no cards are made, yet the name and the closing below still work.
    if (engine::GameObject* content = _skinElementTemplateParent.Get()) {
        for (const SkinEntry& entry : _skinSys->AllSkinEntries()) {
            UISkinElement* card = UISkinElement::Build(*content);
            card->GetGameObject().SetActive(true);
            card->GetGameObject().SetName("SkinElement_" + std::to_string(entry.Id));
            card->Init(*_skinSys, entry, _startBattleScene.Get(), *this);
            _skinElements.emplace_back(card);
        }
    }
    RefreshCurName(_skinSys->CurSkinId());
    // Gives the screen its resting state: window hidden, open buttons shown, current skin on the
    // stage and card rendering off.
    CloseWnd();
}

void UISelectSkins::RefreshCurName(int id) {
    const SkinEntry* entry = nullptr;
    // An id without a catalogue row leaves the previous name in place.
    if (_skinSys == nullptr || !_skinSys->TryGetSkinEntry(id, entry) || entry == nullptr) {
        return;
    }
    if (engine::ui::Text* text = _curSkinNameText.Get()) {
        text->Content = entry->Name;
    }
}

bool UISelectSkins::IsOpen() const {
    const engine::GameObject* wnd = _wndGo.Get();
    return wnd != nullptr && wnd->ActiveSelf();
}

void UISelectSkins::OpenWnd() {
    // Falls back to the first card when none is the current skin. With the current skin on the
    // fourth card, the loop stops at index 3.
    int index = 0;
    for (std::size_t i = 0; i < _skinElements.size(); ++i) {
        if (const UISkinElement* card = _skinElements[i].Get();
            card != nullptr && card->IsCurSkin()) {
            index = static_cast<int>(i);
            break;
        }
    }
    SetWndGoActive(true);
    // Laid out now that it shows, so the list's extents are known for centring.
    if (engine::ui::ScrollRect* scroll = ScrollView()) {
        CentreCard(*scroll, index);
    }
    OpenWndEvent.Raise();
    // Updates the cards at once instead of leaving them as they were until the next LateUpdate.
    UpdateRendering();
}

void UISelectSkins::CloseWnd() {
    SetWndGoActive(false);
    if (_skinSys != nullptr) {
        // A card may have been previewed without being chosen, so the shown skin is set back to
        // the current one.
        _skinSys->ChangeCurShowSkinId(_skinSys->CurSkinId());
        // The pose comes after the skin because StartBattleScene applies it to the model on the
        // stage at that moment. In the other order it could go to a model about to be replaced.
        _skinSys->ChangeCurUISkinAnimIdleIndex(UIPlayerAnim::RandomIdleIndex());
    }
    UpdateRendering();
}

void UISelectSkins::SetWndGoActive(bool isActive) {
    if (engine::GameObject* wnd = _wndGo.Get()) {
        wnd->SetActive(isActive);
    }
    // These objects get the opposite state of the window. BuildStartScreens lists the two open
    // slots and the skin name here, so they return when the window closes.
    for (const auto& handle : _needToHideGosWhenOpenWnd) {
        if (engine::GameObject* go = handle.Get()) {
            go->SetActive(!isActive);
        }
    }
}

void UISelectSkins::LateUpdate() {
    // Scrolling moves cards in and out of view without calling this class, so visibility is
    // checked again here.
    UpdateRendering();
}

void UISelectSkins::UpdateRendering() {
    const bool open = IsOpen();
    // Stays empty while the window is closed or no rectangle can be had, and then the loop below
    // switches rendering off for the cards.
    std::optional<engine::render::RectPx> view;
    if (open) {
        if (engine::ui::ScrollRect* scroll = ScrollView()) {
            engine::ui::RectTransform* viewport = scroll->Viewport.Get();
            // A scroll rect without a viewport is measured by its own rectangle instead.
            view = viewport != nullptr ? viewport->PixelRect()
                                       : engine::ui::RectOf(scroll->GetGameObject()).PixelRect();
        }
    }
    // Counted anew on every call: with six cards of which four overlap the view, it ends at 4.
    _renderingCount = 0;
    for (const auto& handle : _skinElements) {
        UISkinElement* card = handle.Get();
        // Cards that are gone or have no element are passed over, neither switched nor counted.
        if (card == nullptr || card->Element() == nullptr) {
            continue;
        }
        bool visible = false;
        if (view) {
            const auto rect = engine::ui::RectOf(card->GetGameObject()).PixelRect();
            // A card without a pixel rectangle counts as not visible. Sharing a single pixel with
            // the view is enough to be rendered, so half-scrolled cards at the edges keep their
            // model.
            visible = rect && Overlaps(*rect, *view);
        }
        card->Element()->SetRendering(visible);
        _renderingCount += visible ? 1 : 0;
    }
}

void UISelectSkins::Destroy() {
    if (_skinSys != nullptr) {
        _skinSys->ChangedCurSkinEvent.Remove(this, &UISelectSkins::OnChangeCurSkin);
        _skinSys->ChangeCurShowSkinEvent.Remove(this, &UISelectSkins::OnChangeCurShowSkin);
        // Cleared after the removals, so a repeated Destroy skips them and CloseWnd no longer
        // reaches for the system.
        _skinSys = nullptr;
    }
    // Asking HasInstance first means Instance() is called here only when there is something to
    // destroy.
    if (RenderGoInUISys::HasInstance()) {
        RenderGoInUISys::Instance().Destroy();
    }
    if (_buttonsWired) {
        if (auto* b = _openWndBtn.Get()) {
            b->OnClick.Remove(this);
        }
        if (auto* b = _closeWndBtn.Get()) {
            b->OnClick.Remove(this);
        }
        _buttonsWired = false;
    }
    // Cards are destroyed in reverse order of creation, and the emptied list leaves nothing for a
    // second call.
    for (auto it = _skinElements.rbegin(); it != _skinElements.rend(); ++it) {
        if (UISkinElement* card = it->Get()) {
            card->Destroy();
        }
    }
    _skinElements.clear();
}

}  // namespace game
