// Fuzzes the word-list loader and both matchers: the first input line is the list, the rest is
// the text. Checks that masking keeps the text's length in units and agrees with detection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "game/words/StringHelper.h"
#include "game/words/WordFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::SetConsoleLogLevel(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\n');
    const std::string_view list = split == std::string_view::npos ? input : input.substr(0, split);
    const std::string_view text =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    auto filter = game::WordFilter::Create(list);
    const bool has = filter->HasSensitiveWords(text);
    const std::string masked = filter->FilterSensitiveWords(text);
    if (text.empty()) {
        return 0;
    }
    const auto before = game::StringHelper::Utf8ToUtf16(text);
    const auto after = game::StringHelper::Utf8ToUtf16(masked);
    // A blank text counts as sensitive with nothing to mask.
    const bool blank =
        game::StringHelper::ToLowerAndRemove(before, game::WordFilter::RemoveChars).empty();
    if (before.size() != after.size() || (masked != text) != (has && !blank)) {
        // Masking changed nothing although a word was found, or the other way round.
        if (!(has && masked == text && before.find(u'*') != std::u16string::npos)) {
            std::abort();
        }
    }
    return 0;
}
