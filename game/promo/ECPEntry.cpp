// The button that shows the cross-promotion panel.
#include "game/promo/ECPEntry.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/promo/ECPCanvas.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

engine::ui::Button* MakeECPOpenButton(engine::GameObject& parent) {
    engine::ui::Button* button =
        ui::MakeButton(parent, "ECPOpenBtn", "", theme::kButtonSecondary, theme::kTextButton);
    Localize(*button->GetGameObject().GetComponentInChildren<engine::ui::Text>(), "Promo.Open");
    // The panel is built on first use and kept, so the button only asks for it.
    button->OnClick.Add(button, [] { ECPCanvas::Show(); });
    return button;
}

}  // namespace game
