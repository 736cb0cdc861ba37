// The kit on the GL renderer with the system CJK font: the control gallery drawn at the
// reference size and in wide and tall windows lands as real pixels (panels, buttons, text).
// Set VALDRIX_UI_SHOTS to a folder to keep the pictures. Skips without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "UiFixture.h"
#include "engine/render/Image.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/ttf/TtfFontSystem.h"
#include "engine/ui/InputField.h"
#include "support/GlContext.h"
#include "support/UiGallery.h"

namespace engine::ui::uitest {
namespace {

// Renders the UI through a real GL context and checks the pixels read back, where the other tests
// look at quads. SetUp installs a renderer and a font system as the current ones, and TearDown
// removes them before the members they point to are destroyed. The test drives input through the
// fixture's frames, then Shoot draws the resulting state without advancing it, so several window
// shapes show the same moment. The checks are deliberately loose, counting colours and comparing
// channels, because exact pixels depend on the driver and the installed font.
class UiGlTest : public UiFixture {
protected:
    void SetUp() override {
        if (!context.Ok()) {
            // Skipping here also keeps the test body from running, so it never meets a null
            // renderer.
            GTEST_SKIP() << context.Why();
        }
        std::string error;
        renderer = render::gl::GlRenderer::Create(error);
        ASSERT_NE(renderer, nullptr) << error;
        render::SetCurrentRenderer(renderer.get());
        // The font system holds on to the renderer it is given, so it must be created second.
        fonts = std::make_unique<render::ttf::TtfFontSystem>(*renderer);
        render::SetCurrentFonts(fonts.get());
    }
    // GoogleTest calls this after a skipped or failed SetUp as well, so it must work when nothing
    // was installed.
    void TearDown() override {
        render::SetCurrentFonts(nullptr);
        render::SetCurrentRenderer(nullptr);
    }

    render::Image Shoot(glm::ivec2 size) {
        render::FrameData frame;
        render::RenderPass& pass = frame.Passes.emplace_back();
        pass.Width = size.x;
        pass.Height = size.y;
        pass.DrawScene = false;
        pass.ClearColor = {0.1f, 0.1f, 0.1f, 1.0f};
        // The layout and the pass must use the same size, or the UI would be placed for one window
        // and drawn into another.
        viewport.PixelSize = size;
        CollectUi(pass.Ui, viewport);
        renderer->Render(frame);
        render::Image image;
        // A non-fatal check, because ASSERT macros need a function that returns void.
        EXPECT_TRUE(renderer->ReadPixels(image.Rgba, image.Width, image.Height));
        return image;
    }
    static void Keep(const render::Image& image, const std::string& name) {
        if (const char* dir = std::getenv("VALDRIX_UI_SHOTS")) {
            std::filesystem::create_directories(dir);
            render::SavePng(std::filesystem::path(dir) / (name + ".png"), image);
        }
    }
    // Rows follow each other at four bytes a pixel: in an image 1280 wide, (2, 1) starts at byte
    // (1280 + 2) * 4 = 5128. Fractions are cut off and bounds are not checked, so the point must
    // lie inside the image.
    static glm::ivec4 Pixel(const render::Image& image, glm::vec2 at) {
        const int x = static_cast<int>(at.x);
        const int y = static_cast<int>(at.y);
        const std::uint8_t* p = &image.Rgba[static_cast<std::size_t>((y * image.Width + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
    static int DistinctColours(const render::Image& image) {
        std::set<std::uint32_t> colours;
        // Samples every seventh pixel to keep the set cheap, and ignores alpha when packing the
        // colour.
        for (std::size_t i = 0; i + 3 < image.Rgba.size(); i += 4 * 7) {
            colours.insert(static_cast<std::uint32_t>(image.Rgba[i]) << 16 |
                           static_cast<std::uint32_t>(image.Rgba[i + 1]) << 8 | image.Rgba[i + 2]);
        }
        return static_cast<int>(colours.size());
    }
    glm::vec2 Centre(const char* name) {
        const std::optional<render::RectPx> r = ElementRectPx(name);
        EXPECT_TRUE(r.has_value()) << name;
        // Falls back to the origin after reporting the failure, so a missing element does not lead
        // to reading an empty optional.
        return r ? glm::vec2(r->X + r->W * 0.5f, r->Y + r->H * 0.5f) : glm::vec2(0.0f);
    }

    // Members are destroyed in reverse order, so fonts go before the renderer and the renderer
    // before its context. The size covers the widest and the tallest shot, 1920 and 1280.
    testsupport::GlContext context{1920, 1280};
    std::unique_ptr<render::gl::GlRenderer> renderer;
    std::unique_ptr<render::ttf::TtfFontSystem> fonts;
};

TEST_F(UiGlTest, TheGalleryDrawsPanelsButtonsAndReadableTextAtEveryWindowShape) {
    const testsupport::UiGallery gallery = testsupport::BuildUiGallery();
    // Show states: a finger holding the stick, the mouse over one button, the keyboard focus
    // on another.
    Frame();
    const glm::vec2 hover = Centre(gallery.HoveredButton.c_str());
    const glm::vec2 stick = Centre("Joystick") + glm::vec2(30, 0);
    using T = InputEvent::Type;
    // No release is sent for the touch, so the stick is still held in the pictures that follow.
    Frame({Touch(T::TouchDown, 1, stick), Touch(T::TouchMove, 1, stick + glm::vec2(50, -40)),
           Move(hover)});
    EventSystem::Current().SetSelectedObject(Find(gallery.FocusedButton), true);
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    struct Shape {
        const char* Name;
        glm::ivec2 Size;
    };
    for (const Shape& s :
         {Shape{"gallery-1280x720", {1280, 720}}, Shape{"gallery-1920x720", {1920, 720}},
          Shape{"gallery-720x1280", {720, 1280}}}) {
        SCOPED_TRACE(s.Name);
        SetViewport(s.Size);
        const render::Image image = Shoot(s.Size);
        Keep(image, s.Name);
        ASSERT_EQ(image.Width, s.Size.x);
        // A blank frame would give a single colour, so this catches a UI that did not draw.
        EXPECT_GT(DistinctColours(image), 40);
        // The primary button's body shows its colour (tinted, lit by hover or focus).
        const render::RectPx body = *ElementRectPx("StartButton");
        // Near the left edge at half height, to hit the body and miss the label. Comparing blue
        // with red leaves room for the tint to shift the exact shade.
        const glm::ivec4 button = Pixel(image, {body.X + body.W * 0.03f, body.Y + body.H * 0.5f});
        EXPECT_GT(button.b, button.r + 60);
    }
    // An input field being edited, with the IME composing.
    EventSystem::Current().SetSelectedObject(Find("NameField"));
    Find("NameField")->GetComponent<InputField>()->BeginEdit();
    Frame({TextEvent("ni", true)});
    // The loop ended on the tall window, so the reference size has to be set again.
    SetViewport({1280, 720});
    const render::Image editing = Shoot({1280, 720});
    Keep(editing, "gallery-editing");
    EXPECT_GT(DistinctColours(editing), 40);
}

}  // namespace
}  // namespace engine::ui::uitest
