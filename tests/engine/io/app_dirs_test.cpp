// Data and cache folder look-up: the XDG rules and the --data-dir override.
#include "engine/io/AppDirs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
    // A null value clears the variable. The name is kept as a pointer, not copied, so it must
    // outlive this object; the literals used here do.
    EnvVar(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied, because the setenv below may invalidate what getenv returned.
            _old = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // A variable that was not set before is removed again, not left empty.
    ~EnvVar() { _old ? ::setenv(_name, _old->c_str(), 1) : ::unsetenv(_name); }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(AppDirs, FollowsXdgRulesUnlessOverridden) {
    const auto saved = engine::AppDirs::DataDir();
    // An empty path clears the override, so the cases below depend on the environment alone.
    engine::AppDirs::SetDataDir({});
    struct Case {
        const char* Xdg;
        const char* Expected;
    };
    const Case cases[] = {
        {"/srv/data", "/srv/data/valdrix"},
        {nullptr, "/home/tester/.local/share/valdrix"},
        {"", "/home/tester/.local/share/valdrix"},
        {"relative/dir", "/home/tester/.local/share/valdrix"},  // XDG: relative values are ignored
    };
    // Stays in force to the end of the test, so the cache check below uses this home too.
    EnvVar home("HOME", "/home/tester");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xdg ? c.Xdg : "(unset)");
        EnvVar xdg("XDG_DATA_HOME", c.Xdg);
        EXPECT_EQ(engine::AppDirs::DataDir().string(), c.Expected);
    }
    {
        EnvVar cache("XDG_CACHE_HOME", nullptr);
        EXPECT_EQ(engine::AppDirs::CacheDir().string(), "/home/tester/.cache/valdrix");
    }
    engine::AppDirs::SetDataDir("/chosen");
    // The override is taken as it stands, with no "valdrix" added.
    EXPECT_EQ(engine::AppDirs::DataDir().string(), "/chosen");
    engine::AppDirs::SetDataDir(saved);
}

}  // namespace
