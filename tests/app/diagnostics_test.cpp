// The program's one-line JSON diagnostics, run as a player would run them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Run {
    int ExitCode = -1;
    std::string Stdout;
};

Run RunProgram(const std::string& args) {
    Run run;
    const std::string command = std::string(VALDRIX_BINARY) + " " + args + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.Stdout.append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Diagnostics, CheckNamePrintsOneJsonLine) {
    struct Case {
        const char* Arg;
        const char* Cleaned;
        bool Accepted;
        const char* Reason;
    };
    const Case cases[] = {
        {"'Li Ming'", "Li Ming", true, "ok"},
        {"'Big Fucker'", "Big Fucker", false, "sensitive"},
        {"\"$(printf '\\360\\237\\230\\200')\"", "", false, "empty"},
    };
    for (const auto& c : cases) {
        const auto run = RunProgram(std::string("--check-name ") + c.Arg);
        ASSERT_EQ(run.ExitCode, 0) << c.Arg;
        ASSERT_EQ(std::count(run.Stdout.begin(), run.Stdout.end(), '\n'), 1) << run.Stdout;
        const auto j = nlohmann::json::parse(run.Stdout);
        EXPECT_EQ(j.at("cleaned"), c.Cleaned);
        EXPECT_EQ(j.at("accepted"), c.Accepted);
        EXPECT_EQ(j.at("reason"), c.Reason);
        EXPECT_TRUE(j.contains("input"));
    }
}

}  // namespace
