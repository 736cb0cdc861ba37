// Trie construction, detection and masking for the sensitive-word filter.
#include "game/words/WordFilter.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "game/words/StringHelper.h"

namespace game {

std::unique_ptr<WordFilter> WordFilter::Create(std::string_view words, std::string_view allowed) {
    auto filter = std::make_unique<WordFilter>();
    filter->InitSensitiveWords(words);
    filter->InitAllowedWords(allowed);
    return filter;
}

bool WordFilter::InitSensitiveWords(std::string_view words) {
    _words.Build(StringHelper::Utf8ToUtf16(words), MaxWordLength);
    return true;
}

void WordFilter::InitAllowedWords(std::string_view allowed) {
    _allowed.Build(StringHelper::Utf8ToUtf16(allowed), std::numeric_limits<size_t>::max());
}

void WordFilter::Destroy() {
    _words = Trie{};
    _allowed = Trie{};
}

void WordFilter::Trie::Build(std::u16string_view list, size_t maxLength) {
    Nodes.clear();
    Nodes.push_back(WordNode{u'R', false, {}});
    Words = 0;
    size_t begin = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != u',') {
            continue;
        }
        // Entries go through the same normalisation as the text they are matched against, so
        // an entry written with capitals, spaces, full-width letters or a stray line break
        // still matches.
        std::u16string word =
            StringHelper::ToLowerAndRemove(list.substr(begin, i - begin), RemoveChars);
        begin = i + 1;
        if (word.empty()) {
            continue;
        }
        if (word.size() > maxLength) {
            const size_t dropped = word.size() - maxLength;
            word.resize(maxLength);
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
        Insert(word);
    }
}

void WordFilter::Trie::Insert(std::u16string_view word) {
    uint32_t node = 0;
    for (char16_t unit : word) {
        auto& children = Nodes[node].Children;
        auto it =
            std::lower_bound(children.begin(), children.end(), unit,
                             [](const auto& entry, char16_t key) { return entry.first < key; });
        if (it != children.end() && it->first == unit) {
            node = it->second;
            continue;
        }
        const auto child = static_cast<uint32_t>(Nodes.size());
        children.insert(it, {unit, child});
        // `children` may dangle after this push_back; it is not used again.
        Nodes.push_back(WordNode{unit, false, {}});
        node = child;
    }
    if (!Nodes[node].IsEnd) {
        Nodes[node].IsEnd = true;
        ++Words;
    }
}

uint32_t WordFilter::Trie::FindChild(uint32_t node, char16_t key) const {
    const auto& children = Nodes[node].Children;
    auto it = std::lower_bound(children.begin(), children.end(), key,
                               [](const auto& entry, char16_t k) { return entry.first < k; });
    return it != children.end() && it->first == key ? it->second : 0;
}

template <class Fn>
size_t WordFilter::Trie::FirstEnd(std::u16string_view s, size_t start, Fn&& fn) const {
    if (Nodes.size() <= 1) {
        return 0;
    }
    uint32_t node = 0;
    for (size_t j = start; j < s.size(); ++j) {
        node = FindChild(node, s[j]);
        if (node == 0) {
            return 0;
        }
        if (Nodes[node].IsEnd && fn(j + 1)) {
            return j + 1;
        }
    }
    // The text ended inside a partial match: that is a mismatch, not the end of the search.
    return 0;
}

std::vector<size_t> WordFilter::AllowedCover(std::u16string_view s) const {
    std::vector<size_t> cover(s.size(), 0);
    if (_allowed.Nodes.size() <= 1) {
        return cover;
    }
    size_t furthest = 0;
    for (size_t a = 0; a < s.size(); ++a) {
        // The longest allowed word here: FirstEnd walks every end, shortest first.
        _allowed.FirstEnd(s, a, [&](size_t end) {
            furthest = std::max(furthest, end);
            return false;
        });
        cover[a] = furthest;
    }
    return cover;
}

size_t WordFilter::MatchAt(std::u16string_view s, size_t start,
                           const std::vector<size_t>& cover) const {
    return _words.FirstEnd(s, start, [&](size_t end) { return end > cover[start]; });
}

bool WordFilter::HasSensitiveWords(std::string_view content) const {
    if (content.empty()) {
        return true;
    }
    const std::u16string s =
        StringHelper::ToLowerAndRemove(StringHelper::Utf8ToUtf16(content), RemoveChars);
    if (s.empty()) {
        return true;
    }
    if (_words.Nodes.size() <= 1) {
        return false;
    }
    const std::vector<size_t> cover = AllowedCover(s);
    for (size_t i = 0; i < s.size(); ++i) {
        if (MatchAt(s, i, cover) != 0) {
            return true;
        }
    }
    return false;
}

std::string WordFilter::FilterSensitiveWords(std::string_view content) const {
    if (content.empty() || _words.Nodes.size() <= 1) {
        return std::string(content);
    }
    std::u16string units = StringHelper::Utf8ToUtf16(content);
    std::vector<uint32_t> origin;
    const std::u16string s = StringHelper::ToLowerAndRemove(units, RemoveChars, &origin);
    const std::vector<size_t> cover = AllowedCover(s);
    bool matched = false;
    for (size_t i = 0; i < s.size();) {
        const size_t end = MatchAt(s, i, cover);
        if (end == 0) {
            ++i;
            continue;
        }
        matched = true;
        // Masks exactly the content units the match came from; removed spaces, ampersands and
        // invisible characters between them stay as they were.
        for (size_t k = i; k < end; ++k) {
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
        i = end;
    }
    if (!matched) {
        return std::string(content);
    }
    return StringHelper::Utf16ToUtf8(units);
}

}  // namespace game
