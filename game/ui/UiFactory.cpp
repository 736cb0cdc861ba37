// Screen pieces with the shared look.
#include "game/ui/UiFactory.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/AudioService.h"
#include "game/ui/SoundNames.h"
#include "game/ui/UIButton.h"
#include "game/ui/UIClickBtnAudioCtr.h"
#include "game/ui/UiTheme.h"

namespace game::ui {

// Makes the pieces that screens are put together from, with one look taken from the theme. Each
// Make function creates a new object, gives it a rect and returns the part its caller goes on to
// use, be it an object or a component. The larger pieces are built from the smaller: both kinds of
// button carry a MakeLabel text, and a modal is a node with two panels.
engine::GameObject* MakeCanvas(const std::string& name, int sortOrder, engine::GameObject* parent) {
    engine::GameObject* root = engine::GameObject::Create(name, parent);
    auto* canvas = root->AddComponent<engine::ui::Canvas>();
    canvas->ReferenceResolution = {1280.0f, 720.0f};
    canvas->MatchMode = engine::ui::ScreenMatchMode::Expand;
    canvas->SortOrder = sortOrder;
    // The returned rect is not used; the call is there so that the root has one.
    engine::ui::RectOf(*root);
    return root;
}

// The one inset serves both axes and both ends; at 0 the node covers its parent.
engine::GameObject* MakeNode(engine::GameObject& parent, const std::string& name, float inset) {
    engine::GameObject* node = engine::GameObject::Create(name, &parent);
    engine::ui::RectOf(*node).Stretch(glm::vec2(inset), glm::vec2(inset));
    return node;
}

engine::ui::RectTransform& Place(engine::GameObject& object, glm::vec2 anchor, glm::vec2 size,
                                 glm::vec2 offset) {
    engine::ui::RectTransform& rect = engine::ui::RectOf(object);
    rect.Place(anchor, size, offset);
    return rect;
}

// The panel fills its parent and takes no size, so the size is decided by placing the parent.
engine::ui::Image* MakePanel(engine::GameObject& parent, const std::string& name, glm::vec4 color,
                             float radius, bool shadow) {
    engine::GameObject* go = engine::GameObject::Create(name, &parent);
    engine::ui::RectOf(*go).Stretch();
    auto* image = go->AddComponent<engine::ui::Image>();
    image->Color = color;
    image->CornerRadius = radius;
    image->Shadow.Enabled = shadow;
    return image;
}

engine::ui::Text* MakeLabel(engine::GameObject& parent, const std::string& name,
                            const std::string& text, const LabelStyle& style) {
    engine::GameObject* go = engine::GameObject::Create(name, &parent);
    engine::ui::RectOf(*go).Stretch();
    auto* label = go->AddComponent<engine::ui::Text>();
    label->Content = text;
    label->FontSize = style.Size;
    label->Color = style.Color;
    label->AlignX = style.AlignX;
    label->OutlineWidth = style.Outline;
    label->OutlineColor = theme::kOutline;
    label->Wrap = style.Wrap;
    label->BestFit = style.BestFit;
    // The lower limit must not exceed the size itself: a 30 label may shrink to 14, a 12 label
    // stays at 12.
    label->MinFontSize = std::min(style.Size, 14.0f);
    return label;
}

// The button gets a rect but no place or size; the caller sets those, as UISettingWnd does with
// Stretch.
engine::ui::Button* MakeButton(engine::GameObject& parent, const std::string& name,
                               const std::string& text, glm::vec4 color, float fontSize,
                               bool clickSound) {
    engine::GameObject* go = engine::GameObject::Create(name, &parent);
    engine::ui::RectOf(*go);
    auto* image = go->AddComponent<engine::ui::Image>();
    image->Color = color;
    image->CornerRadius = theme::kButtonRadius;
    image->Shadow.Enabled = true;
    auto* button = go->AddComponent<engine::ui::Button>();
    go->AddComponent<UIBtnScaleEffect>();
    // The sound is a component of its own, so a button that should stay silent simply goes without
    // it.
    if (clickSound) {
        go->AddComponent<UIClickBtnAudioCtr>();
    }
    LabelStyle style;
    style.Size = fontSize;
    MakeLabel(*go, name + "Label", text, style);
    return button;
}

// Same look as MakeButton, but built on UIButton, with the click sound attached as a listener and
// not as a component.
UIButton* MakeGameButton(engine::GameObject& parent, const std::string& name,
                         const std::string& text, glm::vec4 color, float fontSize) {
    engine::GameObject* go = engine::GameObject::Create(name, &parent);
    engine::ui::RectOf(*go);
    auto* image = go->AddComponent<engine::ui::Image>();
    image->Color = color;
    image->CornerRadius = theme::kButtonRadius;
    image->Shadow.Enabled = true;
    auto* button = go->AddComponent<UIButton>();
    // The button itself is the listener's key, and the lambda captures nothing that could go out
    // of date.
    button->OnClickEvent.Add(button, [] {
        // Looked up at each click, so the button may be made before the service exists; without
        // one the click is silent.
        if (AudioService* audio = AudioService::Instance()) {
            audio->PlayUIAudio(sounds::kButtonClick);
        }
    });
    LabelStyle style;
    style.Size = fontSize;
    MakeLabel(*go, name + "Label", text, style);
    return button;
}

// Returns the inner panel for content, not the root. To show or hide the whole modal, switch the
// panel's parent, or the dimmer stays behind.
engine::GameObject* MakeModal(engine::GameObject& parent, const std::string& name, glm::vec2 size) {
    engine::GameObject* root = MakeNode(parent, name);
    // Fills the modal's root, and so the whole parent, whatever size the panel has.
    MakePanel(*root, name + "Dimmer", theme::kDimmer, 0.0f, false);
    engine::GameObject* panel = engine::GameObject::Create(name + "Panel", root);
    Place(*panel, {0.5f, 0.5f}, size);
    // Nearly opaque: a modal over another window must not show that window's text through.
    glm::vec4 backing = theme::kPanel;
    // Changes a local copy, so other panels keep the theme's own alpha.
    backing.a = 0.95f;
    MakePanel(*panel, name + "PanelBg", backing, theme::kPanelRadius, true);
    return panel;
}

}  // namespace game::ui
