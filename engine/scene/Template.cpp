// Template instantiation and the by-name registry.
#include "engine/scene/Template.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {
// Turns templates into game objects and looks templates up by name. Both Instantiate overloads go
// through BuildTemplate, which logs a missing builder, an exception or an empty result and answers
// nullptr, so callers need only that one check.
GameObject* BuildTemplate(const Template& tpl) {
    if (!tpl.Build) {
        Log().error("template '{}' has no builder", tpl.Name);
        return nullptr;
    }
    GameObject* made = nullptr;
    try {
        made = tpl.Build(tpl);
    } catch (const std::exception& ex) {
        Log().error("template '{}' failed to build: {}", tpl.Name, ex.what());
        return nullptr;
    }
    if (made == nullptr) {
        Log().error("template '{}' built nothing", tpl.Name);
    }
    return made;
}
}  // namespace

GameObject* Instantiate(const Template& tpl, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    GameObject* made = BuildTemplate(tpl);
    if (made == nullptr) {
        return nullptr;
    }
    Transform& t = made->GetTransform();
    // Parenting comes before the position and rotation, so these are applied to the object in its
    // final place in the tree.
    if (parent != nullptr) {
        t.SetParent(parent, false);
    }
    t.SetPosition(position);
    t.SetRotation(rotation);
    return made;
}

// Sets no position or rotation, leaving those to the builder.
GameObject* Instantiate(const Template& tpl, Transform* parent) {
    GameObject* made = BuildTemplate(tpl);
    if (made != nullptr && parent != nullptr) {
        made->GetTransform().SetParent(parent, false);
    }
    return made;
}

void TemplateRegistry::Register(std::shared_ptr<const Template> tpl) {
    // A null template is ignored, and a known name gets the new template.
    if (tpl) {
        _templates[tpl->Name] = std::move(tpl);
    }
}

const Template* TemplateRegistry::Find(const std::string& name) const {
    auto it = _templates.find(name);
    // The raw pointer carries no share of ownership.
    return it != _templates.end() ? it->second.get() : nullptr;
}

}  // namespace engine
