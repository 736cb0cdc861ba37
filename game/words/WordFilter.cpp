// Trie construction, detection and masking for the sensitive-word filter.
#include "game/words/WordFilter.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/words/StringHelper.h"

namespace game {

namespace {

// Entry characters that only ever come from how the list file was written, never from a word.
constexpr std::u16string_view kEntryStrip = u" &\r\n\t\uFEFF";

}  // namespace

std::unique_ptr<WordFilter> WordFilter::Create(std::string_view words) {
    auto filter = std::make_unique<WordFilter>();
    filter->InitSensitiveWords(words);
    return filter;
}

bool WordFilter::InitSensitiveWords(std::string_view words) {
    BuildWordTree(StringHelper::Utf8ToUtf16(words));
    return true;
}

void WordFilter::Destroy() {
    _nodes.clear();
    _nodes.shrink_to_fit();
    _wordCount = 0;
}

void WordFilter::BuildWordTree(std::u16string_view words) {
    _nodes.clear();
    _nodes.push_back(WordNode{u'R', false, {}});
    _wordCount = 0;
    size_t begin = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] != u',') {
            continue;
        }
        // Entries go through the same normalisation as the text they are matched against, so
        // an entry written with capitals, spaces or a stray line break still matches.
        std::u16string word =
            StringHelper::ToLowerAndRemove(words.substr(begin, i - begin), kEntryStrip);
        begin = i + 1;
        if (word.empty()) {
            continue;
        }
        if (word.size() > MaxWordLength) {
            const size_t dropped = word.size() - MaxWordLength;
            word.resize(MaxWordLength);
            // A cut through a surrogate pair would leave half a character that matches any
            // character sharing that half.
            if (StringHelper::IsHighSurrogate(word.back())) {
                word.pop_back();
            }
            const std::string kept = StringHelper::Utf16ToUtf8(word);
            for (size_t k = 0; k < dropped; ++k) {
                engine::Log().error("{}", kept);
            }
        }
        InsertWord(word);
    }
}

void WordFilter::InsertWord(std::u16string_view word) {
    uint32_t node = 0;
    for (char16_t unit : word) {
        auto& children = _nodes[node].Children;
        auto it =
            std::lower_bound(children.begin(), children.end(), unit,
                             [](const auto& entry, char16_t key) { return entry.first < key; });
        if (it != children.end() && it->first == unit) {
            node = it->second;
            continue;
        }
        const auto child = static_cast<uint32_t>(_nodes.size());
        children.insert(it, {unit, child});
        // `children` may dangle after this push_back; it is not used again.
        _nodes.push_back(WordNode{unit, false, {}});
        node = child;
    }
    if (!_nodes[node].IsEnd) {
        _nodes[node].IsEnd = true;
        ++_wordCount;
    }
}

uint32_t WordFilter::FindChild(uint32_t node, char16_t key) const {
    const auto& children = _nodes[node].Children;
    auto it = std::lower_bound(children.begin(), children.end(), key,
                               [](const auto& entry, char16_t k) { return entry.first < k; });
    return it != children.end() && it->first == key ? it->second : 0;
}

size_t WordFilter::MatchAt(std::u16string_view s, size_t start) const {
    uint32_t node = 0;
    for (size_t j = start; j < s.size(); ++j) {
        node = FindChild(node, s[j]);
        if (node == 0) {
            return 0;
        }
        if (_nodes[node].IsEnd) {
            return j - start + 1;
        }
    }
    // The text ended inside a partial match: that is a mismatch, not the end of the search.
    return 0;
}

bool WordFilter::HasSensitiveWords(std::string_view content) const {
    if (content.empty()) {
        return true;
    }
    if (_nodes.empty()) {
        return false;
    }
    const std::u16string s =
        StringHelper::ToLowerAndRemove(StringHelper::Utf8ToUtf16(content), RemoveChars);
    for (size_t i = 0; i < s.size(); ++i) {
        if (MatchAt(s, i) != 0) {
            return true;
        }
    }
    return false;
}

std::string WordFilter::FilterSensitiveWords(std::string_view content) const {
    if (content.empty() || _nodes.empty()) {
        return std::string(content);
    }
    std::u16string units = StringHelper::Utf8ToUtf16(content);
    std::vector<uint32_t> origin;
    const std::u16string s = StringHelper::ToLowerAndRemove(units, RemoveChars, &origin);
    bool matched = false;
    for (size_t i = 0; i < s.size();) {
        const size_t length = MatchAt(s, i);
        if (length == 0) {
            ++i;
            continue;
        }
        matched = true;
        // Masks exactly the content units the match came from; removed spaces and ampersands
        // between them stay as they were.
        for (size_t k = i; k < i + length; ++k) {
            const uint32_t at = origin[k];
            units[at] = u'*';
            // Never leave half a surrogate pair behind.
            if (at + 1 < units.size() && StringHelper::IsLowSurrogate(units[at + 1]) &&
                StringHelper::IsHighSurrogate(s[k])) {
                units[at + 1] = u'*';
            }
            if (at > 0 && StringHelper::IsLowSurrogate(s[k]) &&
                StringHelper::IsHighSurrogate(units[at - 1])) {
                units[at - 1] = u'*';
            }
        }
        i += length;
    }
    if (!matched) {
        return std::string(content);
    }
    return StringHelper::Utf16ToUtf8(units);
}

}  // namespace game
