// Start scene screens: where each sits on the 1280 x 720 canvas.
#include "game/scenes/StartScreens.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/scenes/UISelectMaps.h"
#include "game/scenes/UISelectSkins.h"
#include "game/ui/UIDelAccount.h"
#include "game/ui/UISafeArea.h"
#include "game/ui/UISetMasterName.h"
#include "game/ui/UISettingWnd.h"
#include "game/ui/UiFactory.h"

namespace game {

void BuildStartScreens(engine::GameObject& canvas, StartBattleScene& scene,
                       StartScreensOptions options) {
    // Everything the player touches stays clear of a phone's notch and rounded corners.
    engine::GameObject* safe = ui::MakeNode(canvas, "StartSafeArea");
    safe->AddComponent<UISafeArea>();

    // The settings come first, so the selection windows' backdrops cover their button.
    if (options.WithSettings) {
        engine::GameObject* settingsSlot = engine::GameObject::Create("SettingOpenSlot", safe);
        ui::Place(*settingsSlot, {1.0f, 0.0f}, {176.0f, 60.0f}, {-24.0f, 20.0f});
        UISettingWnd::Build(*safe, *settingsSlot);
    } else {
        engine::GameObject* delSlot = engine::GameObject::Create("DelAccountOpenSlot", safe);
        ui::Place(*delSlot, {0.0f, 1.0f}, {200.0f, 52.0f}, {24.0f, -24.0f});
        UIDelAccount* del = UIDelAccount::Build(*safe, *delSlot);
        // Shown from the start: no other menu carries the account's way out.
        del->ShowOnStart = true;
    }

    UISetMasterName* name = UISetMasterName::Build(*safe);
    engine::ui::RectOf(name->GetGameObject())
        .Place({0.0f, 0.0f}, {340.0f, 140.0f}, {24.0f, 156.0f});

    engine::GameObject* skinsSlot = engine::GameObject::Create("SkinsOpenSlot", safe);
    ui::Place(*skinsSlot, {0.0f, 0.5f}, {170.0f, 72.0f}, {40.0f, 60.0f});
    engine::GameObject* skinName = engine::GameObject::Create("CurSkinNameSlot", safe);
    ui::Place(*skinName, {0.5f, 1.0f}, {420.0f, 44.0f}, {0.0f, -160.0f});
    UISelectSkins* skins = UISelectSkins::Build(*safe, *skinsSlot, *skinName, &scene);

    engine::GameObject* mapsSlot = engine::GameObject::Create("MapsOpenSlot", safe);
    ui::Place(*mapsSlot, {1.0f, 0.5f}, {170.0f, 180.0f}, {-40.0f, 40.0f});
    UISelectMaps* maps = UISelectMaps::Build(*safe, *mapsSlot, &scene);

    // The open buttons make way while a window is open.
    skins->_needToHideGosWhenOpenWnd = {skinsSlot, mapsSlot, skinName};
    (void)maps;
}

}  // namespace game
