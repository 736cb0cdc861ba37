// The desktop requests: only http and https links reach the browser; a quit request is
// answered once.
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(Application, OpensOnlyWebLinks) {
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const char* good : {"https://example.org/game?id=1", "http://example.org/"}) {
        EXPECT_TRUE(Application::OpenURL(good)) << good;
    }
    // Covers other schemes, an empty string, a web scheme with nothing after it, and a space or
    // line break inside an otherwise good link.
    for (const char* bad :
         {"javascript:alert(1)", "file:///etc/passwd", "", "https://", "intent://x",
          "https://example.org/a b", "https://example.org/\n", "--help", "HTTPS://"}) {
        EXPECT_FALSE(Application::OpenURL(bad)) << bad;
    }
    // The opener outlives this test while its lambda refers to the local list, so it is taken out
    // before the list goes.
    Application::SetUrlOpener({});
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.org/game?id=1", "http://example.org/"}));
}

TEST(Application, AQuitRequestIsTakenOnce) {
    EXPECT_FALSE(Application::TakeQuitRequest());
    Application::Quit();
    // Looking does not use the request up: the take on the next line still gets it.
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_TRUE(Application::TakeQuitRequest());
    EXPECT_FALSE(Application::TakeQuitRequest());
}

}  // namespace
}  // namespace engine
