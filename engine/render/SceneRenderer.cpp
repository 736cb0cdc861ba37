// Scene collection: drawers place cameras and pose models, the scene is walked top-down once
// with every needed world matrix computed once (moving bodies between their physics poses),
// and each camera's pass gets the renderers inside its view.
#include "engine/render/SceneRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/SceneComponents.h"
#include "engine/render/SceneRegistry.h"
#include "engine/scene/GameObject.h"

namespace engine::render {

namespace {

// Per-object scratch indexed by object index, reused from frame to frame. A slot counts for
// this frame only when its stamp is the frame's.
struct WalkScratch {
    // Zero is reserved for slots never written: Grow fills new slots with 0 and CollectScene skips
    // 0 when the counter wraps, so a fresh slot cannot pass for current.
    std::uint32_t Stamp = 0;
    std::vector<std::uint32_t> Needed;    // on the path from a root to a renderer
    std::vector<std::uint32_t> Computed;  // World holds this frame's matrix
    std::vector<std::uint32_t> Posed;     // Pose holds this frame's drawn pose
    std::vector<glm::mat4> World;
    std::vector<glm::mat4> Pose;
    std::vector<GameObject*> Roots;

    // Makes `index` valid in all five arrays together, at least doubling them: with 100 slots,
    // index 100 gives max(101, 200) = 200. Growing moves the matrices, so it must be finished
    // before ComputeWorlds, which holds references into World.
    void Grow(std::uint32_t index) {
        if (index >= Needed.size()) {
            const std::size_t size = std::max<std::size_t>(index + 1, Needed.size() * 2);
            Needed.resize(size, 0);
            Computed.resize(size, 0);
            Posed.resize(size, 0);
            World.resize(size);
            Pose.resize(size);
        }
    }
};

WalkScratch& Scratch() {
    static WalkScratch scratch;
    return scratch;
}

struct LiveRenderer {
    MeshRenderer* Renderer;
    std::uint32_t Index;
};

// Returning at an inactive node leaves its whole subtree without this frame's Computed stamp,
// which is how the pass loop later drops the renderers below it.
void ComputeWorlds(WalkScratch& s, GameObject& node, const glm::mat4& parentWorld) {
    if (!node.ActiveSelf()) {
        return;
    }
    const std::uint32_t index = node.Id().Index;
    const Transform& t = node.GetTransform();
    // A drawn pose is already a full world matrix, so it replaces the parent's product instead of
    // being multiplied into it. The children then follow the interpolated body.
    s.World[index] = s.Posed[index] == s.Stamp ? s.Pose[index] : parentWorld * t.LocalMatrix();
    s.Computed[index] = s.Stamp;
    const glm::mat4& world = s.World[index];
    for (Transform* child : t.Children()) {
        GameObject& c = child->GetGameObject();
        const std::uint32_t ci = c.Id().Index;
        // A child that leads to no renderer may have an index past the arrays, so the size test
        // must come first.
        if (ci < s.Needed.size() && s.Needed[ci] == s.Stamp) {
            ComputeWorlds(s, c, world);
        }
    }
}

template <class T>
std::vector<T*> Live(const std::vector<ComponentId>& ids) {
    // The result keeps the order of `ids`, which makes the first light in it the first enabled
    // one. The cast is unchecked: the list must hold only components of type T.
    std::vector<T*> out;
    out.reserve(ids.size());
    for (ComponentId id : ids) {
        if (auto* c = static_cast<T*>(ResolveComponent(id));
            c != nullptr && c->IsActiveAndEnabled()) {
            out.push_back(c);
        }
    }
    return out;
}

PassView MakePass(const FrameView& frame, const Camera& camera, int width, int height,
                  bool window) {
    PassView pass;
    // The pass keeps pointers to the frame and the camera, so both must outlive it.
    pass.Frame = &frame;
    pass.Cam = &camera;
    pass.State = camera.StateFor(width, height);
    pass.ViewProjection = pass.State.Projection * pass.State.View;
    pass.View = Frustum(pass.ViewProjection);
    pass.Width = width;
    pass.Height = height;
    pass.CullingMask = camera.CullingMask;
    pass.IsWindow = window;
    return pass;
}

struct LastCollect {
    std::uint64_t EngineSerial = 0;
    // Far enough back that frame 0 does not look drawn: 0 - (-100) is 100, well over the 1 that
    // SceneIsDrawn allows.
    std::int64_t Frame = -100;
};

LastCollect& Collected() {
    static LastCollect last;
    return last;
}

}  // namespace

bool SceneIsDrawn() {
    const Engine* engine = Engine::Current();
    const LastCollect& last = Collected();
    // The serial keeps a frame number left by a previous engine from counting. The one-frame
    // allowance serves callers that run before this frame's CollectScene: after collecting in
    // frame 41, frame 42 still answers true and frame 43 false.
    return engine != nullptr && last.EngineSerial == engine->Serial() &&
           engine->GetTime().FrameCount - last.Frame <= 1;
}

void CollectScene(RenderPass& windowPass, std::vector<RenderPass>& offscreenPasses) {
    // Cleared first so that each early return leaves the window without a scene; the pass loop
    // sets it again.
    windowPass.DrawScene = false;
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        return;
    }
    // Recorded before any camera is looked at, so a frame without cameras still counts as drawn.
    Collected() = {engine->Serial(), engine->GetTime().FrameCount};
    SceneRegistry& registry = SceneRegistry::Current();
    FrameView frame;
    frame.Alpha = engine->FixedStepAlpha();
    frame.Time = engine->GetTime().Time;
    frame.UnscaledTime = engine->GetTime().UnscaledTime;
    frame.Frame = engine->GetTime().FrameCount;

    // Drawers may enable or disable components while they run: work on snapshots.
    const std::vector<SceneDrawer*> drawers = Live<SceneDrawer>(registry.Drawers);
    // Must finish before MakePass, which copies each camera's matrices into its pass; a camera
    // moved later would not show it this frame.
    for (SceneDrawer* d : drawers) {
        d->PlaceCameras(frame);
    }

    // Passes: the main camera into the window, every camera with a target into its target.
    std::vector<PassView> passes;
    std::vector<RenderPass*> targets;
    Camera* main = Camera::MainCamera();
    if (main != nullptr && windowPass.Width > 0 && windowPass.Height > 0) {
        passes.push_back(MakePass(frame, *main, windowPass.Width, windowPass.Height, true));
        targets.push_back(&windowPass);
    }
    // The caller's list may already hold passes; only those from this index on belong to the
    // cameras here.
    const std::size_t firstOffscreen = offscreenPasses.size();
    for (Camera* camera : Live<Camera>(registry.Cameras)) {
        if (!camera->Target || camera->TargetWidth <= 0 || camera->TargetHeight <= 0) {
            continue;
        }
        RenderPass p;
        p.Target = camera->Target;
        p.Width = camera->TargetWidth;
        p.Height = camera->TargetHeight;
        offscreenPasses.push_back(std::move(p));
        passes.push_back(
            MakePass(frame, *camera, camera->TargetWidth, camera->TargetHeight, false));
    }
    // Pointers are taken only now because push_back may move the elements. The order matches
    // `passes`, window first and then offscreen, so targets[p] is the output of passes[p].
    for (std::size_t i = firstOffscreen; i < offscreenPasses.size(); ++i) {
        targets.push_back(&offscreenPasses[i]);
    }
    if (passes.empty()) {
        return;
    }

    // Runs before the world matrices are computed, so transforms posed here are drawn this frame.
    for (SceneDrawer* d : drawers) {
        d->Prepare(frame, passes);
    }

    // World matrices: once per node on the paths from the roots to the renderers.
    WalkScratch& s = Scratch();
    // On wrap-around, stamps from the previous round could match again, so all are cleared and
    // counting restarts at 1.
    if (++s.Stamp == 0) {
        std::fill(s.Needed.begin(), s.Needed.end(), 0);
        std::fill(s.Computed.begin(), s.Computed.end(), 0);
        std::fill(s.Posed.begin(), s.Posed.end(), 0);
        s.Stamp = 1;
    }
    if (const PhysicsSystem* physics = PhysicsSystem::Current()) {
        physics->ForEachDrawnPose(
            frame.Alpha, [&s](const GameObject& o, const glm::vec3& p, const glm::quat& r) {
                const std::uint32_t index = o.Id().Index;
                s.Grow(index);
                s.Posed[index] = s.Stamp;
                // Scale applies first, then rotation, then translation. The pose has no scale of
                // its own, so the object's world scale is added here.
                s.Pose[index] = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(r) *
                                glm::scale(glm::mat4(1.0f), o.GetTransform().LossyScale());
            });
    }
    std::vector<LiveRenderer> renderers;
    renderers.reserve(registry.Renderers.size());
    s.Roots.clear();
    for (ComponentId id : registry.Renderers) {
        auto* r = static_cast<MeshRenderer*>(ResolveComponent(id));
        // Only the component's own switch is tested here; whether its object is active in the tree
        // is settled later by the Computed stamp.
        if (r == nullptr || !r->Enabled() || r->Mesh == nullptr || r->Mesh->Empty()) {
            continue;
        }
        GameObject& o = r->GetGameObject();
        renderers.push_back({r, o.Id().Index});
        for (GameObject* node = &o; node != nullptr;) {
            const std::uint32_t index = node->Id().Index;
            s.Grow(index);
            // A stamped node has had its ancestors marked and its root recorded already. Two
            // renderers under one parent therefore share the climb above it, and a root is listed
            // once.
            if (s.Needed[index] == s.Stamp) {
                break;
            }
            s.Needed[index] = s.Stamp;
            Transform* parent = node->GetTransform().Parent();
            if (parent == nullptr) {
                s.Roots.push_back(node);
                break;
            }
            node = &parent->GetGameObject();
        }
    }
    for (GameObject* root : s.Roots) {
        ComputeWorlds(s, *root, glm::mat4(1.0f));
    }

    const Lighting light = [&] {
        const std::vector<SceneLighting*> lights = Live<SceneLighting>(registry.Lights);
        return lights.empty() ? Lighting{} : lights.front()->Light;
    }();
    for (std::size_t p = 0; p < passes.size(); ++p) {
        const PassView& view = passes[p];
        RenderPass& out = *targets[p];
        out.DrawScene = true;
        out.Camera = view.State;
        out.Light = light;
        // Changes only this pass's copy of the light, so other cameras keep their sky.
        if (!view.Cam->DrawSky) {
            out.Light.SkyTop.a = 0.0f;
            out.Light.SkyHorizon.a = 0.0f;
        }
        out.ClearColor = view.Cam->ClearColor;
        for (const LiveRenderer& lr : renderers) {
            // The stamp test also keeps a matrix from an earlier frame from being read.
            if (s.Computed[lr.Index] != s.Stamp) {
                continue;  // inactive in the tree
            }
            MeshRenderer& r = *lr.Renderer;
            if (!view.Sees(r.GetGameObject().Layer())) {
                continue;
            }
            const glm::mat4& world = s.World[lr.Index];
            // Only x is compared: the defaults 1 and -1 fail the test and select the mesh's
            // bounds, so custom bounds need a valid x range to take effect.
            const bool ownBounds = r.BoundsMin.x <= r.BoundsMax.x;
            glm::vec3 lo;
            glm::vec3 hi;
            TransformBox(world, ownBounds ? r.BoundsMin : r.Mesh->BoundsMin(),
                         ownBounds ? r.BoundsMax : r.Mesh->BoundsMax(), lo, hi);
            if (!view.View.IntersectsBox(lo, hi)) {
                continue;
            }
            // Upload is reached only after culling, so a mesh outside every view is not uploaded
            // from here.
            out.Items.push_back(DrawItem{r.Mesh->Upload(), r.Mat, world, r.Tint});
        }
        // Drawers add their items after the mesh renderers, and nothing here culls those items or
        // checks their layers.
        for (SceneDrawer* d : drawers) {
            d->Collect(view, out.Items);
        }
    }
}

}  // namespace engine::render
