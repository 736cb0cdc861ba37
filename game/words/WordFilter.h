// Sensitive-word trie: builds from a comma-terminated word list (and an optional list of allowed
// words) and answers whether a text contains a listed word, or masks the listed words of a text
// with asterisks.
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
    // Units dropped from both the list and the text before matching, besides every space and
    // every invisible character (see StringHelper::ToLowerAndRemove).
    static constexpr std::u16string_view RemoveChars = u" &";

    // `allowed` lists ordinary words that contain a listed one ("scunthorpe" holds a vulgar
    // word): a match lying wholly inside an occurrence of an allowed word does not count.
    static std::unique_ptr<WordFilter> Create(std::string_view words,
                                              std::string_view allowed = {});

    // Replaces the trie with one built from `words` (UTF-8). Always true.
    bool InitSensitiveWords(std::string_view words);
    // Replaces the allowed words (same list format; not cut to MaxWordLength).
    void InitAllowedWords(std::string_view allowed);

    // True when `content` holds a listed word after normalisation. An empty text, and one that
    // normalises to nothing (only spaces, ampersands or invisible characters), counts as
    // sensitive: a blank name is never acceptable.
    bool HasSensitiveWords(std::string_view content) const;

    // `content` with every matched unit replaced by '*'; unchanged when nothing matched.
    std::string FilterSensitiveWords(std::string_view content) const;

    // Frees the tries; the filter then matches nothing.
    void Destroy();

    size_t WordCount() const { return _words.Words; }
    size_t AllowedWordCount() const { return _allowed.Words; }
    size_t NodeCount() const { return _words.Nodes.size(); }

private:
    struct WordNode {
        char16_t Word = 0;
        bool IsEnd = false;
        // Children sorted by key for binary search; values index the trie's nodes.
        std::vector<std::pair<char16_t, uint32_t>> Children;
    };
    struct Trie {
        std::vector<WordNode> Nodes;  // Nodes[0] is the root ('R', never an end)
        size_t Words = 0;

        // Parses a comma-terminated list; entries longer than `maxLength` are cut and logged.
        void Build(std::u16string_view list, size_t maxLength);
        void Insert(std::u16string_view word);
        // Index of the child of `node` for `key`, or 0 (the root is never anyone's child).
        uint32_t FindChild(uint32_t node, char16_t key) const;
        // Ends (exclusive) of the listed words starting at `start` of `s`, shortest first,
        // passed to `fn` until it answers true; returns that end or 0.
        template <class Fn>
        size_t FirstEnd(std::u16string_view s, size_t start, Fn&& fn) const;
    };

    // For each start a of `s`: the furthest end of an allowed word occurring at or before a
    // (a match [a, b) with b <= cover[a] lies inside one and does not count).
    std::vector<size_t> AllowedCover(std::u16string_view s) const;
    // End of the shortest listed word at `start` that counts, or 0.
    size_t MatchAt(std::u16string_view s, size_t start, const std::vector<size_t>& cover) const;

    Trie _words;
    Trie _allowed;
};

}  // namespace game
