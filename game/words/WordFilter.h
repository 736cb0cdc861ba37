// Sensitive-word trie: builds from a comma-terminated word list and answers whether a text
// contains a listed word, or masks the listed words of a text with asterisks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

class WordFilter {
public:
    // Longest stored word, in UTF-16 code units; longer entries are cut (and logged).
    static constexpr size_t MaxWordLength = 21;
    // Units dropped from both the list and the text before matching.
    static constexpr std::u16string_view RemoveChars = u" &";

    static std::unique_ptr<WordFilter> Create(std::string_view words);

    // Replaces the trie with one built from `words` (UTF-8). Always true.
    bool InitSensitiveWords(std::string_view words);

    // True when `content` holds a listed word after normalisation; an empty text counts as
    // sensitive (an empty name is never acceptable).
    bool HasSensitiveWords(std::string_view content) const;

    // `content` with every matched unit replaced by '*'; unchanged when nothing matched.
    std::string FilterSensitiveWords(std::string_view content) const;

    // Frees the trie; the filter then matches nothing.
    void Destroy();

    size_t WordCount() const { return _wordCount; }
    size_t NodeCount() const { return _nodes.size(); }

private:
    struct WordNode {
        char16_t Word = 0;
        bool IsEnd = false;
        // Children sorted by key for binary search; values index `_nodes`.
        std::vector<std::pair<char16_t, uint32_t>> Children;
    };

    void BuildWordTree(std::u16string_view words);
    void InsertWord(std::u16string_view word);
    // Index of the child of `node` for `key`, or 0 (the root is never anyone's child).
    uint32_t FindChild(uint32_t node, char16_t key) const;
    // Length of the shortest listed word starting at `start` of `s`, or 0.
    size_t MatchAt(std::u16string_view s, size_t start) const;

    std::vector<WordNode> _nodes;  // _nodes[0] is the root ('R', never an end)
    size_t _wordCount = 0;
};

}  // namespace game
