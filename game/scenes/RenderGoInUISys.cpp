// Models rendered into textures for the interface.
#include "game/scenes/RenderGoInUISys.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/battle/view/ModelLibrary.h"

namespace game {

namespace {

// Holds the one instance, empty until Instance() fills it. Returned by reference so that
// Instance() and Destroy() can replace or reset the pointer itself.
std::unique_ptr<RenderGoInUISys>& Slot() {
    static std::unique_ptr<RenderGoInUISys> instance;
    return instance;
}

// Takes degrees per axis, while glm builds the quaternion from radians: (0, 180, 0) becomes half a
// turn about y.
glm::quat FromEuler(glm::vec3 degrees) {
    return glm::quat(glm::radians(degrees));
}

// Searches depth first, an object before its children, so an animator on the model's root wins
// over those on its parts.
engine::anim::Animator* FirstAnimator(engine::GameObject* go) {
    if (go == nullptr) {
        return nullptr;
    }
    if (auto* anim = go->GetComponent<engine::anim::Animator>()) {
        return anim;
    }
    for (engine::Transform* child : go->GetTransform().Children()) {
        if (auto* anim = FirstAnimator(&child->GetGameObject())) {
            return anim;
        }
    }
    return nullptr;
}

}  // namespace

// Camera and model share one root: the camera sits on it and the model hangs below it, so the
// model's local position is its offset from the camera.
RenderGoInUIElement::RenderGoInUIElement(std::string name, const std::string& goTemplate,
                                         const RenderGoInUIElementData& data,
                                         engine::Transform* parent, glm::vec3 localPos)
    : _name(std::move(name)) {
    engine::GameObject* root =
        engine::GameObject::Create(_name, parent != nullptr ? &parent->GetGameObject() : nullptr);
    root->GetTransform().SetLocalPosition(localPos);
    _root = root;

    auto* cam = root->AddComponent<engine::render::Camera>();
    // Zero alpha leaves the texture transparent wherever the model does not cover it.
    cam->ClearColor = glm::vec4(0.0f);
    cam->DrawSky = false;
    cam->NearClip = data.CameNearClipPlane;
    cam->FarClip = data.CamFarClipPlane;
    cam->Orthographic = true;
    cam->OrthographicSize = data.CamOrthographicSize;
    engine::render::Renderer& renderer = engine::render::CurrentRenderer();
    _texture = renderer.CreateRenderTarget(data.RTSize.x, data.RTSize.y);
    // Remembered with the texture so that Destroy() can tell whether the renderer has been
    // replaced since.
    _rendererEpoch = engine::render::RendererEpoch();
    cam->Target = _texture;
    cam->TargetWidth = data.RTSize.x;
    cam->TargetHeight = data.RTSize.y;
    _cam = cam;

    engine::GameObject* model = nullptr;
    // A template registered with the engine takes precedence; the model library is asked only when
    // that name is not found.
    if (const engine::Template* tpl = engine::Engine::Get().Templates().Find(goTemplate)) {
        model = engine::Instantiate(*tpl, &root->GetTransform());
    } else {
        model = ModelLibrary::Instantiate(goTemplate, root);
    }
    // Must be set before the three calls below, which reach the model through this handle and do
    // nothing when it is empty.
    _elementGo = model;
    ChangeElementGoLocalPos(data.GOLocalPos);
    ChangeElementGoLocalEulerAngles(data.GOLocalEulerAngles);
    ChangeElementGoLocalScale(data.GOLocalScale);
}

RenderGoInUIElement::~RenderGoInUIElement() {
    Destroy();
}

engine::render::Camera* RenderGoInUIElement::Cam() const {
    return _cam.Get();
}

engine::anim::Animator* RenderGoInUIElement::Anim() const {
    return FirstAnimator(_elementGo.Get());
}

// Without an animator anywhere in the model, one is added to the model's top object, where the
// next Anim() call finds it first.
void RenderGoInUIElement::ChangeAnim(const std::string& rac) {
    engine::GameObject* model = _elementGo.Get();
    if (model == nullptr) {
        return;
    }
    engine::anim::Animator* anim = Anim();
    if (anim == nullptr) {
        anim = model->AddComponent<engine::anim::Animator>();
    }
    anim->SetController(engine::anim::LoadController(rac));
}

void RenderGoInUIElement::ChangeElementGoLocalPos(glm::vec3 pos) {
    if (engine::GameObject* model = _elementGo.Get()) {
        model->GetTransform().SetLocalPosition(pos);
    }
}

void RenderGoInUIElement::ChangeElementGoLocalEulerAngles(glm::vec3 angles) {
    if (engine::GameObject* model = _elementGo.Get()) {
        model->GetTransform().SetLocalRotation(FromEuler(angles));
    }
}

void RenderGoInUIElement::ChangeElementGoLocalScale(glm::vec3 scale) {
    if (engine::GameObject* model = _elementGo.Get()) {
        model->GetTransform().SetLocalScale(scale);
    }
}

// Switches the root, and with it both camera and model; the texture is kept, so rendering can
// resume into the same target.
void RenderGoInUIElement::SetRendering(bool on) {
    if (engine::GameObject* root = _root.Get(); root != nullptr && root->ActiveSelf() != on) {
        root->SetActive(on);
    }
}

bool RenderGoInUIElement::IsRendering() const {
    const engine::GameObject* root = _root.Get();
    return root != nullptr && root->ActiveSelf();
}

// May run twice, as when ClearElementDict() calls it and the destructor follows: the cleared
// texture handle makes the second call skip the release.
void RenderGoInUIElement::Destroy() {
    if (_texture) {
        // A texture made under another renderer is not this renderer's to release.
        if (_rendererEpoch == engine::render::RendererEpoch()) {
            engine::render::CurrentRenderer().DestroyRenderTarget(_texture);
        }
        _texture = {};
    }
    // The camera may outlive this element in the scene, so it must not keep a target that has been
    // released.
    if (engine::render::Camera* cam = _cam.Get()) {
        cam->Target = {};
    }
}

// Creates the system on first use and again after the engine has changed, so a reference kept from
// an earlier call may be dead. With no current engine, an existing instance is kept.
RenderGoInUISys& RenderGoInUISys::Instance() {
    std::unique_ptr<RenderGoInUISys>& slot = Slot();
    const engine::Engine* engine = engine::Engine::Current();
    // A system left over from another engine (tests build many) holds nothing of this one.
    if (slot && engine != nullptr && slot->_engineSerial != engine->Serial()) {
        slot.reset();
    }
    if (!slot) {
        slot.reset(new RenderGoInUISys());
    }
    return *slot;
}

bool RenderGoInUISys::HasInstance() {
    return Slot() != nullptr;
}

RenderGoInUISys::RenderGoInUISys() {
    if (const engine::Engine* engine = engine::Engine::Current()) {
        _engineSerial = engine->Serial();
    }
    engine::GameObject* root = engine::GameObject::Create(RootName);
    // Elements are placed relative to this far corner, well apart from anything near the world's
    // origin.
    root->GetTransform().SetLocalPosition({1000.0f, 1000.0f, 1000.0f});
    _rootGo = root;
}

// The name alone is the key: asking again with a different template returns the element built the
// first time.
RenderGoInUIElement& RenderGoInUISys::GetElement(const std::string& name,
                                                 const std::string& goTemplate) {
    if (auto it = _elementDict.find(name); it != _elementDict.end()) {
        return *it->second;
    }
    engine::GameObject* root = _rootGo.Get();
    // Elements line up along x by creation order: the first at 0, the second at PosXInterval, the
    // third at twice that, which keeps each model apart from its neighbours' cameras.
    const glm::vec3 position(static_cast<float>(_elementDict.size()) * PosXInterval, 0.0f, 0.0f);
    auto element = std::make_unique<RenderGoInUIElement>(
        name, goTemplate, _defaultData, root != nullptr ? &root->GetTransform() : nullptr,
        position);
    // Taken before the pointer moves into the dictionary; the element itself stays put on the
    // heap, so the reference holds until the dictionary is cleared.
    RenderGoInUIElement& out = *element;
    _elementDict.emplace(name, std::move(element));
    return out;
}

void RenderGoInUISys::ClearElementDict() {
    for (auto& [name, element] : _elementDict) {
        element->Destroy();
    }
    _elementDict.clear();
}

// Textures are released first, while the cameras can still be reached to drop their targets;
// destroying the root then takes the elements' objects with it.
void RenderGoInUISys::Destroy() {
    ClearElementDict();
    if (engine::GameObject* root = _rootGo.Get()) {
        engine::Destroy(root);
    }
    _rootGo = {};
    std::unique_ptr<RenderGoInUISys>& slot = Slot();
    if (slot.get() == this) {
        slot.reset();  // deletes this: nothing may follow
    }
}

}  // namespace game
