// Every text a player sees, by id, in the player's language: Chinese (the authored texts) or
// English. The language follows the system locale unless the player chose one in the settings.
// Log lines are not translated.
#pragma once

#include <fmt/format.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace game {

enum class Language { Chinese, English };

// "zh..." in the first set of LC_ALL, LC_MESSAGES, LANG is Chinese; anything else English.
Language LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);
const char* LanguageCode(Language language);  // "zh", "en"

class Strings {
public:
    static constexpr const char* ResourcePath = "Strings/Strings";
    // Preference key of the player's choice ("zh", "en"; absent: follow the system).
    static constexpr const char* LanguageKey = "Language";

    // The table of the running program, loaded on first use; the language is the stored
    // choice, else the system locale's.
    static Strings& Instance();

    // Reads the table (logged and kept empty when missing or broken).
    void Load();
    // Replaces the table with `json` text (tests).
    bool LoadFromText(std::string_view json);

    // The text of `id` in the current language, else the other language's, else the id
    // itself (logged once per id), so a missing entry shows instead of vanishing.
    const std::string& Get(std::string_view id);
    // Get(id) with {0}, {1}, ... filled in; a broken pattern shows unformatted (logged).
    template <class... A>
    std::string Format(std::string_view id, const A&... args) {
        const std::string& pattern = Get(id);
        try {
            return fmt::format(fmt::runtime(pattern), args...);
        } catch (const fmt::format_error&) {
            ReportBadPattern(id);
            return pattern;
        }
    }
    bool Has(std::string_view id) const;

    Language Current() const { return _language; }
    // Changes the language now and stores the choice (saved with the next preference save).
    void SetLanguage(Language language);
    // Back to following the system locale.
    void FollowSystem();
    // No language chosen by the player: the system locale's is in use.
    bool FollowsSystem() const;
    // Raised after every change of language, so visible texts refresh.
    engine::Event<> LanguageChangedEvent;

private:
    void ReportBadPattern(std::string_view id);

    struct Entry {
        std::string Zh;
        std::string En;
    };
    std::map<std::string, Entry, std::less<>> _table;
    std::set<std::string, std::less<>> _reportedMissing;
    Language _language = Language::Chinese;
    bool _loaded = false;
};

// Short forms for code that shows texts.
inline const std::string& Tr(std::string_view id) {
    return Strings::Instance().Get(id);
}

}  // namespace game
