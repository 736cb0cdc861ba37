// Name checks against the shipped "DirtyWords" list, and the missing-list fallback.
#include "game/words/SensitiveWordsDetectSys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace game {
namespace {

TEST(SensitiveWordsDetectSys, ShippedListVetsNames) {
    SensitiveWordsDetectSys::Destroy();
    const auto& sys = SensitiveWordsDetectSys::Instance();
    ASSERT_NE(sys.Filter(), nullptr);
    EXPECT_GE(sys.Filter()->WordCount(), 300u);

    // Ordinary names, including ones that contain a short rude word inside a longer one.
    const char* accepted[] = {
        "\xE5\xBC\xA0\xE4\xBC\x9F",                          // 张伟
        "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E",              // 王小明
        "\xE6\xAC\xA7\xE9\x98\xB3\xE5\xA8\x9C\xE5\xA8\x9C",  // 欧阳娜娜
        "\xE6\x9B\xB9\xE6\x93\x8D",                          // 曹操
        "Alice",
        "Bob Smith",
        "Cassandra",
        "Glass",
        "Hitchcock",
        "Shabina",
        "Fukuda",
        "Scott",
        "Dickens",
        "Therapist",
        "Georgy",
        "Uranus",
        "Swanky",
        "Grapes",
        "Essex",
    };
    for (const char* name : accepted) {
        EXPECT_FALSE(sys.IsContainedSensitiveWords(name)) << name;
    }
    const char* rejected[] = {
        "FUCK",
        "f u c k",
        "\xEF\xBC\xA6\xEF\xBD\x95\xEF\xBC\xA3\xEF\xBD\x8B",  // Ｆｕ Ｃｋ in full width
        "Mother Fucker",
        "SHIT&head",
        "xXniggaXx",
        "\xE5\x82\xBB\xE9\x80\xBC",  // 傻逼
        // Split so the B does not extend the hex escape; the parentheses say it is one name.
        ("\xE4\xBD\xA0\xE6\x98\xAF\xE5\x82\xBB"
         "B"),                                     // 你是傻B
        "\xE6\x93\x8D \xE4\xBD\xA0 \xE5\xA6\x88",  // 操 你 妈
        "\xE4\xBB\x96\xE5\xAA\xBD\xE7\x9A\x84",    // 他媽的 (traditional)
        "cnm123",
    };
    for (const char* name : rejected) {
        EXPECT_TRUE(sys.IsContainedSensitiveWords(name)) << name;
    }
}

TEST(SensitiveWordsDetectSys, MissingListAcceptsEverythingAndSaysSoOnce) {
    const auto savedRoot = engine::Resources::Root();
    const auto empty =
        std::filesystem::temp_directory_path() / ("valdrix_words_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    engine::Resources::SetRoot(empty);
    SensitiveWordsDetectSys::Destroy();
    {
        engine::LogCapture log;
        const auto& sys = SensitiveWordsDetectSys::Instance();
        EXPECT_EQ(sys.Filter(), nullptr);
        EXPECT_FALSE(sys.IsContainedSensitiveWords("FUCK"));
        EXPECT_FALSE(SensitiveWordsDetectSys::Instance().IsContainedSensitiveWords(""));
        int errors = 0;
        for (const auto& line : log.Lines()) {
            errors += line.Level == spdlog::level::err ? 1 : 0;
        }
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(log.Contains("\"DirtyWords\" is missing"));
    }
    engine::Resources::SetRoot(savedRoot);
    SensitiveWordsDetectSys::Destroy();
    std::filesystem::remove_all(empty);
    EXPECT_NE(SensitiveWordsDetectSys::Instance().Filter(), nullptr);
}

}  // namespace
}  // namespace game
