// The button that shows the cross-promotion panel.
#include "game/promo/ECPEntry.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/promo/ECPCanvas.h"
#include "game/ui/Strings.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game {

engine::ui::Button* MakeECPOpenButton(engine::GameObject& parent) {
    engine::ui::Button* button = ui::MakeButton(parent, "ECPOpenBtn", Tr("Promo.Open"),
                                                theme::kButtonSecondary, theme::kTextBody);
    // The panel is built on first use and kept, so the button only asks for it.
    button->OnClick.Add(button, [] { ECPCanvas::Show(); });
    return button;
}

}  // namespace game
