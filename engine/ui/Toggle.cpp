// Toggle state changes and the one-on rule of a group.
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine::ui {

// Holds an on/off state and, through a group, turns the other members off when one is switched on.
// Clicks, submits and setter calls meet in Set, which checks the group's rule, stores the state,
// updates the checkmark, tells the group and raises the event last. A disabled toggle leaves the
// group's list but keeps its link to the group, so it joins again when enabled.
void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    ToggleGroup* group = _group.Get();
    if (!on && _isOn && group != nullptr && !group->AllowSwitchOff && IsActiveAndEnabled() &&
        group->ActiveToggle() == this) {
        return;  // the last one on in a group that must keep one
    }
    if (_isOn == on) {
        ShowCheckmark();
        return;
    }
    _isOn = on;
    ShowCheckmark();
    if (on && group != nullptr) {
        // With A on and B clicked, B is already stored as on when A turns off, so listeners hear
        // A's false before B's true.
        group->NotifyOn(this);
    }
    if (notify) {
        OnValueChanged.Raise(on);
    }
}

void Toggle::ShowCheckmark() {
    if (Graphic* mark = Checkmark.Get()) {
        mark->SetEnabled(_isOn);
    }
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.Get()) {
        old->Unregister(this);
    }
    _group = group;
    // An inactive toggle only stores the link here; OnEnable registers it later.
    if (group != nullptr && IsActiveAndEnabled()) {
        group->Register(this);
        if (_isOn) {
            group->NotifyOn(this);
        }
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* group = _group.Get()) {
        group->Register(this);
    }
    ShowCheckmark();
}

void Toggle::OnDisable() {
    if (ToggleGroup* group = _group.Get()) {
        group->Unregister(this);
    }
    Selectable::OnDisable();
}

void Toggle::OnPointerClick(PointerEventData& event) {
    if (event.Button == MouseButton::Left && IsInteractable()) {
        SetIsOn(!_isOn);
    }
}

void Toggle::OnSubmit(BaseEventData& event) {
    // Marked as used even when the toggle is not interactable and nothing changes.
    event.Used = true;
    if (IsInteractable()) {
        SetIsOn(!_isOn);
    }
}

// Builds a separate list, so a listener that enables, disables or regroups toggles does not alter
// the list a caller is looping over.
std::vector<Toggle*> ToggleGroup::Members() const {
    std::vector<Toggle*> out;
    for (const Handle<Toggle>& h : _toggles) {
        if (Toggle* t = h.Get(); t != nullptr && t->IsActiveAndEnabled()) {
            out.push_back(t);
        }
    }
    return out;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : Members()) {
        if (t->IsOn()) {
            return t;
        }
    }
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    const bool allow = AllowSwitchOff;
    // Without this, Set would refuse to turn off the toggle that ActiveToggle returns.
    AllowSwitchOff = true;
    for (Toggle* t : Members()) {
        t->SetIsOn(false);
    }
    AllowSwitchOff = allow;
}

void ToggleGroup::Register(Toggle* toggle) {
    std::erase_if(_toggles, [](const Handle<Toggle>& h) { return h.Get() == nullptr; });
    if (std::find(_toggles.begin(), _toggles.end(), Handle<Toggle>(toggle)) == _toggles.end()) {
        _toggles.emplace_back(toggle);
    }
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase(_toggles, Handle<Toggle>(toggle));
}

void ToggleGroup::NotifyOn(Toggle* toggle) {
    const bool allow = AllowSwitchOff;
    AllowSwitchOff = true;  // turning the others off must not be refused
    for (Toggle* t : Members()) {
        if (t != toggle && t->IsOn()) {
            t->SetIsOn(false);
        }
    }
    AllowSwitchOff = allow;
}

}  // namespace engine::ui
