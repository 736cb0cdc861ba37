// Labels that follow the language.
#include "game/ui/LocalizedText.h"

#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/ui/Strings.h"

namespace game {

// Re-runs a stored function to fill a label whenever the language event fires. Awake subscribes
// and OnDestroy unsubscribes, so the event does not call a destroyed component. Localize reuses a
// component already on the label's object, so a later call replaces the text source instead of
// adding a second subscriber.
void LocalizedText::Awake() {
    Strings::Instance().LanguageChangedEvent.Add(this, &LocalizedText::OnLanguageChanged);
    _subscribed = true;
}

void LocalizedText::OnDestroy() {
    if (_subscribed) {
        Strings::Instance().LanguageChangedEvent.Remove(this, &LocalizedText::OnLanguageChanged);
        _subscribed = false;
    }
}

void LocalizedText::Refresh() {
    // Compose is still empty between AddComponent and its assignment in Localize, and calling an
    // empty std::function throws.
    if (!Compose) {
        return;
    }
    if (auto* label = GetGameObject().GetComponent<engine::ui::Text>()) {
        label->Content = Compose();
    }
}

LocalizedText* Localize(engine::ui::Text& label, std::string id) {
    return Localize(label, [id = std::move(id)] { return Tr(id); });
}

LocalizedText* Localize(engine::ui::Text& label, std::function<std::string()> compose) {
    engine::GameObject& go = label.GetGameObject();
    auto* localized = go.GetComponent<LocalizedText>();
    if (localized == nullptr) {
        localized = go.AddComponent<LocalizedText>();
    }
    localized->Compose = std::move(compose);
    localized->Refresh();
    return localized;
}

}  // namespace game
