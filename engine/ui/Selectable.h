// The base of every control: interactable flag, the visual state from pointer and selection,
// a colour tint per state on a target graphic, a focus ring while keys or the gamepad selected
// it, and navigation links for keyboard and gamepad.
#pragma once

#include <glm/vec4.hpp>

#include <cstdint>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class SelectionState : std::uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };

// Multipliers of the target graphic's colour per state.
struct ColorTints {
    glm::vec4 Normal{1.0f};
    glm::vec4 Highlighted{1.15f, 1.15f, 1.15f, 1.0f};
    glm::vec4 Pressed{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 Selected{1.12f, 1.12f, 1.12f, 1.0f};
    glm::vec4 Disabled{0.62f, 0.62f, 0.62f, 0.6f};
    float FadeSeconds = 0.08f;  // unscaled time, so menus react while the game is paused
};

enum class NavigationMode : std::uint8_t {
    Automatic,  // the nearest selectable in the pressed direction
    Explicit,   // only the links below
    None,       // never reached by navigation, never selected by a press
};

class Selectable;

struct Navigation {
    NavigationMode Mode = NavigationMode::Automatic;
    Handle<Selectable> Up;
    Handle<Selectable> Down;
    Handle<Selectable> Left;
    Handle<Selectable> Right;
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IDrawHook {
public:
    bool Interactable = true;
    Navigation Nav;
    // Takes the tints; the first graphic of the object when left empty.
    Handle<Graphic> TargetGraphic;
    ColorTints Colors;
    bool ShowFocusRing = true;
    glm::vec4 FocusRingColor{1.0f, 0.85f, 0.25f, 1.0f};
    float FocusRingWidth = 4.0f;    // logical pixels
    float FocusRingRadius = 16.0f;  // logical pixels, outer corner

    // Its own flag and every enclosing canvas group's.
    bool IsInteractable() const;
    SelectionState State() const;
    bool IsPointerInside() const { return _pointerInside; }
    bool IsPointerDown() const { return _pointerDown; }
    bool IsSelected() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    void OnPointerEnter(PointerEventData& event) override;
    void OnPointerExit(PointerEventData& event) override;
    void OnPointerDown(PointerEventData& event) override;
    void OnPointerUp(PointerEventData& event) override;
    void OnSelect(BaseEventData& event) override;
    void OnDeselect(BaseEventData& event) override;
    void DrawBeforeGraphics(const UiFrame& frame, DrawContext& context) override;

    // Puts the tint of the current state on the target graphic at once (no fade).
    void ApplyTintNow();

private:
    glm::vec4 TargetTint() const;

    bool _pointerInside = false;
    bool _pointerDown = false;
    glm::vec4 _tint{1.0f};
};

// Live selectables of the current engine, in enable order.
std::vector<Selectable*> LiveSelectables();

}  // namespace engine::ui
