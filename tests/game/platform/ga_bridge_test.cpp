// The device user id: made once from random bytes in its fixed shape, kept, and only ever
// logged masked.
#include "game/platform/GABridge.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace game {
namespace {

TEST(GABridge, MakesTheIdOnceAndLogsItMaskedAtInformationLevel) {
    engine::PrefStore::Default().DeleteKey(GABridge::UserIdKey);
    engine::LogCapture captured;
    const std::string id = GABridge::GetAddtictionUserId();
    EXPECT_TRUE(std::regex_match(id, std::regex("([0-9A-F]{2}-){7}[0-9A-F]{2}"))) << id;
    EXPECT_EQ(GABridge::GetUserId(), id);
    EXPECT_EQ(engine::PrefStore::Default().GetString(GABridge::UserIdKey), id);
    EXPECT_FALSE(captured.Contains(id.substr(0, 8)));
    EXPECT_EQ(captured.Count("生成的秘钥：" + MaskedId(id)), 2);
    for (const auto& line : captured.Lines()) {
        if (line.Text.starts_with("生成的秘钥：")) {
            EXPECT_EQ(line.Level, spdlog::level::info) << line.Text;
        }
    }

    engine::PrefStore::Default().DeleteKey(GABridge::UserIdKey);
    EXPECT_NE(GABridge::GetAddtictionUserId(), id);  // a fresh installation, a fresh id
}

TEST(GABridge, MaskKeepsOnlyTheLastFourCharacters) {
    EXPECT_EQ(MaskedId("AA-BB-CC-DD-EE-FF-00-11"), "*******************0-11");
    EXPECT_EQ(MaskedId("ABCD"), "****");
    EXPECT_EQ(MaskedId(""), "");
}

}  // namespace
}  // namespace game
