// The nickname list: split at CR and LF, empty lines dropped, spaces kept.
#include "game/config/NickNameList.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/game/config/CfgTestAssets.h"

namespace game {
namespace {

TEST(NickNameList, SplitsMixedLineEndsAndDropsEmptyLines) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitNickNames(""), V{});
    EXPECT_EQ(SplitNickNames("\r\n\n\r"), V{});
    // CR and LF each end a line, so a CR LF pair leaves an empty line between them; dropping it
    // keeps "a" and "b" neighbours.
    EXPECT_EQ(SplitNickNames("a\r\nb\n\nc\rd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitNickNames("\n 老王 \r\n\r\nMr Mole\n"), (V{" 老王 ", "Mr Mole"}));
}

TEST(NickNameList, LoadsFromResourcesAndReportsAMissingList) {
    cfgtest::TempAssets assets(false);
    assets.Write("Cfgs/NickNames.txt", "小明\r\nDigby\n");
    auto names = LoadNickNames();
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (std::vector<std::string>{"小明", "Digby"}));

    // The same folder has just loaded with success, so an empty answer now also shows that the
    // list is read anew and not kept from the first call.
    assets.Remove("Cfgs/NickNames.txt");
    engine::LogCapture log;
    EXPECT_FALSE(LoadNickNames().has_value());
    EXPECT_TRUE(log.Contains("Cfgs/NickNames (under " + assets.Root().string() +
                             "): required nickname list is missing"));
}

}  // namespace
}  // namespace game
