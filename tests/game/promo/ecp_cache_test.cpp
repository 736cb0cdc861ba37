// Which list the panel shows after its download: a list with games replaces the cache; an HTML
// page, an empty body, an empty list, a failed download or a broken list all fall back to the
// last good cached copy without touching it; no list anywhere answers none.
#include "game/promo/ECPCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/promo/ECPDef.h"
#include "support/NetPeers.h"
#include "support/ScratchDir.h"

namespace game {
namespace {

// Hands made-up download answers to ResolveECPGameList() and checks the list it returns, the bytes
// in the cache file and the log. The cached and the fresh list use different codes, so a result
// shows which source it came from. The promo settings are shared by the whole process, so the
// fixture points them at its own scratch folder before each test and resets them afterwards. A
// test that needs a cached copy writes one first; without it, a failed download has nothing to
// fall back to.
const std::string kGoodCache = R"({"GameList":[{"Code":"cached","Seq":1}]})";
const std::string kFresh = R"({"GameList":[{"Code":"fresh","Seq":2},{"Code":"other","Seq":1}]})";

class ECPCacheTest : public ::testing::Test {
protected:
    ECPCacheTest() {
        ECPSettings settings;
        // The list's address is this root followed by game-list.json, as the logged address in a
        // later test shows, so the final slash belongs here.
        settings.RootUrl = "https://cdn.example.com/ecp/";
        settings.CacheDir = _dir.Path() / "data";
        ECPDef::SetSettings(settings);
    }
    // Runs before the scratch folder is removed, so the shared settings do not outlast the folder
    // they point into.
    ~ECPCacheTest() override { ECPDef::Reset(); }

    // A failed answer carries status 0 and its reason in Error, as when no HTTP reply came at all.
    static engine::net::HttpResponse Answer(bool ok, std::string body, std::string error = {}) {
        engine::net::HttpResponse response;
        response.Ok = ok;
        response.Status = ok ? 200 : 0;
        response.Body = std::move(body);
        response.Error = std::move(error);
        return response;
    }
    // No list and a list without games both give an empty result here, so tests that expect no
    // list check the optional itself.
    static std::vector<std::string> Codes(const std::optional<ECPGameList>& list) {
        std::vector<std::string> codes;
        if (list) {
            for (const auto& game : list->GameList) {
                codes.push_back(game.Code);
            }
        }
        return codes;
    }
    std::string Cache() const { return testpeers::ReadFile(ECPDef::ListCachePath()); }
    // Nothing but the cache file itself: a temporary copy never stays behind.
    size_t FilesInCache() const {
        size_t n = 0;
        std::error_code ec;
        // If the folder cannot be opened, the error code stops the loop at once and the count is
        // 0.
        for (auto it = std::filesystem::directory_iterator(ECPDef::CacheDir(), ec);
             !ec && it != std::filesystem::directory_iterator(); ++it) {
            ++n;
        }
        return n;
    }

    testsupport::ScratchDir _dir{"ecp_cache"};
};

TEST_F(ECPCacheTest, AListWithGamesIsShownAndReplacesTheCache) {
    ASSERT_TRUE(WriteECPCacheFile(ECPDef::ListCachePath(), kGoodCache));
    const auto list = ResolveECPGameList(Answer(true, kFresh), ECPDef::ListUrl());
    EXPECT_EQ(Codes(list), (std::vector<std::string>{"fresh", "other"}));
    // The cache holds the downloaded text byte for byte, not a list written out again after
    // parsing.
    EXPECT_EQ(Cache(), kFresh);
    EXPECT_EQ(FilesInCache(), 1u);
}

TEST_F(ECPCacheTest, AnswersWithoutGamesFallBackToTheCacheAndLeaveItAlone) {
    struct Case {
        const char* What;
        engine::net::HttpResponse Download;
        const char* Logged;
    };
    // These answers fail at different stages: some do not parse, some parse but leave no usable
    // game, and some never arrived. The entry whose code contains a parent folder path is dropped,
    // which makes its list count as empty.
    const std::vector<Case> cases = {
        {"html page", Answer(true, "<html>maintenance</html>"), "ECP UnJsonData Error!"},
        {"empty body", Answer(true, ""), "ECP UnJsonData Error! Null json"},
        {"empty list", Answer(true, R"({"GameList":[]})"), "lists no games"},
        {"only bad entries", Answer(true, R"({"GameList":[{"Code":"../x","Seq":9}]})"),
         "lists no games"},
        {"cut short", Answer(true, R"({"GameList":[{"Code":"a")"), "ECP UnJsonData Error!"},
        {"time-out", Answer(false, "", "Timeout was reached"), "Timeout was reached"},
        {"too large", Answer(false, "", "response larger than 262144 bytes"),
         "ECP Get game-list.json Error!"},
    };
    for (const Case& c : cases) {
        // Written again for each case, so a cache harmed by one case cannot affect the next.
        ASSERT_TRUE(WriteECPCacheFile(ECPDef::ListCachePath(), kGoodCache));
        engine::LogCapture log;
        const auto list = ResolveECPGameList(c.Download, ECPDef::ListUrl());
        EXPECT_EQ(Codes(list), std::vector<std::string>{"cached"}) << c.What;
        EXPECT_EQ(Cache(), kGoodCache) << c.What;
        EXPECT_TRUE(log.Contains(c.Logged)) << c.What;
    }
}

TEST_F(ECPCacheTest, AFailedDownloadIsLoggedWithItsErrorAndAddress) {
    engine::LogCapture log;
    // No cache was written in this test, so the failed download ends with no list.
    const auto list =
        ResolveECPGameList(Answer(false, "", "Could not connect to server"), ECPDef::ListUrl());
    EXPECT_FALSE(list);
    std::vector<std::string> errors;
    for (const auto& line : log.Lines()) {
        // Only error lines are collected, so other messages about the missing cache cannot disturb
        // the exact comparison. The headline, the reason and the address are three separate lines
        // in this order.
        if (line.Level == spdlog::level::err) {
            errors.push_back(line.Text);
        }
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"ECP Get game-list.json Error!",
                                                "Could not connect to server",
                                                "https://cdn.example.com/ecp/game-list.json"}));
}

TEST_F(ECPCacheTest, ABadOrOversizedCacheIsNoList) {
    // The third text is a valid list followed by kECPListMaxBytes spaces. JSON allows trailing
    // spaces, so only its size, the limit plus the length of the list, can make it unusable.
    const std::vector<std::string> caches = {
        "garbage", R"({"GameList":[]})",
        R"({"GameList":[{"Code":"a","Seq":1}]})" + std::string(kECPListMaxBytes, ' ')};
    for (const std::string& cache : caches) {
        ASSERT_TRUE(WriteECPCacheFile(ECPDef::ListCachePath(), cache));
        EXPECT_FALSE(ResolveECPGameList(Answer(false, "", "offline"), ECPDef::ListUrl()))
            << cache.substr(0, 40);
    }
}

TEST_F(ECPCacheTest, ACacheFolderThatCannotBeWrittenLosesNothing) {
    ASSERT_TRUE(WriteECPCacheFile(ECPDef::ListCachePath(), kGoodCache));
    // The cache file's name taken by a folder: the write fails, is logged, the list still shows.
    std::filesystem::remove(ECPDef::ListCachePath());
    // The file had to be removed first, as a folder cannot be created over it. Taking the name
    // this way also blocks the write for a root user, whom file permissions would not stop.
    std::filesystem::create_directories(ECPDef::ListCachePath());
    engine::LogCapture log;
    EXPECT_EQ(Codes(ResolveECPGameList(Answer(true, kFresh), ECPDef::ListUrl())),
              (std::vector<std::string>{"fresh", "other"}));
    EXPECT_TRUE(log.Contains("ECP cache: cannot write"));
}

}  // namespace
}  // namespace game
