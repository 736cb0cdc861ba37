// The null renderer's bookkeeping: ids with generations, uploads and the frame kept for tests.
#include "engine/render/NullRenderer.h"

#include <gtest/gtest.h>

namespace engine::render {
namespace {

// Follows resource ids and frame counters through the null renderer, with one triangle as the
// smallest useful mesh. The first test creates, updates and destroys resources, then tries the old
// ids again. The second renders the same frame twice and reads the statistics after each call,
// because the upload count starts afresh with every frame.
MeshData Triangle() {
    MeshData data;
    data.Vertices.resize(3);
    data.Indices = {0, 1, 2};
    return data;
}

TEST(NullRenderer, StaleIdsAreRefusedAndNeverMatchANewResource) {
    NullRenderer renderer;
    const MeshId first = renderer.CreateMesh(Triangle(), MeshUsage::Dynamic);
    EXPECT_TRUE(renderer.UpdateMesh(first, Triangle()));
    renderer.DestroyMesh(first);
    EXPECT_FALSE(renderer.UpdateMesh(first, Triangle()));
    const MeshId second = renderer.CreateMesh(Triangle(), MeshUsage::Static);
    // The destroyed mesh's id must stay different even though only one mesh is alive again, or a
    // stale holder would reach the new one.
    EXPECT_NE(first, second);
    EXPECT_EQ(renderer.FindMesh(first), nullptr);
    EXPECT_EQ(renderer.MeshCount(), 1);

    const TextureId tex = renderer.CreateTexture(4, 4, nullptr, {});
    const std::uint8_t pixels[16] = {};
    // Offset 2 plus size 2 just reaches the edge of the 4 x 4 texture, while 3 + 2 = 5 passes it.
    EXPECT_TRUE(renderer.UpdateTexture(tex, 2, 2, 2, 2, pixels));
    EXPECT_FALSE(renderer.UpdateTexture(tex, 3, 3, 2, 2, pixels));  // outside the texture
    EXPECT_FALSE(renderer.CreateTexture(0, 4, nullptr, {}));
    const RenderTargetId target = renderer.CreateRenderTarget(8, 8);
    EXPECT_TRUE(renderer.TargetTexture(target));
    renderer.DestroyRenderTarget(target);
    EXPECT_FALSE(renderer.TargetTexture(target));
}

TEST(NullRenderer, StatsCountTrianglesQuadsAndUploadsSinceTheLastFrame) {
    NullRenderer renderer;
    const MeshId mesh = renderer.CreateMesh(Triangle(), MeshUsage::Static);
    renderer.UpdateMesh(mesh, Triangle());
    FrameData frame;
    RenderPass& pass = frame.Passes.emplace_back();
    pass.Items.push_back({mesh, {}, glm::mat4(1.0f), glm::vec4(1.0f)});
    pass.Items.push_back({mesh, {}, glm::mat4(1.0f), glm::vec4(1.0f)});
    pass.Ui.resize(3);
    renderer.Render(frame);
    EXPECT_EQ(renderer.LastStats().Triangles, 2);
    EXPECT_EQ(renderer.LastStats().UiQuads, 3);
    // The creation and the update each count as an upload.
    EXPECT_EQ(renderer.LastStats().MeshUploads, 2);
    renderer.Render(frame);
    EXPECT_EQ(renderer.LastStats().MeshUploads, 0);
    EXPECT_EQ(renderer.FramesRendered(), 2);
    EXPECT_EQ(renderer.LastFrame().Passes.front().Ui.size(), 3u);
}

}  // namespace
}  // namespace engine::render
