// The game list reader: sorting and the newest issue, and hostile lists (codes that would name
// files outside the cache, links that are not web pages, wrong types, broken or oversized text)
// refused entry by entry or as a whole. Also the settings and the names derived from them.
#include "game/promo/ECPGameList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/promo/ECPDef.h"

namespace game {
namespace {

// Feeds text straight to the list and settings readers, with no server or panel, and checks what
// they keep. Refusal has three depths: a text that is no list gives no result and a reason in
// `why`, a bad entry is skipped with a log line, and a bad link is emptied while its game stays.
// The last tests cover how the settings, a game's code and issue, and the channel turn into
// addresses and file names. Codes flattens a list to "code:issue" strings, so one comparison
// checks both content and order.
std::vector<std::string> Codes(const ECPGameList& list) {
    std::vector<std::string> codes;
    for (const auto& game : list.GameList) {
        codes.push_back(game.Code + ":" + std::to_string(game.Seq));
    }
    return codes;
}

TEST(ECPGameList, SortsNewestFirstAndTheNewestIssueIsTheHighestSeq) {
    std::string why;
    const auto list = ParseECPGameList(
        R"({"GameList":[{"Code":"a","Seq":2},{"Code":"b","Seq":7},{"Code":"c","Seq":5},
                        {"Code":"d","Seq":7},{"Code":"e"}]})",
        &why);
    ASSERT_TRUE(list) << why;
    // Both entries with issue 7 keep the order of the text, and the one without an issue counts as
    // 0 and goes last.
    EXPECT_EQ(Codes(*list), (std::vector<std::string>{"b:7", "d:7", "c:5", "a:2", "e:0"}));
    // Five entries, but issue 7 is the newest: the count would name issue 5.
    EXPECT_EQ(list->GetMaxSeq(), 7);
    EXPECT_EQ(ECPGameList{}.GetMaxSeq(), 0);
    ECPGameList negative;
    // With issues -3 and -1 the answer must be -1: a search that starts from 0 would wrongly give
    // 0, which is right only for an empty list.
    negative.GameList.resize(2);
    negative.GameList[0].Seq = -3;
    negative.GameList[1].Seq = -1;
    EXPECT_EQ(negative.GetMaxSeq(), -1);
}

TEST(ECPGameList, CodesThatAreNotPlainTokensAreSkippedWithALogLine) {
    struct Case {
        std::string Code;
        bool Kept;
    };
    // Letters, digits, underscore and hyphen pass, up to 64 characters; 65 is one too many. The
    // code becomes part of file names and addresses, so separators and dots are refused.
    const std::vector<Case> cases = {
        {"Valdrix_2-b", true},
        {std::string(64, 'a'), true},
        {"", false},
        {std::string(65, 'a'), false},
        {"../../.bashrc", false},
        {"a/b", false},
        {"a b", false},
        {"a.b", false},
        {"游戏", false},
        {"a\\nb", false},  // a JSON escape: a real newline in the code
        {"a\\u0000b", false},
    };
    for (const Case& c : cases) {
        // Made anew for each case, or the skip line of an earlier code would satisfy the check for
        // a later one.
        engine::LogCapture log;
        std::string why;
        const auto list = ParseECPGameList(
            R"({"GameList":[{"Code":"ok","Seq":1},{"Code":")" + c.Code + R"(","Seq":2}]})", &why);
        ASSERT_TRUE(list) << c.Code << ": " << why;
        EXPECT_EQ(list->GameList.size(), c.Kept ? 2u : 1u) << c.Code;
        // Compares both ways: a refused code must leave the line, and a kept one must not. The
        // entry under test is the second, and entries are numbered from 1.
        EXPECT_EQ(log.Contains("ECP game #2 skipped: Code"), !c.Kept) << c.Code;
    }
}

TEST(ECPGameList, BadEntriesAreSkippedAndTheRestKept) {
    engine::LogCapture log;
    std::string why;
    // Nine entries, of which only the last is good. The text "3" is not converted, 1.5 is not
    // rounded, and 1e30 does not fit an int. The unknown member Extra does no harm.
    const auto list = ParseECPGameList(
        R"({"GameList":[7,"x",null,[],{"Code":"seqtext","Seq":"3"},{"Code":"seqfloat","Seq":1.5},
            {"Code":"huge","Seq":1e30},{"Code":"name","Name":{}},{"Code":"fine","Seq":4,
            "Name":"好游戏","Version":120,"Extra":true}]})",
        &why);
    ASSERT_TRUE(list) << why;
    ASSERT_EQ(Codes(*list), std::vector<std::string>{"fine:4"});
    EXPECT_EQ(list->GameList[0].Name, "好游戏");
    EXPECT_EQ(list->GameList[0].Version, 120);
    EXPECT_TRUE(log.Contains("ECP game #1 skipped: not a record"));
    // The number is the place in the text, skipped entries included, so a log line leads to the
    // right record.
    EXPECT_TRUE(log.Contains("ECP game #5 skipped: member \"Seq\""));
    EXPECT_TRUE(log.Contains("ECP game #7 skipped"));
}

TEST(ECPGameList, LinksThatAreNotWebPagesAreDropped) {
    engine::LogCapture log;
    std::string why;
    const auto list = ParseECPGameList(R"json({"GameList":[{"Code":"g","Seq":1,
        "TapTapUrl":"javascript:alert(1)","IosStoreUrl":"https://apps.example.com/g",
        "KuaiBaoUrl":"file:///etc/passwd","MoMoYuUrl":"http://momo.example.com/g",
        "KuKuPaoUrl":"JavaScript://%0aalert(1)","C4399Url":"https://a.example.com/x y",
        "YouHaoDuoUrl":"intent://x#Intent;end","C233Url":"//c233.example.com/g"}]})json",
                                       &why);
    ASSERT_TRUE(list) << why;
    // The game itself is kept; a refused link reads as empty, the same as one that was not given.
    const ECPGameItemInfo& g = list->GameList.at(0);
    EXPECT_EQ(g.TapTapUrl, "");
    EXPECT_EQ(g.IosStoreUrl, "https://apps.example.com/g");
    EXPECT_EQ(g.KuaiBaoUrl, "");
    EXPECT_EQ(g.MoMoYuUrl, "http://momo.example.com/g");
    EXPECT_EQ(g.KuKuPaoUrl, "");
    // Starts with https but holds a space, so a proper scheme alone is not enough.
    EXPECT_EQ(g.C4399Url, "");
    EXPECT_EQ(g.YouHaoDuoUrl, "");
    // An address with no scheme of its own is refused too.
    EXPECT_EQ(g.C233Url, "");
    EXPECT_TRUE(log.Contains("ECP game g: TapTapUrl is not an http(s) link; not used"));
}

TEST(ECPGameList, TextsThatAreNoListAreRefusedWhole) {
    // The last text is a valid empty list followed by spaces, 15 bytes over the limit in total, so
    // size alone is what refuses it.
    const std::vector<std::string> texts = {
        "",
        "<html><body>503 busy</body></html>",
        R"({"GameList":[{"Code":"a","Seq":1})",  // cut short
        R"([{"Code":"a","Seq":1}])",
        R"({"GameList":{"Code":"a"}})",
        R"({"GameList":"a"})",
        "\xef\xbb\xbf{\"GameList\":[\"\xff\"]}",  // invalid UTF-8 in a string
        R"({"GameList":[]})" + std::string(kECPListMaxBytes, ' '),
    };
    for (const std::string& text : texts) {
        // Fresh for each text, so a reason left from the previous one cannot pass the check.
        std::string why;
        EXPECT_FALSE(ParseECPGameList(text, &why)) << text.substr(0, 60);
        EXPECT_FALSE(why.empty()) << text.substr(0, 60);
    }
    std::string why;
    // A null list is accepted as an empty one, while a text or a record in the same place is
    // refused above.
    const auto empty = ParseECPGameList(R"({"GameList":null})", &why);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->GameList.empty());
}

class ECPDefTest : public ::testing::Test {
protected:
    // The settings are shared by the whole process, so they are put back after each test, even one
    // that failed.
    ~ECPDefTest() override { ECPDef::Reset(); }
};

TEST_F(ECPDefTest, SettingsComeFromTheBuildRecordAndNonWebLinksAreRefused) {
    engine::LogCapture log;
    const ECPSettings s = ReadECPSettings(R"({"ECPRootUrl":"https://cdn.example.com/ecp",
        "ECPHomePageUrl":"https://maker.example.com","ECPIosDeveloperUrl":"javascript:x",
        "ECPChannelPageUrls":{"TapTap":"https://tap.example.com/maker","C233":7,"Other":"x"},
        "ECPCaFile":"/tmp/ca.pem"})");
    // The root gets a closing slash because file names are appended to it directly; the home page
    // is a complete address and stays as given.
    EXPECT_EQ(s.RootUrl, "https://cdn.example.com/ecp/");
    EXPECT_EQ(s.HomePageUrl, "https://maker.example.com");
    EXPECT_EQ(s.IosDeveloperUrl, "");
    EXPECT_EQ(s.CaFile, "/tmp/ca.pem");
    // Of three entries only TapTap remains: the number under C233 and the entry Other are dropped
    // without losing the rest.
    ASSERT_EQ(s.ChannelPageUrls.size(), 1u);
    EXPECT_EQ(s.ChannelPageUrls.at(ChannelType::TapTap), "https://tap.example.com/maker");
    EXPECT_TRUE(log.Contains("\"ECPIosDeveloperUrl\" is not an http(s) address"));
    EXPECT_TRUE(log.Contains("\"C233\" is not a string"));
    // Unreadable text gives empty settings, which is the case of a build with no storage address.
    EXPECT_TRUE(ReadECPSettings("not json").RootUrl.empty());
}

TEST_F(ECPDefTest, NamesAndLinksFollowTheCodeTheIssueAndTheChannel) {
    ECPSettings settings;
    // Given without the closing slash, so the addresses below also show that SetSettings adds it.
    settings.RootUrl = "https://cdn.example.com/ecp";
    settings.HomePageUrl = "https://maker.example.com/";
    settings.IosDeveloperUrl = "https://apps.example.com/dev/maker";
    settings.ChannelPageUrls[ChannelType::C4399] = "https://4399.example.com/maker";
    settings.CacheDir = "/tmp/ecp-cache";
    ECPDef::SetSettings(settings);

    ECPGameItemInfo info;
    info.Code = "hole-2";
    info.Seq = 12;
    info.TapTapUrl = "https://tap.example.com/hole";
    info.IosStoreUrl = "https://apps.example.com/hole";
    EXPECT_EQ(ECPDef::ListUrl(), "https://cdn.example.com/ecp/game-list.json");
    EXPECT_EQ(ECPDef::IconUrl(info), "https://cdn.example.com/ecp/hole-2-icon.png");
    EXPECT_EQ(ECPDef::BannerUrl(info), "https://cdn.example.com/ecp/hole-2-banner.png");
    EXPECT_EQ(ECPDef::ListCachePath(), "/tmp/ecp-cache/ecp_game_list.json");
    // The issue is in the cache name but not in the address, so a code that returns with a new
    // issue does not pick up the old picture.
    EXPECT_EQ(ECPDef::IconCachePath(info), "/tmp/ecp-cache/hole-2-icon12.png");
    EXPECT_EQ(ECPDef::BannerCachePath(info), "/tmp/ecp-cache/hole-2-banner12.png");

    struct Case {
        ChannelType Channel;
        bool OnIos;
        std::string Game;
        std::string Tip;
    };
    // On iOS the store links win whatever the channel. Elsewhere the channel's own link is used,
    // and the home page stands in when there is none: C4399 has a page for the tip but no link for
    // this game, so its two answers differ.
    const std::vector<Case> cases = {
        {ChannelType::TapTap, false, info.TapTapUrl, settings.HomePageUrl},
        {ChannelType::TapTap, true, info.IosStoreUrl, settings.IosDeveloperUrl},
        {ChannelType::C4399, false, settings.HomePageUrl, "https://4399.example.com/maker"},
        {ChannelType::DYMiniGame, false, settings.HomePageUrl, settings.HomePageUrl},
        {ChannelType::None, false, settings.HomePageUrl, settings.HomePageUrl},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ECPDef::GameUrl(info, c.Channel, c.OnIos), c.Game) << int(c.Channel);
        EXPECT_EQ(ECPDef::NextTipUrl(c.Channel, c.OnIos), c.Tip) << int(c.Channel);
    }
}

}  // namespace
}  // namespace game
