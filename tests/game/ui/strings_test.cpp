// The string table: language from the locale, look-up fallbacks, patterns, the player's choice,
// and every id the game shows has both texts.
#include "game/ui/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace game {
namespace {

// The arguments are tried in the order All, Messages, Lang, and the first that is neither null nor
// empty settles the language, even if a later one names Chinese.
TEST(Language, FirstSetLocaleVariableDecides) {
    struct Case {
        const char* All;
        const char* Messages;
        const char* Lang;
        Language Expected;
    };
    // "C" counts as set, so {"C", "zh_CN", "zh_CN"} is English. Region and encoding don't matter
    // for Chinese, and a language without texts, such as de_DE, gets English.
    const Case cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", Language::Chinese},
        {nullptr, nullptr, "zh_TW", Language::Chinese},
        {nullptr, nullptr, "en_GB.UTF-8", Language::English},
        {"", "zh_CN", "en_US", Language::Chinese},  // empty LC_ALL does not count
        {"C", "zh_CN", "zh_CN", Language::English},
        {nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, "de_DE", Language::English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageFromLocale(c.All, c.Messages, c.Lang), c.Expected)
            << (c.All ? c.All : "-") << " " << (c.Messages ? c.Messages : "-") << " "
            << (c.Lang ? c.Lang : "-");
    }
}

// Covers the look-up order: the current language's text, then the other one if that is empty, then
// the id itself. With Chinese chosen, "OnlyEn" has an empty zh text and so gives "only".
TEST(Strings, MissingTextsFallBackAndAreReportedOnce) {
    Strings strings;
    ASSERT_TRUE(strings.LoadFromText(
        R"({"A": {"zh": "甲", "en": "a"}, "OnlyEn": {"zh": "", "en": "only"}})"));
    strings.SetLanguage(Language::Chinese);
    EXPECT_EQ(strings.Get("A"), "甲");
    EXPECT_EQ(strings.Get("OnlyEn"), "only");
    engine::LogCapture log;
    EXPECT_EQ(strings.Get("Nope"), "Nope");
    EXPECT_EQ(strings.Get("Nope"), "Nope");
    // Two look-ups of the same unknown id, one report: a text drawn on each frame must not flood
    // the log.
    EXPECT_EQ(log.Count("Strings/Strings: no text for 'Nope'"), 1);
    strings.SetLanguage(Language::English);
    EXPECT_EQ(strings.Get("A"), "a");
}

// A pattern with an unclosed brace must not throw into the interface; the raw text is shown and
// the fault is logged.
TEST(Strings, PatternsFillTheirPlacesAndABrokenOneShowsAsWritten) {
    Strings strings;
    ASSERT_TRUE(strings.LoadFromText(
        R"({"P": {"zh": "{0}/{1}已就绪", "en": "{0}/{1} ready"}, "Bad": {"zh": "{0", "en": "{0"}})"));
    strings.SetLanguage(Language::Chinese);
    EXPECT_EQ(strings.Format("P", 1, 16), "1/16已就绪");
    engine::LogCapture log;
    EXPECT_EQ(strings.Format("Bad", 1), "{0");
    EXPECT_TRUE(log.Contains("not a valid pattern"));
}

TEST(Strings, ABrokenEntryIsReportedAndTheRestLoads) {
    Strings strings;
    engine::LogCapture log;
    // False means that something was wrong, not that nothing was loaded: "Ok" stays usable
    // although "Broken" has a number for zh and no en.
    EXPECT_FALSE(strings.LoadFromText(R"({"Ok": {"zh": "好", "en": "ok"}, "Broken": {"zh": 3}})"));
    EXPECT_TRUE(strings.Has("Ok"));
    EXPECT_FALSE(strings.Has("Broken"));
    EXPECT_TRUE(log.Contains("entry 'Broken' needs the texts"));
    EXPECT_FALSE(strings.LoadFromText("not json"));
}

TEST(Strings, ChangingTheLanguageStoresItAndTellsTheTextsOnce) {
    Strings strings;
    strings.LoadFromText("{}");
    // Set before the listener is added, so the switch to Chinese is a real change whatever
    // language the system has.
    strings.SetLanguage(Language::English);
    int changes = 0;
    int token = 0;
    strings.LanguageChangedEvent.Add(&token, [&] { ++changes; });
    strings.SetLanguage(Language::Chinese);
    strings.SetLanguage(Language::Chinese);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(engine::PrefStore::Default().GetString(Strings::LanguageKey), "zh");
    // Following the system is stored as the absence of the key. The count is checked before this
    // call, since it may change the language again.
    strings.FollowSystem();
    EXPECT_FALSE(engine::PrefStore::Default().HasKey(Strings::LanguageKey));
}

// Every id the game's code or scenes name has both texts in the shipped table.
TEST(Strings, EveryIdTheGameShowsHasBothTexts) {
    namespace fs = std::filesystem;
    Strings strings;
    std::ifstream in(fs::path(VALDRIX_SOURCE_DIR) / "assets/Strings/Strings.json");
    std::stringstream text;
    text << in.rdbuf();
    // One malformed entry is enough to make loading return false, so this also checks the form of
    // the whole shipped table.
    ASSERT_TRUE(strings.LoadFromText(text.str()));
    // An id needs at least one dot: Tr("Pause.Title") is picked up, while Get("A") is ignored as
    // some other look-up.
    const std::regex use(R"((?:Tr|Format|Get)\(\s*"([A-Z][A-Za-z0-9]*(?:\.[A-Za-z0-9]+)+)\")");
    // Scene files have no call to look for, so any quoted string of this shape counts as an id and
    // has to be in the table.
    const std::regex sceneId(R"("([A-Z][A-Za-z]+\.[A-Za-z0-9.]+)\")");
    std::vector<std::string> missing;
    auto scan = [&](const fs::path& root, const std::regex& pattern, const char* ext) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ext) {
                continue;
            }
            std::ifstream file(entry.path());
            std::stringstream body;
            body << file.rdbuf();
            const std::string s = body.str();
            // The iterators refer to s, so it has to stay alive and unchanged through the loop.
            for (std::sregex_iterator m(s.begin(), s.end(), pattern), end; m != end; ++m) {
                const std::string id = (*m)[1];
                if (!strings.Has(id)) {
                    missing.push_back(entry.path().filename().string() + ": " + id);
                }
            }
        }
    };
    scan(fs::path(VALDRIX_SOURCE_DIR) / "game", use, ".cpp");
    scan(fs::path(VALDRIX_SOURCE_DIR) / "assets/Scenes", sceneId, ".json");
    // An id missing in several places is listed once for each use, with its file name.
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
}  // namespace game
