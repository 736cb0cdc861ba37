// The GL renderer on a real (software) GL 3.3 context: what lands in the pixels for scene
// items, instances, blending, interface quads, glyph coverage and render targets.
#include "engine/render/gl/GlRenderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <memory>

#include "support/GlContext.h"

namespace engine::render::gl {
namespace {

// The tests that draw fill a FrameData by hand, pass it to a GlRenderer on a 64 x 64 context and
// compare single pixels or the frame's counters with known values. WindowPass clears to opaque
// blue, so blue in a check means that nothing was drawn there. Pixel reads the finished frame back
// and has to follow Render. Its y counts down from the top row, the same way as interface
// rectangles.
constexpr int kSize = 64;

// A quad in clip space (identity camera): x from x0 to x1, full height.
MeshData ClipQuad(float x0, float x1, float z = 0.0f) {
    MeshData m;
    for (auto [x, y] : {std::pair{x0, -1.0f}, {x1, -1.0f}, {x1, 1.0f}, {x0, 1.0f}}) {
        Vertex v;
        v.Position = {x, y, z};
        v.Normal = {0.0f, 0.0f, 1.0f};
        m.Vertices.push_back(v);
    }
    // Both triangles wind counter-clockwise seen from +z as long as x0 < x1. The mirrored view
    // test culls back faces and so depends on this order.
    m.Indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// Shading and fog are off so that the colour reaches the pixel unchanged and can be compared
// exactly. Culling is off so that winding plays no part unless a test turns it on.
Material Unlit(glm::vec4 colour) {
    Material m;
    m.Shade = Shading::Unlit;
    m.Fog = false;
    m.Color = colour;
    m.CullBackFaces = false;
    return m;
}

RenderPass WindowPass() {
    RenderPass pass;
    pass.Width = kSize;
    pass.Height = kSize;
    pass.ClearColor = {0.0f, 0.0f, 1.0f, 1.0f};
    // Both sky alphas are zero to keep the sky from covering the clear colour that the pixel
    // checks expect.
    pass.Light.SkyTop.a = 0.0f;
    pass.Light.SkyHorizon.a = 0.0f;
    return pass;
}

class GlRendererTest : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies can use
    // _renderer without a null check.
    void SetUp() override {
        if (!_context.Ok()) {
            GTEST_SKIP() << _context.Why();
        }
        std::string error;
        _renderer = GlRenderer::Create(error);
        ASSERT_NE(_renderer, nullptr) << error;
    }

    // Copies the whole frame on each call and picks four bytes from it. In a 64 wide frame,
    // Pixel(10, 32) starts at byte (32 * 64 + 10) * 4 = 8232.
    glm::ivec4 Pixel(int x, int y) {
        std::vector<std::uint8_t> rgba;
        int w = 0;
        int h = 0;
        EXPECT_TRUE(_renderer->ReadPixels(rgba, w, h));
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }

    // Declared before _renderer because members are destroyed in reverse order: the renderer goes
    // while its context still exists.
    testsupport::GlContext _context{kSize, kSize};
    std::unique_ptr<GlRenderer> _renderer;
};

TEST_F(GlRendererTest, ReportsTheDriverAndRefusesStaleIds) {
    EXPECT_FALSE(_renderer->Name().empty());
    const MeshId mesh = _renderer->CreateMesh(ClipQuad(-1, 1), MeshUsage::Static);
    _renderer->DestroyMesh(mesh);
    EXPECT_FALSE(_renderer->UpdateMesh(mesh, ClipQuad(-1, 1)));
    EXPECT_EQ(_renderer->MeshCount(), 0);
}

TEST_F(GlRendererTest, ItemsSharingAMeshAreInstancedWithTheirOwnTints) {
    const MeshId mesh = _renderer->CreateMesh(ClipQuad(-1.0f, 0.0f), MeshUsage::Static);
    FrameData frame;
    RenderPass& pass = frame.Passes.emplace_back(WindowPass());
    const Material white = Unlit(glm::vec4(1.0f));
    pass.Items.push_back({mesh, white, glm::mat4(1.0f), {1.0f, 0.0f, 0.0f, 1.0f}});
    // The same quad moved to the right half, tinted green.
    glm::mat4 right(1.0f);
    // Column 3 of a glm matrix is the translation. One unit right takes the quad from -1..0 to
    // 0..1, which is pixel columns 32 to 63.
    right[3] = {1.0f, 0.0f, 0.0f, 1.0f};
    pass.Items.push_back({mesh, white, right, {0.0f, 1.0f, 0.0f, 1.0f}});
    _renderer->Render(frame);
    EXPECT_EQ(Pixel(10, 32), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(Pixel(50, 32), glm::ivec4(0, 255, 0, 255));
    EXPECT_EQ(_renderer->LastStats().DrawCalls, 1);  // one instanced draw
    EXPECT_EQ(_renderer->LastStats().Triangles, 4);
}

TEST_F(GlRendererTest, BlendedItemsDrawOverOpaqueOnesWhateverTheListOrder) {
    const MeshId mesh = _renderer->CreateMesh(ClipQuad(-1.0f, 1.0f), MeshUsage::Static);
    FrameData frame;
    RenderPass& pass = frame.Passes.emplace_back(WindowPass());
    Material half = Unlit({1.0f, 1.0f, 1.0f, 0.5f});
    half.BlendMode = Blend::Alpha;
    // The blended quad is listed first on purpose. Blended over the blue clear colour instead of
    // the black quad, it would leave blue at 255, not near 128.
    pass.Items.push_back({mesh, half, glm::mat4(1.0f), glm::vec4(1.0f)});
    pass.Items.push_back({mesh, Unlit({0.0f, 0.0f, 0.0f, 1.0f}), glm::mat4(1.0f), glm::vec4(1.0f)});
    _renderer->Render(frame);
    const glm::ivec4 p = Pixel(32, 32);
    EXPECT_NEAR(p.r, 128, 2);  // half white over black
    EXPECT_NEAR(p.b, 128, 2);
}

TEST_F(GlRendererTest, InterfaceQuadsRoundTheirCornersAndCoverageTexturesMask) {
    FrameData frame;
    RenderPass& pass = frame.Passes.emplace_back(WindowPass());
    UiQuad panel;
    panel.Rect = {0.0f, 0.0f, 32.0f, 32.0f};
    panel.Color = {0.0f, 1.0f, 0.0f, 1.0f};
    panel.CornerRadius = 12.0f;
    pass.Ui.push_back(panel);
    // A 2 x 1 coverage texture: left texel empty, right full.
    const std::uint8_t coverage[2] = {0, 255};
    TextureOptions r8;
    r8.Format = TextureFormat::R8;
    // Without filtering each texel fills a flat 16 pixel band, so the exact comparisons below
    // hold.
    r8.Linear = false;
    UiQuad glyph;
    glyph.Rect = {32.0f, 32.0f, 32.0f, 32.0f};
    glyph.Texture = _renderer->CreateTexture(2, 1, coverage, r8);
    glyph.AlphaTexture = true;
    glyph.Color = {1.0f, 1.0f, 0.0f, 1.0f};
    pass.Ui.push_back(glyph);
    _renderer->Render(frame);
    EXPECT_EQ(Pixel(16, 16), glm::ivec4(0, 255, 0, 255));  // inside, top row first
    // The corner arc is centred on (12, 12). This pixel's centre at (1.5, 1.5) is about 14.8 away,
    // beyond the radius of 12.
    EXPECT_EQ(Pixel(1, 1), glm::ivec4(0, 0, 255, 255));    // cut off by the rounded corner
    EXPECT_EQ(Pixel(40, 48), glm::ivec4(0, 0, 255, 255));  // no coverage
    EXPECT_EQ(Pixel(56, 48), glm::ivec4(255, 255, 0, 255));
}

TEST_F(GlRendererTest, RenderTargetTexturesReadTopRowFirst) {
    const RenderTargetId target = _renderer->CreateRenderTarget(16, 16);
    ASSERT_TRUE(target);
    FrameData frame;
    RenderPass& offscreen = frame.Passes.emplace_back(WindowPass());
    offscreen.Target = target;
    offscreen.Width = offscreen.Height = 16;
    offscreen.ClearColor = {1.0f, 1.0f, 1.0f, 1.0f};
    UiQuad top;
    top.Rect = {0.0f, 0.0f, 16.0f, 8.0f};
    top.Color = {1.0f, 0.0f, 0.0f, 1.0f};
    offscreen.Ui.push_back(top);
    // Adding a pass can move the vector's elements and invalidate `offscreen`, so that pass must
    // be complete by now. It also comes first in the list because this one samples its texture.
    RenderPass& window = frame.Passes.emplace_back(WindowPass());
    UiQuad show;
    show.Rect = {0.0f, 0.0f, 64.0f, 64.0f};
    show.Texture = _renderer->TargetTexture(target);
    window.Ui.push_back(show);
    _renderer->Render(frame);
    // The 16 pixel target is stretched four times, so its red rows 0 to 7 cover window rows 0 to
    // 31. A flipped texture would swap the two colours.
    EXPECT_EQ(Pixel(32, 8), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(Pixel(32, 56), glm::ivec4(255, 255, 255, 255));
    EXPECT_EQ(_renderer->LastStats().Passes, 2);
}

TEST_F(GlRendererTest, AMirroredViewKeepsFrontFacesVisible) {
    const MeshId mesh = _renderer->CreateMesh(ClipQuad(-1.0f, 0.0f), MeshUsage::Static);
    FrameData frame;
    RenderPass& pass = frame.Passes.emplace_back(WindowPass());
    // Negating x reverses the winding on screen, so the quad survives culling only if the renderer
    // allows for the mirrored view.
    pass.Camera.View = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    Material culled = Unlit({1.0f, 0.0f, 0.0f, 1.0f});
    culled.CullBackFaces = true;
    pass.Items.push_back({mesh, culled, glm::mat4(1.0f), glm::vec4(1.0f)});
    _renderer->Render(frame);
    EXPECT_EQ(Pixel(50, 32), glm::ivec4(255, 0, 0, 255));  // the left half, mirrored right
    EXPECT_EQ(Pixel(10, 32), glm::ivec4(0, 0, 255, 255));
}

TEST_F(GlRendererTest, AMinimisedWindowPassIsSkipped) {
    FrameData frame;
    RenderPass& pass = frame.Passes.emplace_back(WindowPass());
    pass.Width = 0;
    pass.Height = 0;
    _renderer->Render(frame);
    EXPECT_EQ(_renderer->LastStats().Passes, 0);
}

}  // namespace
}  // namespace engine::render::gl
