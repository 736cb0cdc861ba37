// Map card: state panels, the icon, and the three actions.
#include "game/scenes/UIMapElement.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progress/GameSys.h"
#include "game/scenes/SelectionWindow.h"
#include "game/scenes/StartBattleScene.h"
#include "game/ui/Strings.h"
#include "game/ui/UISprite.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Builds one map card and keeps its look in step with the map system. Build lays out four state
// panels that share a single icon, and Init then binds the card to a catalogue entry, picks its
// first state and subscribes to the unlock and change events. Clicks do not set the state
// themselves: they go to the map system or to a rewarded video, and the card is redrawn through
// SetType when an event arrives. Destroy undoes the subscriptions and destroys the card's object.
constexpr glm::vec4 kCardColor{0.16f, 0.19f, 0.28f, 1.0f};
constexpr glm::vec4 kChosenCardColor{0.42f, 0.33f, 0.08f, 1.0f};

using State = UIMapElement::MapElementType;

// The name slot has offset 10 and height 44, so it ends at 54 and an icon starting at 60 clears it
// by 6.
constexpr float kIconSide = 230.0f;
constexpr float kIconTop = 60.0f;

// Makes a button that fills a fixed slot at the bottom of a state panel. The slot has the same
// anchor, size and offset as the "chosen" badge in Build, so badge and buttons occupy the same
// place as the state changes.
engine::ui::Button* CardButton(engine::GameObject& panel, const std::string& name,
                               const std::string& text, glm::vec4 color) {
    engine::GameObject* slot = engine::GameObject::Create(name + "Slot", &panel);
    ui::Place(*slot, {0.5f, 1.0f}, {216.0f, 54.0f}, {0.0f, -20.0f});
    engine::ui::Button* button = ui::MakeButton(*slot, name, text, color, theme::kTextBody);
    engine::ui::RectOf(button->GetGameObject()).Stretch();
    return button;
}

}  // namespace

// The returned card is inactive and bound to no map: its label is empty and its buttons do nothing
// until Init has run. The caller also has to activate the object.
UIMapElement* UIMapElement::Build(engine::GameObject& parent) {
    engine::GameObject* card = engine::GameObject::Create("MapElement", &parent);
    engine::ui::RectOf(*card);
    auto* element = card->AddComponent<UIMapElement>();
    // The chosen card is lit warm; the others keep the plain backing.
    element->_cardBg = ui::MakePanel(*card, "MapCardBg", kCardColor, theme::kPanelRadius, true);
    engine::GameObject* name = engine::GameObject::Create("MapName", card);
    ui::Place(*name, {0.5f, 0.0f}, {230.0f, 44.0f}, {0.0f, 10.0f});
    ui::LabelStyle nameStyle;
    nameStyle.Size = theme::kTextButton;
    nameStyle.Outline = 3.0f;
    element->_nameTexts.push_back(ui::MakeLabel(*name, "MapNameText", "", nameStyle));

    engine::GameObject* cur = ui::MakeNode(*card, "MapCurPanel");
    engine::GameObject* badge = engine::GameObject::Create("MapChosenBadge", cur);
    ui::Place(*badge, {0.5f, 1.0f}, {216.0f, 54.0f}, {0.0f, -20.0f});
    ui::MakePanel(*badge, "MapChosenBadgeBg", theme::kMasterYellow, theme::kButtonRadius, false);
    ui::LabelStyle badgeStyle;
    badgeStyle.Size = theme::kTextBody;
    badgeStyle.Color = theme::kOutline;
    badgeStyle.Outline = 0.0f;  // dark text on a bright badge needs no outline
    ui::MakeLabel(*badge, "MapChosenBadgeText", Tr("Maps.Chosen"), badgeStyle);

    engine::GameObject* locked = ui::MakeNode(*card, "MapLockedPanel");
    engine::GameObject* unlocked = ui::MakeNode(*card, "MapUnlockedPanel");
    engine::GameObject* temp = ui::MakeNode(*card, "MapTempPanel");
    element->_unlockBtn =
        CardButton(*locked, "MapUnlockBtn", Tr("Maps.Unlock"), theme::kButtonPrimary);
    element->_useBtn = CardButton(*unlocked, "MapUseBtn", Tr("Maps.Use"), theme::kButtonPrimary);
    element->_tryUseBtn = CardButton(*temp, "MapTryBtn", Tr("Maps.Try"), theme::kButtonSecondary);
    // SetType walks this table to find the panel of a state, so a new state needs a row here to
    // have something to show.
    element->_typeGos = {{State::Cur, cur},
                         {State::Locked, locked},
                         {State::Unlocked, unlocked},
                         {State::Temp, temp}};
    // The unlocked panel stays active because the icon is first built under it. SetType moves the
    // icon later if the card starts in another state.
    cur->SetActive(false);
    locked->SetActive(false);
    temp->SetActive(false);

    engine::GameObject* icon = engine::GameObject::Create("MapIcon", unlocked);
    ui::Place(*icon, {0.5f, 0.0f}, {kIconSide, kIconSide}, {0.0f, kIconTop});
    auto* image = icon->AddComponent<engine::ui::Image>();
    image->CornerRadius = 14.0f;
    image->RaycastTarget = false;
    icon->AddComponent<UISprite>();
    // Puts the icon ahead of the button slot among the panel's children; SetType repeats this
    // after each move to another panel.
    icon->GetTransform().SetAsFirstSibling();
    element->_iconImg = image;
    card->SetActive(false);
    return element;
}

int UIMapElement::EntryId() const {
    // An unbound card answers 0, both before Init and after Destroy.
    return _entry != nullptr ? _entry->Id : 0;
}

// Call it once on a card fresh from Build. The system and the entry are kept as plain pointers, so
// both must stay alive until Destroy, and a second call would also append the id to the button
// names again.
void UIMapElement::Init(MapSys& sys, const MapEntry& entry, StartBattleScene* startBattleScene) {
    _sys = &sys;
    _entry = &entry;
    _sys->UnlockMapEvent.Add(this, &UIMapElement::OnUnlockMap);
    _sys->ChangedCurMapEvent.Add(this, &UIMapElement::OnChangeCurMap);
    _subscribed = true;
    _type = State::None;
    for (const auto& text : _nameTexts) {
        if (engine::ui::Text* t = text.Get()) {
            t->Content = entry.Name;
        }
    }
    State initial = State::None;
    // Being the current map wins over the unlock type. With map 3 chosen, card 3 starts as Cur
    // whatever its type; a Forever map 4 starts as Unlocked or Locked depending on HasUnlocked,
    // and a Temp map 5 starts as Temp.
    if (entry.Id == sys.CurMapId()) {
        initial = State::Cur;
    } else if (entry.UnlockType == MapUnlockType::Forever) {
        initial = sys.HasUnlocked(entry.Id) ? State::Unlocked : State::Locked;
    } else if (entry.UnlockType == MapUnlockType::Temp) {
        initial = State::Temp;
    }
    SetType(initial);
    if (engine::ui::Image* icon = _iconImg.Get()) {
        if (auto* sprite = icon->GetGameObject().GetComponent<UISprite>()) {
            sprite->SetSprite(entry.Icon);
        }
    }
    _startBattleScene = startBattleScene;
    if (auto* b = _unlockBtn.Get()) {
        // The handlers are registered under `this`, which is the key Destroy uses to remove them.
        b->OnClick.Add(this, [this] { OnClickUnlockBtn(); });
    }
    if (auto* b = _useBtn.Get()) {
        b->OnClick.Add(this, [this] { OnClickUseBtn(); });
    }
    if (auto* b = _tryUseBtn.Get()) {
        b->OnClick.Add(this, [this] { OnClickTryUseBtn(); });
    }
    // Makes button names distinct between cards: for entry 3, "MapUseBtn" becomes "MapUseBtn_3".
    const std::string suffix = "_" + std::to_string(entry.Id);
    for (const auto& b : {_unlockBtn, _useBtn, _tryUseBtn}) {
        if (engine::ui::Button* button = b.Get()) {
            button->GetGameObject().SetName(button->GetGameObject().Name() + suffix);
        }
    }
}

void UIMapElement::SetType(MapElementType type) {
    // Repeated events for a state the card already has end here, without touching panels or icon.
    if (type == _type) {
        return;
    }
    _type = type;
    ShowCurFrame(type == State::Cur);
    engine::ui::Image* icon = _iconImg.Get();
    for (const TypeAndGo& typeGo : _typeGos) {
        engine::GameObject* go = typeGo.Go.Get();
        if (go == nullptr) {
            continue;
        }
        const bool match = typeGo.Type == type;
        go->SetActive(match);
        // The one icon has to follow the active panel, or it would be hidden together with the
        // panel it was left under.
        if (match && icon != nullptr) {
            icon->GetTransform().SetParent(&go->GetTransform(), false);
            icon->GetTransform().SetAsFirstSibling();
        }
    }
}

void UIMapElement::ShowCurFrame(bool shown) {
    if (engine::ui::Image* bg = _cardBg.Get()) {
        bg->Color = shown ? kChosenCardColor : kCardColor;
    }
}

void UIMapElement::OnUnlockMap(int MapId) {
    if (MapId == EntryId()) {
        SetType(State::Unlocked);
    }
}

void UIMapElement::OnChangeCurMap(int newCurId) {
    if (newCurId == EntryId()) {
        SetType(State::Cur);
    } else if (_type == State::Cur) {
        SetType(State::Unlocked);
    }
}

void UIMapElement::OnClickUnlockBtn() {
    GameSys* game = GameSys::Instance();
    if (game == nullptr) {
        return;
    }
    // The id is copied so that the callback does not need the card, which may be gone by the time
    // the video ends. GameSys is looked up afresh in the callback for the same reason.
    const int id = EntryId();
    game->WatchAd(
        AdReward::Of(AdRewardKind::UnlockMap, id),
        [id] {
            if (GameSys* g = GameSys::Instance()) {
                g->MapSys().ChangeCurMapId(id);
            }
        },
        nullptr);
}

void UIMapElement::OnClickUseBtn() {
    if (_sys != nullptr) {
        _sys->ChangeCurMapId(EntryId());
    }
}

void UIMapElement::OnClickTryUseBtn() {
    const int id = EntryId();
    // The check compares the map system's trial map with this card's id, so a trial set for
    // another map does not count as success.
    WatchTrialThenStartBattle(AdReward::Of(AdRewardKind::TryMap, id), _startBattleScene,
                              [id] { return GameSys::Instance()->MapSys().TempMapId() == id; });
}

void UIMapElement::Destroy() {
    // Destroy runs again through OnDestroy once the object below is destroyed. The flag, cleared
    // before that happens, turns the second pass into a no-op.
    if (!_subscribed) {
        return;
    }
    _subscribed = false;
    for (const auto& b : {_unlockBtn, _useBtn, _tryUseBtn}) {
        if (engine::ui::Button* button = b.Get()) {
            button->OnClick.Remove(this);
        }
    }
    if (_sys != nullptr) {
        _sys->UnlockMapEvent.Remove(this, &UIMapElement::OnUnlockMap);
        _sys->ChangedCurMapEvent.Remove(this, &UIMapElement::OnChangeCurMap);
    }
    _sys = nullptr;
    _entry = nullptr;
    _startBattleScene = {};
    engine::Destroy(&GetGameObject());
}

}  // namespace game
