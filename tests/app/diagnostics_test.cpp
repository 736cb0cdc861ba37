// The program's one-line JSON diagnostics, run as a player would run them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/NetPeers.h"
#include "support/RunProgram.h"

namespace {

using Run = testsupport::ProgramRun;

// Runs the program with its diagnostic options and checks the exit code and the one JSON line it
// prints. The tests walk tables of cases, count the newlines first and parse afterwards, since the
// JSON parser throws on empty output or on a second document. Name cases need nothing but the
// program, while time cases need local chrony and nginx peers up before their ports can go into
// the arguments.
Run RunProgram(const std::string& args) {
    return testsupport::RunValdrix(args);
}

TEST(Diagnostics, CheckNamePrintsOneJsonLine) {
    struct Case {
        const char* Arg;
        const char* Cleaned;
        bool Accepted;
        const char* Reason;
    };
    // Arg is shell text, quotes included: the third row has the shell's printf build a four-byte
    // UTF-8 character, which cleaning removes. The fourth shows that the reason "empty" can come
    // with cleaned text left over.
    const Case cases[] = {
        {"'Li Ming'", "Li Ming", true, "ok"},
        {"'Big Fucker'", "Big Fucker", false, "sensitive"},
        {"\"$(printf '\\360\\237\\230\\200')\"", "", false, "empty"},
        {"' & &'", " & &", false, "empty"},
        {"'Scunthorpe'", "Scunthorpe", true, "ok"},
    };
    for (const auto& c : cases) {
        const auto run = RunProgram(std::string("--check-name ") + c.Arg);
        // A refused name still exits 0; the verdict is in the JSON, not in the exit code.
        ASSERT_EQ(run.ExitCode, 0) << c.Arg;
        ASSERT_EQ(std::count(run.Stdout.begin(), run.Stdout.end(), '\n'), 1) << run.Stdout;
        const auto j = nlohmann::json::parse(run.Stdout);
        EXPECT_EQ(j.at("cleaned"), c.Cleaned);
        EXPECT_EQ(j.at("accepted"), c.Accepted);
        EXPECT_EQ(j.at("reason"), c.Reason);
        EXPECT_TRUE(j.contains("input"));
    }
}

TEST(Diagnostics, SyncTimeReportsItsSourceAgainstRealPeers) {
    testpeers::ChronyPeer chrony;
    ASSERT_TRUE(chrony.Error().empty()) << chrony.Error();
    testpeers::NginxPeer nginx;
    ASSERT_TRUE(nginx.Error().empty()) << nginx.Error();
    // A port nobody answers on: SNTP fails at once and the HTTPS endpoint has to serve.
    const uint16_t closed = testpeers::FreePort(true);
    const std::string https =
        " --time-url " + nginx.HttpsBase() + "/v1/now --ca-file " + nginx.CaFile();
    struct Case {
        std::string Args;
        int ExitCode;
        bool Ok;
        const char* Source;
    };
    const Case cases[] = {
        {"--ntp 127.0.0.1:" + std::to_string(chrony.Port()), 0, true, "sntp"},
        {"--ntp 127.0.0.1:" + std::to_string(closed) + https, 0, true, "https"},
        {"--ntp 127.0.0.1:" + std::to_string(closed) + " --time-url " + nginx.HttpsBase() +
             "/v1/now",  // the test CA is not trusted without --ca-file
         1, false, "none"},
    };
    for (const auto& c : cases) {
        const auto run = RunProgram("--sync-time " + c.Args);
        // A failed sync exits 1 yet still prints its line, so the checks below cover that row too
        // and expect a time close to this machine's clock.
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args;
        ASSERT_EQ(std::count(run.Stdout.begin(), run.Stdout.end(), '\n'), 1) << run.Stdout;
        const auto j = nlohmann::json::parse(run.Stdout);
        EXPECT_EQ(j.at("ok"), c.Ok) << c.Args;
        EXPECT_EQ(j.at("source"), c.Source) << c.Args;
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        EXPECT_LE(std::abs(j.at("unix").get<int64_t>() - now), 5) << c.Args;
        EXPECT_LT(std::abs(j.at("offset_s").get<double>()), 2.0) << c.Args;
    }
    // Exit code 2 marks unusable arguments, apart from the 1 of a sync that was tried and failed.
    EXPECT_EQ(RunProgram("--sync-time --ntp host:notaport").ExitCode, 2);
    EXPECT_EQ(RunProgram("--ntp 127.0.0.1").ExitCode, 2);  // needs --sync-time
}

}  // namespace
