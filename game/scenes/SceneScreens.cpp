// Screens of the boot, start and loading scenes.
#include "game/scenes/SceneScreens.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/config/BattleCfg.h"
#include "game/progress/GameSys.h"
#include "game/promo/ECPEntry.h"
#include "game/scenes/BootScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/StartBattleScene.h"
#include "game/scenes/StartScreens.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/Strings.h"
#include "game/ui/UIAppear.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

namespace {

// Builds the canvases of the boot, start and loading scenes from code: each builder makes a
// canvas, places named slots on it and puts panels, labels and buttons into them. The builders
// keep no state of their own. What must change afterwards is reached through handles, through text
// bound with Localize, or through fields the loading scene receives. Creation order matters,
// because objects made later cover the earlier ones, so backgrounds come first and windows last.
float FloatOf(const nlohmann::json& values, const char* key, float fallback) {
    const auto it = values.find(key);
    if (it == values.end()) {
        return fallback;
    }
    // The type is tested before the value is read, since get<float> throws on a string or an
    // object. A number whose float value is not finite is refused as well. Both cases are logged,
    // while a key that is simply absent takes the fallback silently.
    if (!it->is_number() || !std::isfinite(it->get<float>())) {
        engine::Log().error("scene values: '{}' is not a number; using the default", key);
        return fallback;
    }
    return it->get<float>();
}

// A horizontal bar: a dark track and a fill image whose amount the caller sets.
engine::ui::Image* MakeBar(engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                           glm::vec2 size, glm::vec2 offset) {
    engine::GameObject* bar = engine::GameObject::Create(name, &parent);
    ui::Place(*bar, anchor, size, offset);
    // The track is made before the fill so that the fill lies over it. The radius is half the
    // bar's height, which rounds the ends fully: a bar 12 high gets a radius of 6.
    ui::MakePanel(*bar, name + "Track", theme::kRowOther, size.y * 0.5f, false);
    engine::ui::Image* fill =
        ui::MakePanel(*bar, name + "Fill", theme::kButtonPrimary, size.y * 0.5f, false);
    fill->Fill = engine::ui::FillMethod::Horizontal;
    // Empty until the caller or a component sets an amount from 0 to 1.
    fill->FillAmount = 0.0f;
    return fill;
}

// Fills the splash's bar over the boot delay, on the real clock as the delay runs.
class BootSplash : public engine::Component {
public:
    // Set by BuildBootSplash after the component is added, which is fine because Start reads
    // neither this nor Seconds. Once the image is gone the handle gives null and Update does
    // nothing.
    engine::Handle<engine::ui::Image> Bar;
    float Seconds = 0.5f;

    void Start() override { _startedAt = engine::Time::UnscaledTime(); }
    void Update() override {
        engine::ui::Image* bar = Bar.Get();
        // A delay of 0 is accepted by the boot scene, so it must not reach the division below; the
        // negated comparison also stops a NaN. In these cases the bar stays empty.
        if (bar == nullptr || !(Seconds > 0.0f)) {
            return;
        }
        // With Seconds at 0.5, 0.2 seconds after Start gives 0.4. Past the delay the clamp holds
        // the bar full.
        const float t = (engine::Time::UnscaledTime() - _startedAt) / Seconds;
        bar->FillAmount = std::clamp(t, 0.0f, 1.0f);
    }

private:
    float _startedAt = 0.0f;
};

// The player's card in the top-left corner: the name, the hard level reached among all and the
// rivals the next battle brings, with a bar of the levels climbed.
void BuildProgressCard(engine::GameObject& canvas) {
    // The rows below are 40 narrower than the card and start 20 in, so 320 of the 360 is used with
    // an equal margin on both sides.
    constexpr glm::vec2 kCardSize{360.0f, 124.0f};
    engine::GameObject* card = engine::GameObject::Create("ProgressCard", &canvas);
    ui::Place(*card, {0.0f, 0.0f}, kCardSize, {24.0f, 20.0f});
    ui::MakePanel(*card, "ProgressCardBg", theme::kPanel, theme::kPanelRadius, true);

    // May be null. The card is still built then, with an empty name, an empty level line and an
    // empty bar.
    const GameSys* game = GameSys::Instance();
    engine::GameObject* name = engine::GameObject::Create("ProgressName", card);
    ui::Place(*name, {0.0f, 0.0f}, {kCardSize.x - 40.0f, 40.0f}, {20.0f, 12.0f});
    ui::LabelStyle nameStyle;
    nameStyle.Size = 30.0f;
    nameStyle.Color = theme::kMasterYellow;
    nameStyle.AlignX = engine::render::TextAlign::Start;
    nameStyle.Outline = 3.0f;
    ui::MakeLabel(*name, "ProgressNameText", game != nullptr ? game->MasterName() : "", nameStyle);

    engine::GameObject* level = engine::GameObject::Create("ProgressLevel", card);
    ui::Place(*level, {0.0f, 0.0f}, {kCardSize.x - 40.0f, 32.0f}, {20.0f, 54.0f});
    ui::LabelStyle levelStyle;
    levelStyle.Size = theme::kTextBody;
    levelStyle.AlignX = engine::render::TextAlign::Start;
    // The label starts empty and takes its text from this function, which looks progress up again
    // on each call instead of keeping the pointer above, so it gives an empty line once GameSys is
    // gone.
    Localize(*ui::MakeLabel(*level, "ProgressLevelText", "", levelStyle), [] {
        const GameSys* g = GameSys::Instance();
        return g != nullptr ? Strings::Instance().Format("Start.NextBattle", g->CurHardLvId(),
                                                         g->GetBattleCfg().MaxHardLvId(),
                                                         g->GetCurRobotCnt())
                            : std::string();
    });

    engine::ui::Image* bar =
        MakeBar(*card, "ProgressBar", {0.0f, 0.0f}, {kCardSize.x - 40.0f, 12.0f}, {20.0f, 96.0f});
    if (game != nullptr) {
        const BattleCfg& cfg = game->GetBattleCfg();
        // Both ends of the level range count, hence the + 1. With levels 1 to 10 and the player at
        // 3, levels is 10, reached is 3 and the bar shows 0.3; at the lowest level it already
        // shows 0.1 rather than nothing.
        const int levels = cfg.MaxHardLvId() - cfg.MinHardLvId() + 1;
        const int reached = game->CurHardLvId() - cfg.MinHardLvId() + 1;
        // A table that yields no levels gives an empty bar instead of a division by zero.
        bar->FillAmount =
            levels > 0
                ? std::clamp(static_cast<float>(reached) / static_cast<float>(levels), 0.0f, 1.0f)
                : 0.0f;
    }
}

}  // namespace

// DelayStartTime must have its final value before this call, because it is copied into the splash;
// a later change would leave the bar out of step with the wait.
void BuildBootSplash(BootScene& boot) {
    engine::GameObject* canvas = ui::MakeCanvas("BootCanvas", 10);
    engine::GameObject* title = engine::GameObject::Create("BootTitle", canvas);
    ui::Place(*title, {0.5f, 0.5f}, {900.0f, 140.0f}, {0.0f, -40.0f});
    ui::LabelStyle style;
    style.Size = 96.0f;
    style.Color = theme::kMasterYellow;
    style.Outline = 5.0f;
    Localize(*ui::MakeLabel(*title, "BootTitleText", "", style), "Start.Title");
    title->AddComponent<UIAppear>()->Kind = UIAppear::Style::Pop;
    auto* splash = canvas->AddComponent<BootSplash>();
    splash->Bar = MakeBar(*canvas, "BootBar", {0.5f, 0.5f}, {420.0f, 14.0f}, {0.0f, 70.0f});
    splash->Seconds = boot.DelayStartTime;
}

void BuildStartScreen(StartBattleScene& scene, const nlohmann::json& values) {
    // The scene's player object has to exist before this call, as BuildStartBattleScene arranges;
    // without one the turn is skipped and the rest of the screen is still built.
    if (engine::GameObject* player = scene.PlayerGO()) {
        // A three-quarter view of the digger, turned towards the stage's camera.
        player->GetTransform().SetLocalRotation(glm::angleAxis(
            glm::radians(FloatOf(values, "PlayerYaw", 20.0f)), glm::vec3(0.0f, 1.0f, 0.0f)));
    }

    engine::GameObject* canvas = ui::MakeCanvas("StartCanvas", 10);
    engine::GameObject* title = engine::GameObject::Create("GameTitle", canvas);
    ui::Place(*title, {0.5f, 0.0f}, {900.0f, 120.0f}, {0.0f, 40.0f});
    ui::LabelStyle titleStyle;
    titleStyle.Size = 84.0f;
    titleStyle.Color = theme::kMasterYellow;
    titleStyle.Outline = 5.0f;
    Localize(*ui::MakeLabel(*title, "GameTitleText", "", titleStyle), "Start.Title");
    engine::GameObject* tagline = engine::GameObject::Create("GameTagline", canvas);
    ui::Place(*tagline, {0.5f, 0.0f}, {900.0f, 44.0f}, {0.0f, 156.0f});
    ui::LabelStyle taglineStyle;
    taglineStyle.Size = theme::kTextBody;
    Localize(*ui::MakeLabel(*tagline, "GameTaglineText", "", taglineStyle), "Start.Tagline");

    BuildProgressCard(*canvas);

    engine::GameObject* slot = engine::GameObject::Create("StartBattleBtnSlot", canvas);
    ui::Place(*slot, {0.5f, 1.0f}, {360.0f, 96.0f}, {0.0f, -48.0f});
    engine::ui::Button* start =
        ui::MakeButton(*slot, "StartBattleBtn", "", theme::kButtonPrimary, 40.0f);
    // The slot decides size and position and the button only fills it, so a change of layout
    // belongs in the slot's Place call.
    engine::ui::RectOf(start->GetGameObject()).Stretch();
    // The caption is made empty and then bound to its key. The Text child is used without a check,
    // so MakeButton has to create it even for an empty caption.
    Localize(*start->GetGameObject().GetComponentInChildren<engine::ui::Text>(), "Start.Battle");
    // The click handler holds a handle rather than the reference, so a click after the scene is
    // destroyed finds null and does nothing.
    const engine::Handle<StartBattleScene> handle(&scene);
    start->OnClick.Add(&scene, [handle]() {
        if (StartBattleScene* s = handle.Get()) {
            s->OnClickStartBattleBtn();
        }
    });

    // The way into the settings (the same menu Esc opens).
    PauseMenu* menu = PauseMenu::Build({});
    engine::GameObject* settingsSlot = engine::GameObject::Create("SettingsBtnSlot", canvas);
    ui::Place(*settingsSlot, {1.0f, 0.0f}, {176.0f, 60.0f}, {-24.0f, 20.0f});
    engine::ui::Button* settings = ui::MakeButton(*settingsSlot, "SettingsBtn", "",
                                                  theme::kButtonSecondary, theme::kTextButton);
    engine::ui::RectOf(settings->GetGameObject()).Stretch();
    Localize(*settings->GetGameObject().GetComponentInChildren<engine::ui::Text>(),
             "Start.Settings");
    // Same pattern as the start button: the menu may be destroyed before the button, and the
    // handler then does nothing.
    const engine::Handle<PauseMenu> menuHandle(menu);
    settings->OnClick.Add(menu, [menuHandle] {
        if (PauseMenu* m = menuHandle.Get()) {
            m->Open(engine::ui::EventSystem::Current().NavigationHighlight());
        }
    });

    // The maker's other games, beside the settings.
    engine::GameObject* moreGamesSlot = engine::GameObject::Create("ECPOpenBtnSlot", canvas);
    // Measured from the right edge, the settings slot covers 24 to 200 (176 wide), so starting at
    // 216 leaves a gap of 16. Widening the settings slot means moving this one too.
    ui::Place(*moreGamesSlot, {1.0f, 0.0f}, {200.0f, 60.0f}, {-216.0f, 20.0f});
    engine::ui::RectOf(MakeECPOpenButton(*moreGamesSlot)->GetGameObject()).Stretch();

    // Name, skins, maps and the account's way out; last, so their windows cover the rest.
    BuildStartScreens(*canvas, scene);

    // Keys and the gamepad start on the start button.
    engine::ui::EventSystem::Current().SetSelectedObject(&start->GetGameObject(), false);
}

// Creates the widgets and stores four of them in the scene: the parent for the name lines, the
// ready line, the bar's fill and the count. They are left empty here, so the scene has to fill
// them.
void BuildLoadingScreen(LoadingScene& loading) {
    engine::GameObject* canvas = ui::MakeCanvas("LoadingCanvas", 10);
    engine::GameObject* panel = engine::GameObject::Create("LoadingPanel", canvas);
    ui::Place(*panel, {0.5f, 0.5f}, {920.0f, 600.0f});
    ui::MakePanel(*panel, "LoadingPanelBg", theme::kPanel, theme::kPanelRadius, true);
    panel->AddComponent<UIAppear>()->Kind = UIAppear::Style::FadeIn;

    engine::GameObject* title = engine::GameObject::Create("LoadingTitle", panel);
    ui::Place(*title, {0.5f, 0.0f}, {840.0f, 60.0f}, {0.0f, 24.0f});
    ui::LabelStyle titleStyle;
    titleStyle.Size = theme::kTextTitle;
    titleStyle.Color = theme::kMasterYellow;
    titleStyle.Outline = 3.0f;
    Localize(*ui::MakeLabel(*title, "LoadingTitleText", "", titleStyle), "Loading.Title");

    engine::GameObject* names = engine::GameObject::Create("LoadingNames", panel);
    // Covers 100 to 430 from the panel's top. The ready line's top edge is at 600 - 112 - 40 =
    // 448, so a taller name area soon runs into it.
    ui::Place(*names, {0.5f, 0.0f}, {840.0f, 330.0f}, {0.0f, 100.0f});
    auto* grid = names->AddComponent<engine::ui::GridLayoutGroup>();
    grid->Spacing = {12.0f, 8.0f};
    grid->StartAxis = engine::ui::GridAxis::Horizontal;
    grid->AlignX = engine::ui::LayoutAlign::Center;
    // A short roster sits in the middle of the panel rather than under the title.
    grid->AlignY = engine::ui::LayoutAlign::Center;
    loading._namesParent = names;

    engine::GameObject* ready = engine::GameObject::Create("LoadingReady", panel);
    ui::Place(*ready, {0.5f, 1.0f}, {840.0f, 40.0f}, {0.0f, -112.0f});
    ui::LabelStyle readyStyle;
    readyStyle.Size = theme::kTextBody;
    loading._text = ui::MakeLabel(*ready, "LoadingReadyText", "", readyStyle);

    loading._progressImg =
        MakeBar(*panel, "LoadingBar", {0.5f, 1.0f}, {760.0f, 22.0f}, {0.0f, -76.0f});
    engine::GameObject* count = engine::GameObject::Create("LoadingCount", panel);
    ui::Place(*count, {0.5f, 1.0f}, {760.0f, 34.0f}, {0.0f, -28.0f});
    ui::LabelStyle countStyle;
    countStyle.Size = theme::kTextSmall;
    countStyle.Color = theme::kTextDim;
    loading._progressText = ui::MakeLabel(*count, "LoadingCountText", "", countStyle);
}

}  // namespace game
