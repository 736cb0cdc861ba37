// The desktop ad's placeholder under real pointer input: no close button before the reward,
// the skip button closes unpaid, the close button closes paid; and the view drawn
// on the GL renderer (set VALDRIX_UI_SHOTS to a folder to keep the pictures).
#include "game/ads/DesktopAdView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/ttf/TtfFontSystem.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/DesktopAdNetwork.h"
#include "game/ui/Strings.h"
#include "support/GlContext.h"
#include "tests/support/WaitFor.h"

namespace game {
namespace {

// Drives a real rewarded showing through the UI fixture: SetUp puts the advertisement on screen,
// Frame advances it, and the tests press its elements at their measured centres. The listener
// stores the network's events in a list that the worker thread also writes, so each access takes
// the mutex. A test either leaves early through the skip button or first polls with
// RunUntilClosable, which waits for the reward event and for the view to accept closing. The
// drawing test renders the same showing at two moments and judges the pixels read back.
class DesktopAdViewTest : public engine::ui::uitest::UiFixture {
protected:
    void SetUp() override {
        _network = std::make_shared<DesktopAdNetwork>(DesktopAdSettings{.CountdownSeconds = 1.0f});
        // The lambda captures the fixture itself, so it may run only while the mutex and the event
        // list exist.
        _network->SetRewardedVideoListener([this](RewardedVideoEvent event, const std::string&) {
            std::lock_guard lock(_mutex);  // the reward comes from the network's worker
            _events.push_back(event);
        });
        _network->Init("a0000000000000", "k", nullptr);
        _network->LoadRewardedVideo("rv", {});
        _network->ShowRewardedVideo("rv");
        // One frame runs after the show call so that the view's elements have rectangles before a
        // test asks for them.
        Frame();
    }
    // _network is declared before the mutex and the list, so by member order alone it would be
    // destroyed after them; releasing it here happens while both still exist for the listener.
    void TearDown() override { _network.reset(); }

    // Turns a rectangle into its midpoint: X 100 with W 40 gives 120. A missing element records a
    // failure and yields the origin, so the test goes on but its click lands at (0, 0).
    glm::vec2 Centre(const char* name) {
        const auto r = engine::ui::ElementRectPx(name);
        EXPECT_TRUE(r.has_value()) << name;
        return r ? glm::vec2(r->X + r->W * 0.5f, r->Y + r->H * 0.5f) : glm::vec2(0.0f);
    }
    bool Open() const { return _network->IsShowing(); }
    // Returns a copy made under the lock, so callers can walk the events while the worker adds
    // more.
    std::vector<RewardedVideoEvent> Events() {
        std::lock_guard lock(_mutex);
        return _events;
    }
    bool Has(RewardedVideoEvent event) {
        const auto events = Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // Both conditions are polled because the reward arrives from the worker while the view's state
    // is read on this thread, and one may be seen before the other. Each poll runs a frame, since
    // the view does not advance without it.
    bool RunUntilClosable() {
        return testing_support::WaitFor([&] {
            Frame();
            return Has(RewardedVideoEvent::Reward) && Closable();
        });
    }
    // A canvas that is already gone answers false instead of being dereferenced.
    bool Closable() {
        engine::GameObject* canvas = engine::Find(DesktopAdNetwork::kCanvasName);
        return canvas != nullptr && canvas->GetComponent<DesktopAdView>()->CanClose();
    }

    std::shared_ptr<DesktopAdNetwork> _network;
    std::mutex _mutex;
    std::vector<RewardedVideoEvent> _events;
};

TEST_F(DesktopAdViewTest, NoCloseBeforeTheRewardAndSkipClosesUnpaid) {
    EXPECT_EQ(engine::ui::ElementRectPx(DesktopAdView::kCloseButtonName), std::nullopt);
    Click(Centre("DesktopAdCloseWait"));  // where the close button will be
    EXPECT_TRUE(Open());
    // This click has to leave the advertisement open, as the skip button is pressed next.
    Click(Centre(DesktopAdView::kVideoName));
    EXPECT_TRUE(Has(RewardedVideoEvent::Clicked)) << "the advertisement's own click";
    Click(Centre(DesktopAdView::kSkipButtonName));
    EXPECT_FALSE(Open());
    EXPECT_TRUE(Has(RewardedVideoEvent::Closed));
    EXPECT_FALSE(Has(RewardedVideoEvent::Reward));
}

TEST_F(DesktopAdViewTest, WokenCloseClosesAfterTheReward) {
    ASSERT_TRUE(RunUntilClosable());
    Frame();
    EXPECT_EQ(engine::ui::ElementRectPx(DesktopAdView::kSkipButtonName), std::nullopt)
        << "nothing left to skip";
    Click(Centre(DesktopAdView::kCloseButtonName));
    EXPECT_FALSE(Open());
    const auto events = Events();
    // The size is unsigned, so with fewer than two events the index size - 2 would wrap round; the
    // assertion stops the test first.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], RewardedVideoEvent::Reward);
    EXPECT_EQ(events.back(), RewardedVideoEvent::Closed);
}

TEST_F(DesktopAdViewTest, DrawsAFullScreenPlaceholderOnTheGlRenderer) {
    testsupport::GlContext context{1280, 720};
    // A machine that cannot provide a GL context skips the test rather than failing it.
    if (!context.Ok()) {
        GTEST_SKIP() << context.Why();
    }
    std::string error;
    auto renderer = engine::render::gl::GlRenderer::Create(error);
    ASSERT_NE(renderer, nullptr) << error;
    engine::render::SetCurrentRenderer(renderer.get());
    auto fonts = std::make_unique<engine::render::ttf::TtfFontSystem>(*renderer);
    engine::render::SetCurrentFonts(fonts.get());
    const auto shoot = [&](const std::string& name) {
        engine::render::FrameData frame;
        engine::render::RenderPass& pass = frame.Passes.emplace_back();
        pass.Width = 1280;
        pass.Height = 720;
        pass.DrawScene = false;
        pass.ClearColor = {1.0f, 1.0f, 1.0f, 1.0f};  // anything the ad leaves uncovered shows
        engine::ui::CollectUi(pass.Ui, viewport);
        renderer->Render(frame);
        engine::render::Image image;
        EXPECT_TRUE(renderer->ReadPixels(image.Rgba, image.Width, image.Height));
        if (const char* dir = std::getenv("VALDRIX_UI_SHOTS")) {
            std::filesystem::create_directories(dir);
            engine::render::SavePng(std::filesystem::path(dir) / (name + ".png"), image);
        }
        std::set<std::uint32_t> colours;
        int white = 0;
        // Four bytes make one pixel and alpha is ignored: 255, 255, 255 packs to 0xFFFFFF and
        // counts as white.
        for (std::size_t i = 0; i + 3 < image.Rgba.size(); i += 4) {
            const std::uint32_t rgb = static_cast<std::uint32_t>(image.Rgba[i]) << 16 |
                                      static_cast<std::uint32_t>(image.Rgba[i + 1]) << 8 |
                                      image.Rgba[i + 2];
            colours.insert(rgb);
            white += rgb == 0xFFFFFFu ? 1 : 0;
        }
        EXPECT_GT(colours.size(), 40u) << name << ": not blank";
        // A 1280x720 image has 921600 pixels, so fewer than 9216 may be white, which is under one
        // percent.
        EXPECT_LT(white, static_cast<int>(image.Rgba.size() / 4 / 100)) << "covers the screen";
    };
    Frame();
    shoot("desktop-ad-countdown");
    ASSERT_TRUE(RunUntilClosable());
    Frame();
    shoot("desktop-ad-reward-earned");
    // Both globals were given raw pointers to locals of this test, so they are cleared before the
    // font system and the renderer are destroyed on return.
    engine::render::SetCurrentFonts(nullptr);
    engine::render::SetCurrentRenderer(nullptr);
}

}  // namespace
}  // namespace game
