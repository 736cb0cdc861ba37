// An on/off switch (a check box, a mute switch) and the group that keeps one of several on.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    // Shown while on (enabled), hidden while off.
    Handle<Graphic> Checkmark;
    Event<bool> OnValueChanged;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // Joins a group (nullptr leaves it); a toggle that is on turns the others off.
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return _group.Get(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& event) override;
    void OnSubmit(BaseEventData& event) override;

private:
    void Set(bool on, bool notify);
    void ShowCheckmark();

    bool _isOn = false;
    Handle<ToggleGroup> _group;
};

class ToggleGroup : public Component {
public:
    // False: clicking the toggle that is on keeps it on (one always stays on).
    bool AllowSwitchOff = false;

    // The first toggle of the group that is on, or nullptr.
    Toggle* ActiveToggle() const;
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    // A member turned on: every other member turns off.
    void NotifyOn(Toggle* toggle);
    std::vector<Toggle*> Members() const;

    std::vector<Handle<Toggle>> _toggles;
};

}  // namespace engine::ui
