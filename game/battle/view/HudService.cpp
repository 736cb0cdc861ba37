// Digger HUDs: names, level badges, floating experience labels, the level-up tip.
#include "game/battle/view/HudService.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/SceneComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "game/battle/world/DigPlayer.h"
#include "game/core/GOPool.h"
#include "game/core/GUtil.h"
#include "game/ui/Strings.h"
#include "game/ui/UIAppear.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

// Keeps a name, level and experience display over each digger. GetPlayerHud makes a HUD from its
// template, SetDigPlayer ties it to a digger, and Prepare ticks every active HUD under the root
// once per call. A tick moves the HUD towards the digger's place on screen, compares levels and
// advances the level-up tip. Experience changes arrive by event instead, and each one borrows a
// floating label from the shared pool and returns it after a delay.
engine::Handle<HudService> HudService::_instance;

namespace {

constexpr glm::vec2 kHudSize{240.0f, 34.0f};
constexpr float kTipRise = 100.0f;
constexpr float kTipSeconds = 0.25f;

// Makes one label with a gain and a loss variant, each with its own text and float-up animation.
// Both start hidden, and ShowExpChanged turns on the one that matches the sign.
engine::GameObject* BuildExpLabel(const engine::Template& /*tpl*/) {
    engine::GameObject* root = engine::GameObject::Create("HudExp");
    // Just above the name; the label floats up from there and fades.
    engine::ui::RectTransform& rect = ui::Place(*root, {0.5f, 0.0f}, {160.0f, 40.0f});
    rect.Pivot = {0.5f, 1.0f};
    auto* exp = root->AddComponent<DPlayerHudExp>();
    auto makeVariant = [&](const char* name, glm::vec4 colour) {
        engine::GameObject* go = ui::MakeNode(*root, name);
        ui::LabelStyle style;
        style.Size = 30.0f;
        style.Color = colour;
        style.Outline = 3.0f;
        style.BestFit = false;
        engine::ui::Text* text = ui::MakeLabel(*go, std::string(name) + "Text", "", style);
        auto* appear = go->AddComponent<UIAppear>();
        appear->Kind = UIAppear::Style::FloatUp;
        appear->Duration = 0.6f;
        appear->HoldSeconds = 0.5f;
        appear->Rise = 50.0f;
        return std::pair{go, text};
    };
    auto [add, addText] = makeVariant("HudExpAdd", theme::kGain);
    auto [reduce, reduceText] = makeVariant("HudExpReduce", theme::kLoss);
    exp->_addHpGo = add;
    exp->_addHpText = addText;
    exp->_reduceHpGo = reduce;
    exp->_reduceHpText = reduceText;
    exp->HideAll();
    return root;
}

// The texts stay empty until SetName and SetDigPlayer fill them, and the tip stays off until a
// level-up.
engine::GameObject* BuildHud(const engine::Template& /*tpl*/) {
    engine::GameObject* root = engine::GameObject::Create("PlayerHud");
    // Anchored at the root's pivot, so a screen point converted by the root places it; the
    // HUD's bottom sits on the digger's head.
    engine::ui::RectTransform& rect = ui::Place(*root, {0.5f, 0.5f}, kHudSize);
    rect.Pivot = {0.5f, 1.0f};
    auto* hud = root->AddComponent<DPlayerHud>();
    ui::LabelStyle style;
    style.Size = 20.0f;
    style.BestFit = false;
    hud->NameText = ui::MakeLabel(*root, "HudName", "", style);

    engine::GameObject* badge = engine::GameObject::Create("HudLevel", root);
    ui::Place(*badge, {0.5f, 0.5f}, {44.0f, 22.0f});
    ui::MakePanel(*badge, "HudLevelBg", theme::kPanel, 11.0f, false);
    ui::LabelStyle badgeStyle;
    badgeStyle.Size = 15.0f;
    badgeStyle.Outline = 0.0f;
    badgeStyle.Color = theme::kTextDim;
    hud->LevelText = ui::MakeLabel(*badge, "HudLevelText", "", badgeStyle);
    hud->LevelBadge = badge;

    engine::GameObject* tip = engine::GameObject::Create("HudLevelUp", root);
    ui::Place(*tip, {0.5f, 0.0f}, {200.0f, 40.0f});
    ui::LabelStyle tipStyle;
    tipStyle.Size = 28.0f;
    tipStyle.Color = theme::kMasterYellow;
    tipStyle.Outline = 3.0f;
    ui::MakeLabel(*tip, "HudLevelUpText", Tr("Hud.LevelUp"), tipStyle);
    tip->SetActive(false);
    hud->UpLvTipRTf = tip;
    return root;
}

}  // namespace

// --- floating label ----------------------------------------------------------------------

const engine::Template& DPlayerHudExp::Template() {
    // A function-local static keeps one address for the whole run, so the raw template pointer
    // held by a delayed label return stays valid.
    static const engine::Template tpl{"DPlayerHudExp", nlohmann::json::object(), BuildExpLabel};
    return tpl;
}

void DPlayerHudExp::HideAll() {
    for (const auto& go : {_addHpGo, _reduceHpGo}) {
        if (engine::GameObject* g = go.Get()) {
            g->SetActive(false);
        }
    }
}

// Expects a non-zero change, which OnExpChanged ensures. Negative numbers bring their own sign, so
// only gains get one added: 5 gives "+5", -3 gives "-3".
void DPlayerHudExp::ShowExpChanged(int changedValue) {
    const bool gain = changedValue > 0;
    engine::GameObject* go = (gain ? _addHpGo : _reduceHpGo).Get();
    engine::ui::Text* text = (gain ? _addHpText : _reduceHpText).Get();
    if (text != nullptr) {
        text->Content = gain ? "+" + std::to_string(changedValue) : std::to_string(changedValue);
    }
    if (go != nullptr) {
        // Switching off first makes the next call a real activation even when the variant was
        // already on.
        go->SetActive(false);
        go->SetActive(true);
    }
}

// --- one digger's HUD ------------------------------------------------------------------

const engine::Template& DPlayerHud::Template() {
    static const engine::Template tpl{"DPlayerHud", nlohmann::json::object(), BuildHud};
    return tpl;
}

// Binds once: later calls are ignored until OnDestroy clears the binding.
void DPlayerHud::SetDigPlayer(DigPlayer* digPlayer) {
    if (_subscribed || digPlayer == nullptr) {
        return;
    }
    _digPlayer = digPlayer;
    _subscribed = true;
    digPlayer->ExpChangedEvent.Add(this, &DPlayerHud::OnExpChanged);
    // Taking the current level now keeps the first Tick from treating it as a level-up.
    _shownLevel = digPlayer->CurLvId;
    if (engine::ui::Text* level = LevelText.Get()) {
        level->Content = Strings::Instance().Format("Hud.Level", _shownLevel);
    }
}

DigPlayer* DPlayerHud::BoundPlayer() const {
    return _digPlayer.Get();
}

void DPlayerHud::SetName(const std::string& name, bool isMaster) {
    engine::ui::Text* text = NameText.Get();
    if (text == nullptr) {
        return;
    }
    text->Content = name;
    text->Color = isMaster ? theme::kMasterYellow : theme::kWhite;
    // The badge sits just left of the centred name, whatever its width.
    if (engine::GameObject* badge = LevelBadge.Get()) {
        // Measured after the new name is set, since the offset depends on its width: a name 100
        // wide puts the badge at -78.
        const float half = text->PreferredSize().x * 0.5f;
        engine::ui::RectOf(*badge).SetAnchoredPosition({-half - 28.0f, 0.0f});
    }
}

// Takes the digger from world to screen to the parent's local space, then moves the HUD part of
// the way there. moveSpeed is the fraction closed per second of frame time, not a distance.
void DPlayerHud::SyncHudPos(float moveSpeed) {
    const engine::render::Camera* camera = engine::render::Camera::MainCamera();
    engine::GameObject* anchor = BindedPlayerTf.Get();
    engine::Transform* parent = GetTransform().Parent();
    if (anchor == nullptr || parent == nullptr) {
        return;
    }
    engine::Engine& engine = engine::Engine::Get();
    const glm::ivec2 size = engine::ui::CurrentViewport().PixelSize;
    // Uses the position as drawn between fixed steps, so the HUD follows the visible model and
    // does not jump from step to step.
    const glm::vec3 world =
        engine::render::DrawnPosition(anchor->GetTransform(), engine.FixedStepAlpha());
    const glm::vec3 screen =
        camera != nullptr ? camera->WorldToScreen(world, size.x, size.y) : glm::vec3(0.0f);
    // Behind the camera a projected point lands mirrored on screen: hide instead (and with no
    // camera there is no place to show it).
    const bool behind = !(screen.z > 0.0f);
    // The group is touched only when the state flips, and is created the first time it is needed.
    // Hiding goes through alpha because Prepare skips inactive objects: a deactivated HUD would
    // never be ticked again to come back.
    if (behind != _behindCamera) {
        _behindCamera = behind;
        auto* group = GetGameObject().GetComponent<engine::ui::CanvasGroup>();
        if (group == nullptr) {
            group = GetGameObject().AddComponent<engine::ui::CanvasGroup>();
            group->BlocksRaycasts = false;
        }
        group->Alpha = behind ? 0.0f : 1.0f;
    }
    if (behind) {
        return;
    }
    const auto local =
        engine::ui::RectOf(parent->GetGameObject()).ScreenToLocal({screen.x, screen.y});
    // Without a local point the HUD stays where it was.
    if (!local) {
        return;
    }
    // Cuts to hundredths towards zero, so 12.3456 becomes 12.34 and -12.3456 becomes -12.34.
    const glm::vec2 target{std::trunc(local->x * 100.0f) / 100.0f,
                           std::trunc(local->y * 100.0f) / 100.0f};
    // At speed 10 a 0.016 s frame closes 16 percent of the gap. The clamp stops frames longer than
    // 0.1 s from overshooting the target.
    const float t = std::clamp(engine::Time::DeltaTime() * moveSpeed, 0.0f, 1.0f);
    engine::ui::RectTransform& rect = engine::ui::RectOf(GetGameObject());
    const glm::vec2 old = rect.AnchoredPosition();
    rect.SetAnchoredPosition(old + (target - old) * t);
}

// Leaves out the part of a loss that goes below zero: an offset of -10 that ends at -3 shows as
// -7. If nothing remains, no label appears. With curValue at zero or above, the offset is shown as
// it is.
void DPlayerHud::OnExpChanged(int /*pId*/, int curValue, int offset) {
    const int shown = offset - std::min(curValue, 0);
    if (shown == 0) {
        return;
    }
    GOPool* pool = GOPool::Instance();
    if (pool == nullptr || _dPlayerHudExpTemplate == nullptr) {
        return;
    }
    engine::GameObject* label = pool->GetInstance(*_dPlayerHudExpTemplate);
    if (label == nullptr) {
        return;
    }
    // A recycled label can still have a variant switched on from its last use, which would flash
    // the old number once the root goes active.
    auto* exp = label->GetComponent<DPlayerHudExp>();
    if (exp != nullptr) {
        exp->HideAll();
    }
    // The label may come from another HUD, so its local transform is reset after it is moved under
    // this one.
    label->GetTransform().SetParent(&GetTransform(), false);
    label->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    label->GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    label->GetTransform().SetLocalScale(glm::vec3(1.0f));
    // The root is activated before the variant, so the variant is switched on inside an active
    // hierarchy.
    label->SetActive(true);
    if (exp != nullptr) {
        exp->ShowExpChanged(shown);
    }
    ++_labelsShown;
    // Tied to this HUD: leaving the battle within the label's life drops the return to the
    // pool instead of handing the label to a pool that is gone.
    const engine::Handle<engine::GameObject> handle(label);
    const engine::Template* tpl = _dPlayerHudExpTemplate;
    GUtil::DelayCall(
        kLabelSeconds,
        [handle, tpl] {
            GOPool* livePool = GOPool::Instance();
            if (engine::GameObject* go = handle.Get(); go != nullptr && livePool != nullptr) {
                livePool->RecycleInstance(*tpl, go);
            }
        },
        true, Id());
}

// A timer of zero or more means the tip is running, and -1 means idle. Another level-up during the
// rise starts it again from the bottom.
void DPlayerHud::ShowUpLvEffect() {
    if (engine::GameObject* tip = UpLvTipRTf.Get()) {
        tip->SetActive(true);
        engine::ui::RectOf(*tip).SetAnchoredPosition({0.0f, 0.0f});
        _tipTimer = 0.0f;
    }
}

void DPlayerHud::Tick() {
    SyncHudPos(10.0f);
    if (DigPlayer* digger = _digPlayer.Get()) {
        // Levels are polled, not signalled. A jump of several levels shows one tip, and a drop
        // only changes the number.
        if (digger->CurLvId != _shownLevel) {
            const bool up = digger->CurLvId > _shownLevel;
            _shownLevel = digger->CurLvId;
            if (engine::ui::Text* level = LevelText.Get()) {
                level->Content = Strings::Instance().Format("Hud.Level", _shownLevel);
            }
            if (up) {
                ShowUpLvEffect();
            }
        }
    }
    // The tip rises evenly: at 0.125 s of its 0.25 it stands at -50. When it ends, it is moved
    // back and switched off, ready for the next level-up.
    if (_tipTimer >= 0.0f) {
        engine::GameObject* tip = UpLvTipRTf.Get();
        _tipTimer += engine::Time::DeltaTime();
        if (tip == nullptr || _tipTimer >= kTipSeconds) {
            if (tip != nullptr) {
                engine::ui::RectOf(*tip).SetAnchoredPosition({0.0f, 0.0f});
                tip->SetActive(false);
            }
            _tipTimer = -1.0f;
        } else {
            // Up is negative y on screen.
            engine::ui::RectOf(*tip).SetAnchoredPosition(
                {0.0f, -kTipRise * (_tipTimer / kTipSeconds)});
        }
    }
}

// The digger may have gone before its HUD, so the handler is removed only if it still exists.
void DPlayerHud::OnDestroy() {
    if (DigPlayer* digger = _digPlayer.Get(); digger != nullptr && _subscribed) {
        digger->ExpChangedEvent.Remove(this, &DPlayerHud::OnExpChanged);
    }
    _subscribed = false;
    _digPlayer = {};
}

// --- the service -------------------------------------------------------------------------

HudService* HudService::Build() {
    engine::GameObject* canvas = ui::MakeCanvas("HudCanvas", 0);
    auto* service = canvas->AddComponent<HudService>();
    service->HudRootRTf = ui::MakeNode(*canvas, "HudRoot");
    service->NumberRootRTf = ui::MakeNode(*canvas, "NumberRoot");
    return service;
}

void HudService::Awake() {
    _instance = this;
}

// Clears the shared handle only if it still points here, so a newer service stays registered.
void HudService::OnDestroy() {
    if (_instance.Get() == this) {
        _instance = {};
    }
}

void HudService::Prepare(const engine::render::FrameView& /*frame*/,
                         const std::vector<engine::render::PassView>& /*passes*/) {
    engine::GameObject* root = HudRootRTf.Get();
    if (root == nullptr) {
        return;
    }
    // Tick leaves the root's child list alone, since labels go under a HUD and not under the root.
    // Keep it that way while this loop walks the list.
    for (engine::Transform* child : root->GetTransform().Children()) {
        engine::GameObject& go = child->GetGameObject();
        if (go.ActiveSelf()) {
            if (auto* hud = go.GetComponent<DPlayerHud>()) {
                hud->Tick();
            }
        }
    }
}

// The HUD comes back inactive, so the caller can fill it in first. Prepare does not tick it until
// it is switched on. Null means there is no root or template, or nothing usable was made.
DPlayerHud* HudService::GetPlayerHud() {
    engine::GameObject* root = HudRootRTf.Get();
    if (root == nullptr || PlayerHudTemplate == nullptr) {
        return nullptr;
    }
    engine::GameObject* go = engine::Instantiate(*PlayerHudTemplate, &root->GetTransform());
    if (go == nullptr) {
        return nullptr;
    }
    go->GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    go->GetTransform().SetLocalScale(glm::vec3(1.0f));
    go->SetActive(false);
    return go->GetComponent<DPlayerHud>();
}

}  // namespace game
