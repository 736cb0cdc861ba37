// Live 3D models shown in the interface: each element is a model with its own orthographic
// camera rendering into its own texture, far from the scene (under one root at 1000, 1000,
// 1000) and 50 units from the next, so each camera sees only its model. Elements are shared by
// name for as long as the system lives; the start scene's skin window owns it.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/render/RenderTypes.h"

namespace engine {
class GameObject;
class Transform;
namespace anim {
class Animator;
}
namespace render {
class Camera;
}
}  // namespace engine

namespace game {

struct RenderGoInUIElementData {
    float CameNearClipPlane = 0.3f;
    float CamFarClipPlane = 10.0f;
    float CamOrthographicSize = 0.6f;
    glm::ivec2 RTSize{512, 512};
    glm::vec3 GOLocalPos{0.0f, -0.45f, 5.0f};
    glm::vec3 GOLocalEulerAngles{0.0f, -150.0f, 0.0f};
    glm::vec3 GOLocalScale{1.0f, 1.0f, 1.0f};
};

class RenderGoInUIElement {
public:
    // Builds the element's object `name` under `parent` at `localPos`: a camera clearing to
    // transparent into a new texture of the data's size, and the model `goTemplate` (a model
    // path or template name) in front of it.
    RenderGoInUIElement(std::string name, const std::string& goTemplate,
                        const RenderGoInUIElementData& data, engine::Transform* parent,
                        glm::vec3 localPos);
    ~RenderGoInUIElement();
    RenderGoInUIElement(const RenderGoInUIElement&) = delete;
    RenderGoInUIElement& operator=(const RenderGoInUIElement&) = delete;

    const std::string& Name() const { return _name; }
    engine::render::RenderTargetId RenderTexture() const { return _texture; }
    engine::GameObject* ElementRoot() const { return _root.Get(); }
    engine::GameObject* ElementGo() const { return _elementGo.Get(); }
    engine::render::Camera* Cam() const;
    // The first animator in the model's hierarchy.
    engine::anim::Animator* Anim() const;

    // Gives the model the animator controller at `rac` (an animator is added when missing).
    void ChangeAnim(const std::string& rac);
    void ChangeElementGoLocalPos(glm::vec3 pos);
    void ChangeElementGoLocalEulerAngles(glm::vec3 angles);
    void ChangeElementGoLocalScale(glm::vec3 scale);
    // Renders each frame while on; off, the model and its camera rest (no draw, no animation).
    void SetRendering(bool on);
    bool IsRendering() const;
    // Releases the texture.
    void Destroy();

private:
    std::string _name;
    engine::Handle<engine::GameObject> _root;
    engine::Handle<engine::GameObject> _elementGo;
    engine::Handle<engine::render::Camera> _cam;
    engine::render::RenderTargetId _texture;
    std::uint64_t _rendererEpoch = 0;
};

class RenderGoInUISys {
public:
    static constexpr float PosXInterval = 50.0f;
    static constexpr const char* RootName = "RenderGoInUISys";

    static RenderGoInUISys& Instance();
    static bool HasInstance();
    const RenderGoInUIElementData& DefaultElementData() const { return _defaultData; }

    // The element of that name, built on first request next to the ones before it.
    RenderGoInUIElement& GetElement(const std::string& name, const std::string& goTemplate);
    std::size_t ElementCount() const { return _elementDict.size(); }
    engine::GameObject* Root() const { return _rootGo.Get(); }

    void ClearElementDict();
    // Everything goes (elements, textures, the root); the next Instance() starts afresh.
    void Destroy();

private:
    RenderGoInUISys();

    std::map<std::string, std::unique_ptr<RenderGoInUIElement>> _elementDict;
    engine::Handle<engine::GameObject> _rootGo;
    RenderGoInUIElementData _defaultData;
    std::uint64_t _engineSerial = 0;
};

}  // namespace game
