// Time server settings from the build settings record.
#include "game/nettime/NetTimeSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "support/NetPeers.h"

namespace game {
namespace {

TEST(NetTimeSettings, NtpServerTextIsHostWithOptionalPort) {
    struct Case {
        const char* Text;
        bool Ok;
        const char* Host;
        uint16_t Port;
    };
    // An unbracketed text with several colons is all host, so "::1" keeps port 123; an IPv6
    // address needs brackets to carry a port, as "[::1]:456" does. 65536 is one past what the
    // 16-bit port can hold.
    const Case cases[] = {
        {"pool.ntp.org", true, "pool.ntp.org", 123},
        {"127.0.0.1:12323", true, "127.0.0.1", 12323},
        {"[::1]:456", true, "::1", 456},
        {"[::1]", true, "::1", 123},
        {"::1", true, "::1", 123},
        {"", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:12x", false, "", 0},
        {"[::1", false, "", 0},
        {":123", false, "", 0},
    };
    for (const auto& c : cases) {
        // Fresh settings for each case, so a host parsed earlier cannot show up in a later one.
        NetTimeSettings s;
        EXPECT_EQ(ParseNtpServer(c.Text, s), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(s.NtpHost, c.Host) << c.Text;
            EXPECT_EQ(s.NtpPort, c.Port) << c.Text;
        } else {
            // A refused text must leave the default host in place, not a half-parsed one.
            EXPECT_EQ(s.NtpHost, NetTimeSettings{}.NtpHost) << c.Text;
        }
    }
}

TEST(NetTimeSettings, BuildConfigKeysOverrideDefaultsAndBadOnesAreLogged) {
    testpeers::TempDir root("valdrix_nettime_cfg");
    const auto saved = engine::Resources::Root();
    engine::Resources::SetRoot(root.Path());
    // The temporary stream closes at the end of this statement, so the record is on disk before it
    // is loaded.
    std::ofstream(root.Path() / "BuildConfig.json")
        << R"({"NtpServer":"time.example.org:1234","HttpTimeUrl":"https://t.example.org/v1/now",)"
        << R"("TimeCaFile":"/etc/valdrix/ca.pem"})";
    auto s = LoadNetTimeSettings();
    EXPECT_EQ(s.NtpHost, "time.example.org");
    EXPECT_EQ(s.NtpPort, 1234);
    EXPECT_EQ(s.HttpTimeUrl, "https://t.example.org/v1/now");
    EXPECT_EQ(s.CaFile, "/etc/valdrix/ca.pem");

    // Opening the file again truncates it, so none of the first record's keys remain. 99999 is
    // above the port range and 7 is not a string.
    std::ofstream(root.Path() / "BuildConfig.json") << R"({"NtpServer":"x:99999","HttpTimeUrl":7})";
    engine::LogCapture log;
    s = LoadNetTimeSettings();
    EXPECT_EQ(s.NtpHost, NetTimeSettings{}.NtpHost);
    EXPECT_EQ(s.NtpPort, 123);
    EXPECT_TRUE(s.HttpTimeUrl.empty());
    EXPECT_TRUE(log.Contains("\"NtpServer\" 'x:99999'"));
    EXPECT_TRUE(log.Contains("\"HttpTimeUrl\" is not a string"));
    // Put back before the last load, which would otherwise read the bad record again.
    engine::Resources::SetRoot(saved);

    // The shipped settings name a real public server and no fallback endpoint.
    s = LoadNetTimeSettings();
    EXPECT_EQ(s.NtpHost, "pool.ntp.org");
    EXPECT_EQ(s.NtpPort, 123);
}

}  // namespace
}  // namespace game
