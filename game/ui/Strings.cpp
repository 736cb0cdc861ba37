// The string table: loading, look-up with fallbacks, the language choice.
#include "game/ui/Strings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/resources/Resources.h"

namespace game {

namespace {

// Turns text ids into Chinese or English strings from one JSON table and keeps track of which
// language is in use. The first call of Instance loads the table and picks the language: the
// stored preference if it holds a known code, otherwise the locale variables of the environment.
// Get then serves every look-up from memory. SetLanguage and FollowSystem write or delete the
// preference first, then raise the change event if the language in use really changed.
Language SystemLanguage() {
    return LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                              std::getenv("LANG"));
}

}  // namespace

// With LC_ALL empty, LC_MESSAGES "zh_CN.UTF-8" and LANG "en_US", the empty value is passed over
// and the second gives Chinese. A value such as "C" also decides, as English, so LANG is then not
// consulted.
Language LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    // POSIX precedence: the first one that is set and not empty decides.
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr && value[0] != '\0') {
            return std::strncmp(value, "zh", 2) == 0 ? Language::Chinese : Language::English;
        }
    }
    return Language::English;
}

const char* LanguageCode(Language language) {
    return language == Language::Chinese ? "zh" : "en";
}

Strings& Strings::Instance() {
    static Strings strings;
    if (!strings._loaded) {
        strings.Load();
    }
    return strings;
}

void Strings::Load() {
    // Set before reading, so a missing resource is reported once and not retried on every Instance
    // call.
    _loaded = true;
    const std::string stored = engine::PrefStore::Default().GetString(LanguageKey);
    _language = stored == "zh"   ? Language::Chinese
                : stored == "en" ? Language::English
                                 : SystemLanguage();
    const auto text = engine::Resources::LoadText(ResourcePath);
    if (!text) {
        engine::Log().error("{} is missing: texts show their ids", ResourcePath);
        _table.clear();
        return;
    }
    if (!LoadFromText(*text)) {
        engine::Log().error("{} is not a table of {{\"zh\", \"en\"}} texts: texts show their ids",
                            ResourcePath);
    }
}

bool Strings::LoadFromText(std::string_view json) {
    _loaded = true;
    _table.clear();
    _reportedMissing.clear();
    // With exceptions off, a syntax error yields a discarded value, which fails the object test
    // below just as a top-level array does.
    const auto doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
        return false;
    }
    // One bad entry turns the result false, but the sound entries around it still load.
    bool ok = true;
    for (const auto& [id, value] : doc.items()) {
        const auto zh = value.is_object() ? value.find("zh") : value.end();
        const auto en = value.is_object() ? value.find("en") : value.end();
        if (!value.is_object() || zh == value.end() || !zh->is_string() || en == value.end() ||
            !en->is_string()) {
            engine::Log().error("{}: entry '{}' needs the texts \"zh\" and \"en\"", ResourcePath,
                                id);
            ok = false;
            continue;
        }
        _table[id] = Entry{zh->get<std::string>(), en->get<std::string>()};
    }
    return ok;
}

const std::string& Strings::Get(std::string_view id) {
    const auto it = _table.find(id);
    if (it != _table.end()) {
        const Entry& e = it->second;
        const std::string& wanted = _language == Language::Chinese ? e.Zh : e.En;
        // An empty translation counts as absent and the other language stands in. If both are
        // empty, the result is the empty text, not the id.
        return !wanted.empty() ? wanted : (_language == Language::Chinese ? e.En : e.Zh);
    }
    auto [missing, fresh] = _reportedMissing.emplace(id);
    if (fresh) {
        engine::Log().error("{}: no text for '{}'", ResourcePath, id);
    }
    // The set owns this copy of the id, so the returned reference outlives the caller's view,
    // until a reload clears the set.
    return *missing;
}

bool Strings::Has(std::string_view id) const {
    return _table.find(id) != _table.end();
}

void Strings::SetLanguage(Language language) {
    // Written even when the language stays the same: picking Chinese on a Chinese system raises no
    // event, yet FollowsSystem turns false.
    engine::PrefStore::Default().SetString(LanguageKey, LanguageCode(language));
    if (language != _language) {
        // Assigned before the raise, because handlers that call Get must already see the new
        // language.
        _language = language;
        LanguageChangedEvent.Raise();
    }
}

void Strings::FollowSystem() {
    engine::PrefStore::Default().DeleteKey(LanguageKey);
    const Language system = SystemLanguage();
    if (system != _language) {
        _language = system;
        LanguageChangedEvent.Raise();
    }
}

bool Strings::FollowsSystem() const {
    return !engine::PrefStore::Default().HasKey(LanguageKey);
}

void Strings::ReportBadPattern(std::string_view id) {
    engine::Log().error("{}: the text of '{}' is not a valid pattern", ResourcePath, id);
}

}  // namespace game
