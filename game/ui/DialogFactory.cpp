// Dialog pieces with the shared look.
#include "game/ui/DialogFactory.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UiFactory.h"
#include "game/ui/UiTheme.h"

namespace game::ui {

// Builds the shared dialog parts as small node trees and finds nodes again by path. Titles and
// body texts get a slot node that is placed first, with the label created inside it, so the slot
// decides position and size. FindPath goes down one name at a time and gives up at the first step
// that finds no child.
engine::GameObject* FindPath(engine::GameObject& root, std::string_view path) {
    engine::Transform* at = &root.GetTransform();
    while (at != nullptr && !path.empty()) {
        const size_t slash = path.find('/');
        at = at->Find(path.substr(0, slash));
        // For "a/b/c" the child "a" is looked up and "b/c" remains; without a slash the rest
        // becomes empty, which ends the loop. A path that is empty from the start answers the root
        // itself.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at != nullptr ? &at->GetGameObject() : nullptr;
}

engine::ui::Image* MakeDimmer(engine::GameObject& parent, const std::string& name) {
    return MakePanel(parent, name, theme::kDimmer, 0.0f, false);
}

engine::GameObject* MakeWindow(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                               const std::string& title) {
    engine::GameObject* window = engine::GameObject::Create(name, &parent);
    Place(*window, {0.5f, 0.5f}, size);
    MakePanel(*window, name + "Bg", theme::kPanel, theme::kPanelRadius, true);
    if (!title.empty()) {
        engine::GameObject* slot = engine::GameObject::Create(name + "TitleSlot", window);
        // The slot is 48 narrower than the window, which leaves 24 free on each side.
        Place(*slot, {0.5f, 0.0f}, {size.x - 48.0f, 56.0f}, {0.0f, 18.0f});
        LabelStyle style;
        style.Size = 34.0f;
        style.Color = theme::kMasterYellow;
        style.Outline = 3.0f;
        MakeLabel(*slot, name + "Title", title, style);
    }
    return window;
}

engine::ui::Text* MakeBodyText(engine::GameObject& parent, const std::string& name,
                               const std::string& text, glm::vec2 size, glm::vec2 offset) {
    engine::GameObject* slot = engine::GameObject::Create(name + "Slot", &parent);
    Place(*slot, {0.5f, 0.0f}, size, offset);
    LabelStyle style;
    style.Size = theme::kTextBody;
    style.AlignX = engine::render::TextAlign::Start;
    style.Wrap = true;
    style.Outline = 0.0f;
    engine::ui::Text* label = MakeLabel(*slot, name, text, style);
    label->AlignY = engine::ui::VerticalAlign::Top;
    return label;
}

}  // namespace game::ui
