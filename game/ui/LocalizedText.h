// Keeps a label in the player's language: its text comes from a string id (or is composed from
// the string table by a function) and is set again whenever the language changes.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Text;
}

namespace game {

class LocalizedText : public engine::Component {
public:
    std::function<std::string()> Compose;

    // Sets the text now and on every language change while the label lives.
    void Refresh();

    void Awake() override;
    void OnEnable() override { Refresh(); }
    void OnDestroy() override;

private:
    void OnLanguageChanged() { Refresh(); }
    bool _subscribed = false;
};

// Shows the string `id` on `label` in the current language, now and after every change.
LocalizedText* Localize(engine::ui::Text& label, std::string id);
// Shows what `compose` makes (texts of the table with numbers filled in), now and after every
// change of language.
LocalizedText* Localize(engine::ui::Text& label, std::function<std::string()> compose);

}  // namespace game
