// Skin card: state panels, the live model picture, and the four actions.
#include "game/scenes/UISkinElement.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progress/GameSys.h"
#include "game/scenes/RenderGoInUISys.h"
#include "game/scenes/SelectionWindow.h"
#include "game/scenes/StartBattleScene.h"
#include "game/scenes/UISelectSkins.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

constexpr glm::vec4 kCardColor{0.16f, 0.19f, 0.28f, 1.0f};
constexpr glm::vec4 kChosenCardColor{0.42f, 0.33f, 0.08f, 1.0f};

using State = UISkinElement::SkinElementType;

// Model picture size and place on the card (logical pixels).
constexpr float kPictureSide = 230.0f;
constexpr float kPictureTop = 78.0f;

// The slot carries size and place, and the button stretches to fill it. A negative `bottom` moves
// up from the lower edge: the rows at -16 and -80 lie 64 apart and are 54 tall, which leaves 10
// pixels between them.
engine::ui::Button* CardButton(engine::GameObject& panel, const std::string& name,
                               const std::string& text, glm::vec4 color, float bottom) {
    engine::GameObject* slot = engine::GameObject::Create(name + "Slot", &panel);
    ui::Place(*slot, {0.5f, 1.0f}, {216.0f, 54.0f}, {0.0f, bottom});
    engine::ui::Button* button = ui::MakeButton(*slot, name, text, color, theme::kTextBody);
    engine::ui::RectOf(button->GetGameObject()).Stretch();
    return button;
}

// A short label in a rounded badge, at `bottom` from the card's lower edge.
void Badge(engine::GameObject& panel, const std::string& name, const std::string& text,
           glm::vec4 color, glm::vec4 textColor, float bottom) {
    engine::GameObject* badge = engine::GameObject::Create(name, &panel);
    // Same size and anchor as a CardButton slot, so the badge of the chosen card takes the place
    // where the other states show their action button.
    ui::Place(*badge, {0.5f, 1.0f}, {216.0f, 54.0f}, {0.0f, bottom});
    ui::MakePanel(*badge, name + "Bg", color, theme::kButtonRadius, false);
    ui::LabelStyle style;
    style.Size = theme::kTextBody;
    style.Color = textColor;
    style.Outline = 0.0f;  // dark text on a bright badge needs no outline
    ui::MakeLabel(*badge, name + "Text", text, style);
}

engine::GameObject* StatePanel(engine::GameObject& card, const char* name) {
    return ui::MakeNode(card, name);
}

}  // namespace

// Lays out one panel per state and leaves the card inactive, with an empty name, no render texture
// and no click handlers. Init has to follow and supplies all of these from a catalogue entry.
UISkinElement* UISkinElement::Build(engine::GameObject& parent) {
    engine::GameObject* card = engine::GameObject::Create("SkinElement", &parent);
    engine::ui::RectOf(*card);
    auto* element = card->AddComponent<UISkinElement>();

    // The chosen card is lit warm; the others keep the plain backing.
    element->_cardBg = ui::MakePanel(*card, "SkinCardBg", kCardColor, theme::kPanelRadius, true);
    engine::GameObject* name = engine::GameObject::Create("SkinName", card);
    ui::Place(*name, {0.5f, 0.0f}, {230.0f, 44.0f}, {0.0f, 10.0f});
    ui::LabelStyle nameStyle;
    nameStyle.Size = theme::kTextButton;
    nameStyle.Outline = 3.0f;
    // Empty here; Init writes the entry's name into every text of this list.
    element->_nameTexts.push_back(ui::MakeLabel(*name, "SkinNameText", "", nameStyle));

    engine::GameObject* cur = StatePanel(*card, "SkinCurPanel");
    Badge(*cur, "SkinWearingBadge", Tr("Skins.Wearing"), theme::kMasterYellow, theme::kOutline,
          -80.0f);
    engine::GameObject* locked = StatePanel(*card, "SkinLockedPanel");
    engine::GameObject* unlocked = StatePanel(*card, "SkinUnlockedPanel");
    engine::GameObject* temp = StatePanel(*card, "SkinTempPanel");
    element->_unlockBtn =
        CardButton(*locked, "SkinUnlockBtn", Tr("Skins.Unlock"), theme::kButtonPrimary, -80.0f);
    element->_useBtn =
        CardButton(*unlocked, "SkinUseBtn", Tr("Skins.Use"), theme::kButtonPrimary, -80.0f);
    element->_tryUseBtn =
        CardButton(*temp, "SkinTryBtn", Tr("Skins.Try"), theme::kButtonSecondary, -80.0f);
    // Preview sits on the card itself: every state but the chosen one offers it.
    element->_changeCurShowSkinBtn =
        CardButton(*card, "SkinPreviewBtn", Tr("Skins.Preview"), theme::kButtonQuiet, -16.0f);

    // SetType walks this table to pick the panel to show. State::None has no row, so no panel ever
    // matches it.
    element->_typeGos = {{State::Cur, cur},
                         {State::Locked, locked},
                         {State::Unlocked, unlocked},
                         {State::Temp, temp}};
    // Until a state is known the card shows what an owned skin offers.
    cur->SetActive(false);
    locked->SetActive(false);
    temp->SetActive(false);

    // The picture starts in the unlocked panel because that is the one left active above. There is
    // a single picture per card, and SetType moves it from panel to panel.
    engine::GameObject* picture = engine::GameObject::Create("SkinPicture", unlocked);
    ui::Place(*picture, {0.5f, 0.0f}, {kPictureSide, kPictureSide}, {0.0f, kPictureTop});
    auto* raw = picture->AddComponent<engine::ui::RawImage>();
    // The picture takes no pointer hits, so it does not block what lies behind it.
    raw->RaycastTarget = false;
    element->_rawImg = raw;
    // Siblings draw in order, so first place puts the picture beneath the panel's button.
    picture->GetTransform().SetAsFirstSibling();
    card->SetActive(false);
    return element;
}

// Gives 0 before Init and after Destroy, when the card has no entry.
int UISkinElement::EntryId() const {
    return _entry != nullptr ? _entry->Id : 0;
}

// Binds a built card to one entry. Call it once per card: a second call would add the listeners,
// the UIPlayerAnim and the name suffixes again. `sys` and `entry` are kept as plain pointers, so
// both must live until Destroy clears them.
void UISkinElement::Init(SkinSys& sys, const SkinEntry& entry, StartBattleScene* startBattleScene,
                         UISelectSkins& uiSelectSkins) {
    _sys = &sys;
    _entry = &entry;
    _uiSelectSkins = &uiSelectSkins;
    _sys->UnlockSkinEvent.Add(this, &UISkinElement::OnUnlockSkin);
    _sys->ChangedCurSkinEvent.Add(this, &UISkinElement::OnChangeCurSkin);
    uiSelectSkins.OpenWndEvent.Add(this, &UISkinElement::OnOpenWnd);
    // Destroy does its work only while this is set, so the listeners added above are removed
    // exactly once.
    _subscribed = true;
    _type = State::None;

    for (const auto& text : _nameTexts) {
        if (engine::ui::Text* t = text.Get()) {
            t->Content = entry.Name;
        }
    }

    // Being the current skin outranks the unlock type: a Forever skin with id 3 shows Cur while
    // CurSkinId() is 3, and otherwise Unlocked or Locked by HasUnlocked. An entry that fits no
    // case stays None; SetType then returns at once and the panels keep the look Build gave them.
    State initial = State::None;
    if (entry.Id == sys.CurSkinId()) {
        initial = State::Cur;
    } else if (entry.UnlockType == SkinUnlockType::Forever) {
        initial = sys.HasUnlocked(entry.Id) ? State::Unlocked : State::Locked;
    } else if (entry.UnlockType == SkinUnlockType::Temp) {
        initial = State::Temp;
    }
    SetType(initial);

    // The id is part of the key, so two skins with the same name still get different keys: id 3
    // named "Fox" gives "SkinEntry3Fox".
    RenderGoInUIElement& element = RenderGoInUISys::Instance().GetElement(
        "SkinEntry" + std::to_string(entry.Id) + entry.Name, entry.GO);
    _element = &element;
    if (engine::ui::RawImage* raw = _rawImg.Get()) {
        raw->Target = element.RenderTexture();
    }
    element.ChangeAnim(entry.InStartSceneAnim);
    element.ChangeElementGoLocalPos({0.0f, -0.2f, 5.0f});
    element.ChangeElementGoLocalEulerAngles({0.0f, -150.0f, 0.0f});
    element.ChangeElementGoLocalScale(glm::vec3(entry.ScaleInSkinWnd));
    // Added to the card's own object but driving the rendered model's animation. The click and
    // open handlers read the idle pose from it, and Destroy removes it.
    auto* anim = GetGameObject().AddComponent<UIPlayerAnim>();
    anim->Init(element.Anim());
    _uiPlayerAnim = anim;

    _startBattleScene = startBattleScene;
    // Each handler is registered with this card as its owner, which is what lets Destroy take it
    // off again with Remove(this).
    if (auto* b = _unlockBtn.Get()) {
        b->OnClick.Add(this, [this] { OnClickUnlockBtn(); });
    }
    if (auto* b = _useBtn.Get()) {
        b->OnClick.Add(this, [this] { OnClickUseBtn(); });
    }
    if (auto* b = _tryUseBtn.Get()) {
        b->OnClick.Add(this, [this] { OnClickTryUseBtn(); });
    }
    if (auto* b = _changeCurShowSkinBtn.Get()) {
        b->OnClick.Add(this, [this] { OnClickChangeCurShowSkinBtn(); });
    }
    // Scripts and tests find each card's buttons by the skin's id.
    const std::string suffix = "_" + std::to_string(entry.Id);
    // For id 7, "SkinUseBtn" becomes "SkinUseBtn_7". Only the button is renamed; its slot keeps
    // the shared name.
    for (const auto& b : {_unlockBtn, _useBtn, _tryUseBtn, _changeCurShowSkinBtn}) {
        if (engine::ui::Button* button = b.Get()) {
            button->GetGameObject().SetName(button->GetGameObject().Name() + suffix);
        }
    }
}

// The one place that changes the card's look after Build: panel, picture, backing colour and
// preview button all follow the state here. Setting the state it already has does nothing, so
// repeated events cost no layout work.
void UISkinElement::SetType(SkinElementType type) {
    if (type == _type) {
        return;
    }
    _type = type;
    engine::ui::RawImage* raw = _rawImg.Get();
    for (const TypeAndGo& typeGo : _typeGos) {
        engine::GameObject* go = typeGo.Go.Get();
        // A panel that is already gone is skipped, and the remaining ones still switch.
        if (go == nullptr) {
            continue;
        }
        const bool match = typeGo.Type == type;
        go->SetActive(match);
        // Without a picture the panels still change; only the move is left out.
        if (match && raw != nullptr) {
            // The picture always sits in the visible panel, under its buttons.
            raw->GetTransform().SetParent(&go->GetTransform(), false);
            raw->GetTransform().SetAsFirstSibling();
        }
    }
    if (engine::ui::Image* bg = _cardBg.Get()) {
        bg->Color = type == State::Cur ? kChosenCardColor : kCardColor;
    }
    // The chosen skin is on the stage already: nothing to preview.
    if (engine::ui::Button* preview = _changeCurShowSkinBtn.Get()) {
        preview->GetGameObject().SetActive(type != State::Cur);
    }
}

// Every card hears every unlock, so the id decides whether this one is meant.
void UISkinElement::OnUnlockSkin(int skinId) {
    if (skinId == EntryId()) {
        SetType(State::Unlocked);
    }
}

// A change of skin touches two cards at most. Going from skin 2 to skin 5, card 5 turns Cur and
// card 2, which was Cur, falls back to Unlocked; the rest match neither branch and keep their
// state.
void UISkinElement::OnChangeCurSkin(int newCurId) {
    if (newCurId == EntryId()) {
        SetType(State::Cur);
    } else if (_type == State::Cur) {
        SetType(State::Unlocked);
    }
}

void UISkinElement::OnOpenWnd() {
    UIPlayerAnim* anim = _uiPlayerAnim.Get();
    if (anim == nullptr) {
        return;
    }
    // Every card draws a new idle pose when the window opens, but only the chosen card reports its
    // pose to the skin system. Without the check, each card would overwrite the pose of the one
    // before it.
    const int pose = anim->SetIdleRandomly();
    if (IsCurSkin() && _sys != nullptr) {
        _sys->ChangeCurUISkinAnimIdleIndex(pose);
    }
}

void UISkinElement::OnClickUnlockBtn() {
    GameSys* game = GameSys::Instance();
    if (game == nullptr || _sys == nullptr) {
        return;
    }
    // The reward callback can run long after the click, so it holds a handle that turns null with
    // the card instead of `this`. The id is copied as well, because EntryId() gives 0 once Destroy
    // has cleared the entry.
    const engine::Handle<UISkinElement> self(this);
    const int id = EntryId();
    // The unlock itself is the reward: kept pending from the grant, so it is never lost.
    game->WatchAd(
        AdReward::Of(AdRewardKind::UnlockSkin, id),
        [self, id] {
            // The card may be gone when a video ends late; the unlock still counts.
            GameSys* g = GameSys::Instance();
            if (g == nullptr) {
                return;
            }
            // Needs only the copied id and the game object looked up afresh, so it works without
            // the card. The pose is passed on afterwards, and only if the card and its animation
            // still exist.
            g->SkinSys().ChangeCurSkinId(id);
            if (UISkinElement* card = self.Get()) {
                if (UIPlayerAnim* anim = card->_uiPlayerAnim.Get()) {
                    g->SkinSys().ChangeCurUISkinAnimIdleIndex(anim->CurIdleIndex());
                }
            }
        },
        nullptr);
}

// The card does not set its own state here; it turns Cur when ChangedCurSkinEvent reaches
// OnChangeCurSkin. The idle pose follows the id, so the skin system gets the pose this card is
// showing.
void UISkinElement::OnClickUseBtn() {
    if (_sys == nullptr) {
        return;
    }
    _sys->ChangeCurSkinId(EntryId());
    if (UIPlayerAnim* anim = _uiPlayerAnim.Get()) {
        _sys->ChangeCurUISkinAnimIdleIndex(anim->CurIdleIndex());
    }
}

// The check handed over is true only while the trial skin is this card's skin. It captures the id
// alone, so it does not depend on the card staying alive.
void UISkinElement::OnClickTryUseBtn() {
    if (_sys == nullptr) {
        return;
    }
    const int id = EntryId();
    WatchTrialThenStartBattle(AdReward::Of(AdRewardKind::TrySkin, id), _startBattleScene,
                              [id] { return GameSys::Instance()->SkinSys().TempSkinId() == id; });
}

// Changes the shown skin, not the worn one: ChangeCurSkinId is not called and the card keeps its
// state.
void UISkinElement::OnClickChangeCurShowSkinBtn() {
    if (_sys == nullptr) {
        return;
    }
    _sys->ChangeCurShowSkinId(EntryId());
    if (UIPlayerAnim* anim = _uiPlayerAnim.Get()) {
        _sys->ChangeCurUISkinAnimIdleIndex(anim->CurIdleIndex());
    }
}

// Undoes Init and then destroys the card's object. It can be called directly and again through
// OnDestroy; the second call finds the flag cleared and returns. A card that never went through
// Init also returns here.
void UISkinElement::Destroy() {
    if (!_subscribed) {
        return;
    }
    _subscribed = false;
    // The screen is held by handle because it may be destroyed before its cards; then there is no
    // event left to leave.
    if (UISelectSkins* screen = _uiSelectSkins.Get()) {
        screen->OpenWndEvent.Remove(this, &UISkinElement::OnOpenWnd);
    }
    if (UIPlayerAnim* anim = _uiPlayerAnim.Get()) {
        engine::Destroy(anim);
    }
    for (const auto& b : {_unlockBtn, _useBtn, _tryUseBtn, _changeCurShowSkinBtn}) {
        if (engine::ui::Button* button = b.Get()) {
            button->OnClick.Remove(this);
        }
    }
    if (_sys != nullptr) {
        _sys->UnlockSkinEvent.Remove(this, &UISkinElement::OnUnlockSkin);
        _sys->ChangedCurSkinEvent.Remove(this, &UISkinElement::OnChangeCurSkin);
    }
    // Cleared only after the listeners are removed, since that step still needs `_sys`. From here
    // on the handlers that test `_sys` do nothing.
    _sys = nullptr;
    _entry = nullptr;
    _element = nullptr;
    _uiPlayerAnim = {};
    _startBattleScene = {};
    _uiSelectSkins = {};
    // Comes last because the steps above still use this component and its object.
    engine::Destroy(&GetGameObject());
}

}  // namespace game
