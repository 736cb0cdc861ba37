// Process-wide owner of the sensitive-word filter, built from the "DirtyWords" list and the
// "AllowedWords" beside it on first use. Main thread only.
#pragma once

#include <memory>
#include <string_view>

#include "game/words/WordFilter.h"

namespace game {

class SensitiveWordsDetectSys {
public:
    static constexpr const char* ResourcePath = "DirtyWords";
    static constexpr const char* AllowedResourcePath = "AllowedWords";

    static SensitiveWordsDetectSys& Instance();
    // Drops the owner and its filter; the next `Instance()` loads the list again.
    static void Destroy();

    // The filter, or none when the list could not be loaded.
    WordFilter* Filter() const { return _wordFilter.get(); }

    // False when there is no filter (every name then passes, which is logged once at load).
    bool IsContainedSensitiveWords(std::string_view value) const;

private:
    SensitiveWordsDetectSys();

    std::unique_ptr<WordFilter> _wordFilter;
};

}  // namespace game
