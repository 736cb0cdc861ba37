// Loads the word list once and answers name checks.
#include "game/words/SensitiveWordsDetectSys.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace game {

namespace {

std::unique_ptr<SensitiveWordsDetectSys>& Slot() {
    static std::unique_ptr<SensitiveWordsDetectSys> instance;
    return instance;
}

}  // namespace

SensitiveWordsDetectSys::SensitiveWordsDetectSys() {
    auto text = engine::Resources::LoadText(ResourcePath);
    if (!text) {
        // Without the list no name can be vetted; say so loudly once instead of silently
        // accepting everything.
        engine::Log().error(
            "SensitiveWordsDetectSys: word list \"{}\" is missing, names are not vetted",
            ResourcePath);
        return;
    }
    auto allowed = engine::Resources::LoadText(AllowedResourcePath);
    if (!allowed) {
        // Names are still vetted, only more strictly: ordinary words holding a listed one fail.
        engine::Log().warn("SensitiveWordsDetectSys: allowed-word list \"{}\" is missing",
                           AllowedResourcePath);
    }
    _wordFilter = WordFilter::Create(*text, allowed ? *allowed : std::string());
    engine::Log().info("SensitiveWordsDetectSys: {} words and {} allowed words loaded",
                       _wordFilter->WordCount(), _wordFilter->AllowedWordCount());
}

SensitiveWordsDetectSys& SensitiveWordsDetectSys::Instance() {
    auto& slot = Slot();
    if (!slot) {
        slot.reset(new SensitiveWordsDetectSys());
    }
    return *slot;
}

void SensitiveWordsDetectSys::Destroy() {
    Slot().reset();
}

bool SensitiveWordsDetectSys::IsContainedSensitiveWords(std::string_view value) const {
    return _wordFilter ? _wordFilter->HasSensitiveWords(value) : false;
}

}  // namespace game
