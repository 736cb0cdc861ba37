// What the scene contributes to drawing: mesh renderers, cameras, the scene's light, and
// drawers that place cameras, pose models or emit draw items of their own each drawn frame.
// None of them does any work when nothing draws (headless runs without a window).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Frustum.h"
#include "engine/render/MeshResource.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Component.h"

namespace engine::render {

// Shows one mesh at its object's place. Items that share mesh and material are instanced.
class MeshRenderer : public Component {
public:
    MeshHandle Mesh;
    Material Mat;
    glm::vec4 Tint{1.0f};
    // Object-space bounds for culling; the mesh's own while Min > Max.
    glm::vec3 BoundsMin{1.0f};
    glm::vec3 BoundsMax{-1.0f};

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct SceneRegistry;
    int _slot = -1;
};

// A view into the scene. Without a target it draws into the window; the main camera is the
// first enabled window camera marked Main, else the first enabled window camera.
class Camera : public Component {
public:
    float FieldOfViewDeg = 60.0f;  // vertical
    // Orthographic: parallel view, OrthographicSize is half the picture's height in world units.
    bool Orthographic = false;
    float OrthographicSize = 5.0f;
    // False: the pass shows no sky gradient, only the clear colour (a transparent preview).
    bool DrawSky = true;
    float NearClip = 0.3f;
    float FarClip = 1000.0f;
    glm::vec4 ClearColor{0.6f, 0.75f, 0.95f, 1.0f};
    bool Main = false;
    // Offscreen target (skin previews); its pass has the target's size.
    RenderTargetId Target;
    int TargetWidth = 0;
    int TargetHeight = 0;
    // Bit n set: objects on layer n are drawn through this camera.
    std::uint32_t CullingMask = 0xffffffffu;

    static Camera* MainCamera();
    // The camera's matrices for a target of that size (aspect from the size; 1 when empty).
    // It looks along its object's +z, y up, with its object's +x on the right of the picture.
    CameraState StateFor(int width, int height) const;
    // Pixel position (origin top-left, y down) and depth in front of the camera of a world
    // point seen through this camera on a target of that size; depth <= 0 is behind it.
    glm::vec3 WorldToScreen(const glm::vec3& world, int width, int height) const;

    void OnEnable() override;
    void OnDisable() override;
};

// The scene's sun, ambient, fog and sky; the first enabled one counts.
class SceneLighting : public Component {
public:
    Lighting Light;

    void OnEnable() override;
    void OnDisable() override;
};

// One drawn frame, before any camera is read.
struct FrameView {
    float Alpha = 0.0f;  // Engine::FixedStepAlpha at the time of drawing
    double Time = 0.0;   // scaled game time
    double UnscaledTime = 0.0;
    std::int64_t Frame = 0;  // the engine's frame count
};

// One camera's pass of a drawn frame.
struct PassView {
    const FrameView* Frame = nullptr;
    const Camera* Cam = nullptr;
    CameraState State;
    glm::mat4 ViewProjection{1.0f};
    Frustum View;
    int Width = 0;
    int Height = 0;
    std::uint32_t CullingMask = 0xffffffffu;
    bool IsWindow = true;
    bool Sees(int layer) const {
        return layer >= 0 && layer < 32 && (CullingMask & (1u << layer)) != 0;
    }
};

// Work a component does only for frames that are drawn, in three steps: place cameras, prepare
// (pose models seen by some pass), then add draw items to each pass. Registered while enabled,
// called in the order they were enabled.
class SceneDrawer : public Component {
public:
    virtual void PlaceCameras(const FrameView& /*frame*/) {}
    virtual void Prepare(const FrameView& /*frame*/, const std::vector<PassView>& /*passes*/) {}
    virtual void Collect(const PassView& /*pass*/, std::vector<DrawItem>& /*items*/) {}

    void OnEnable() override;
    void OnDisable() override;
};

// The world matrix the scene is drawn with for `object` this frame: moving bodies between
// their last two physics poses, everything else where it is. For camera rigs and drawers
// that place things relative to a moving body.
glm::mat4 DrawnWorldMatrix(const Transform& transform, float alpha);
glm::vec3 DrawnPosition(const Transform& transform, float alpha);

}  // namespace engine::render
