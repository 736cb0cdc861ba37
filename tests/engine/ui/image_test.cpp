// Image quads: corners and shadows scaled with the canvas, fills for bars, raw images of
// render targets, group alpha, tints, masks, and what is left out.
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace engine::ui::uitest {
namespace {

using ImageTest = UiFixture;

// The window is 2560 by 1440 and the expected values are all twice the canvas units: position,
// size, corner radius, shadow offset and softness. A length left unscaled would show up as half of
// what is expected.
TEST_F(ImageTest, PanelWithShadowScalesCornersAndSoftnessWithTheCanvas) {
    SetViewport({2560, 1440});
    GameObject* canvas = MakeCanvas();
    Image* panel = MakeImage(canvas, "panel", {0, 0}, {300, 200}, {10, 10});
    panel->Color = {0.1f, 0.1f, 0.1f, 0.8f};
    panel->CornerRadius = 16.0f;
    panel->Shadow.Enabled = true;
    panel->Shadow.Offset = {0, 4};
    panel->Shadow.Softness = 12.0f;
    const std::vector<render::UiQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 2u);
    // Quads come in drawing order, so the shadow must precede the body or it would cover it.
    const render::UiQuad& shadow = quads[0];
    const render::UiQuad& body = quads[1];
    ExpectRect(body.Rect, {20, 20, 600, 400});
    EXPECT_FLOAT_EQ(body.CornerRadius, 32.0f);
    EXPECT_EQ(body.Color, panel->Color);
    // The shadow keeps the body's size and moves down by the scaled offset, 20 + 4 * 2 = 28.
    // Softness travels in its own field and does not widen the rectangle.
    ExpectRect(shadow.Rect, {20, 28, 600, 400});
    EXPECT_FLOAT_EQ(shadow.Softness, 24.0f);
    // The test sets no shadow colour, so 0.35 is the default alpha. It is multiplied by the
    // panel's 0.8, giving 0.28, so a fading panel takes its shadow along.
    EXPECT_NEAR(shadow.Color.a, 0.35f * 0.8f, 1e-5f);
}

// A partial fill crops the image instead of squeezing it, so rectangle and texture coordinates
// shrink by the same share. Filling a quarter from the end of a 200 wide bar starts at 150 and at
// u 0.75.
TEST_F(ImageTest, FillAmountCutsTheQuadAndItsTextureCoordinates) {
    struct Case {
        FillMethod Method;
        FillOrigin Origin;
        render::RectPx Rect;
        glm::vec4 Uv;
    };
    const std::vector<Case> cases = {
        {FillMethod::Horizontal, FillOrigin::Start, {0, 0, 50, 20}, {0, 0, 0.25f, 1}},
        {FillMethod::Horizontal, FillOrigin::End, {150, 0, 50, 20}, {0.75f, 0, 1, 1}},
        {FillMethod::Vertical, FillOrigin::Start, {0, 0, 200, 5}, {0, 0, 1, 0.25f}},
        {FillMethod::Vertical, FillOrigin::End, {0, 15, 200, 5}, {0, 0.75f, 1, 1}},
    };
    GameObject* canvas = MakeCanvas();
    Image* bar = MakeImage(canvas, "bar", {0, 0}, {200, 20});
    bar->FillAmount = 0.25f;
    for (const Case& c : cases) {
        bar->Fill = c.Method;
        bar->Origin = c.Origin;
        const std::vector<render::UiQuad> quads = Draw();
        ASSERT_EQ(quads.size(), 1u);
        ExpectRect(quads[0].Rect, c.Rect);
        EXPECT_EQ(quads[0].Uv, c.Uv);
    }
    // The bar still fills vertically from the end here, and an empty one gives no quad at all
    // rather than one of zero height.
    bar->FillAmount = 0.0f;
    EXPECT_TRUE(Draw().empty());
}

// Four separate reasons to draw nothing share one canvas: zero alpha, an inactive object, a
// disabled component and a zero height. The single check at the end fails if one of them still
// gives a quad.
TEST_F(ImageTest, InvisibleThingsAreLeftOut) {
    GameObject* canvas = MakeCanvas();
    Image* clear = MakeImage(canvas, "touch area", {0.5f, 0.5f}, {100, 100});
    clear->Color.a = 0.0f;  // still a raycast target, never a quad
    Image* hidden = MakeImage(canvas, "hidden", {0.5f, 0.5f}, {100, 100});
    hidden->GetGameObject().SetActive(false);
    Image* off = MakeImage(canvas, "off", {0.5f, 0.5f}, {100, 100});
    off->SetEnabled(false);
    Image* flat = MakeImage(canvas, "flat", {0.5f, 0.5f}, {100, 0});
    (void)flat;
    EXPECT_TRUE(Draw().empty());
}

// Tint multiplies each channel, while group alpha touches only alpha. Red is 1.0 * 0.5 = 0.5 and
// would be 0.125 if the two groups dimmed it too; alpha is 0.8 * 0.5 * 0.5 = 0.2.
TEST_F(ImageTest, GroupAlphaAndTintsMultiplyTheColour) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeNode(canvas, "panel", {0.5f, 0.5f}, {400, 400});
    panel->AddComponent<CanvasGroup>()->Alpha = 0.5f;
    GameObject* inner = MakeNode(panel, "inner", {0.5f, 0.5f}, {200, 200});
    // This group sits on the same object as the image, so an object's own group counts as well as
    // those above it.
    inner->AddComponent<CanvasGroup>()->Alpha = 0.5f;
    Image* image = inner->AddComponent<Image>();
    image->Color = {1.0f, 0.5f, 0.2f, 0.8f};
    image->Tint = {0.5f, 0.5f, 0.5f, 1.0f};
    const std::vector<render::UiQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_NEAR(quads[0].Color.r, 0.5f, 1e-6f);
    EXPECT_NEAR(quads[0].Color.g, 0.25f, 1e-6f);
    EXPECT_NEAR(quads[0].Color.a, 0.2f, 1e-6f);
}

// The view covers x 100 to 300 and y 100 to 200, the inner mask x 200 to 350 and y 100 to 250.
// They share x 200 to 300 and y 100 to 200, the clip expected at the end.
TEST_F(ImageTest, MasksClipTheirSubtreeAndNestedMasksIntersect) {
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeNode(canvas, "view", {0, 0}, {200, 100}, {100, 100});
    view->AddComponent<Mask>();
    Image* frame = view->AddComponent<Image>();  // the mask's own graphic is not clipped
    (void)frame;
    GameObject* inner = MakeNode(view, "inner", {0, 0}, {150, 150}, {100, 0});
    inner->AddComponent<Mask>();
    Image* partly = MakeImage(inner, "partly", {0, 0}, {120, 120});
    // Starts at x 400, past the view's right edge at 300, so no part of it can show.
    Image* outside = MakeImage(view, "outside", {0, 0}, {50, 50}, {300, 0});
    (void)partly;
    (void)outside;
    const std::vector<render::UiQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 2u);  // the one wholly outside is dropped
    // The frame comes first because a parent draws before its children. The inner mask has no
    // graphic and adds no quad, so the second one is the partly visible image.
    EXPECT_FALSE(quads[0].Clipped);
    EXPECT_TRUE(quads[1].Clipped);
    ExpectRect(quads[1].ClipRect, {200, 100, 100, 100});  // view ∩ inner
}

TEST_F(ImageTest, RawImageShowsTheRenderTargetsCurrentTexture) {
    render::NullRenderer renderer;
    // Set before the first draw, since the image holds only a target handle and its texture has to
    // be looked up through the current renderer.
    render::SetCurrentRenderer(&renderer);
    GameObject* canvas = MakeCanvas();
    auto* raw = MakeNode(canvas, "preview", {0.5f, 0.5f}, {256, 256})->AddComponent<RawImage>();
    raw->Target = renderer.CreateRenderTarget(512, 512);
    raw->Uv = {0, 1, 1, 0};  // a target is drawn upside down
    std::vector<render::UiQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].Texture, renderer.TargetTexture(raw->Target));
    EXPECT_TRUE(quads[0].Texture);
    EXPECT_EQ(quads[0].Uv, glm::vec4(0, 1, 1, 0));
    // The image keeps its handle to the destroyed target, so the next draw must look the texture
    // up again instead of reusing the earlier result.
    renderer.DestroyRenderTarget(raw->Target);
    quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FALSE(quads[0].Texture);  // a placeholder rectangle, never a stale texture
    // The renderer is a local variable, so the global pointer is cleared before it goes out of
    // scope and would dangle.
    render::SetCurrentRenderer(nullptr);
}

}  // namespace
}  // namespace engine::ui::uitest
