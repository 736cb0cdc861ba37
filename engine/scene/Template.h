// Templates ("prefabs"): a named builder function plus the authored values it reads.
// Instantiate runs the builder and places the new object.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class Transform;

struct Template {
    std::string Name;
    nlohmann::json Values = nlohmann::json::object();
    // Creates the object tree (root first) from this template; may read Values.
    std::function<GameObject*(const Template&)> Build;
};

// Builds `tpl`, parents it under `parent` (nullptr = scene root) and sets its world pose.
// Answers nullptr (logged) when the template has no builder or the builder made nothing.
GameObject* Instantiate(const Template& tpl, const glm::vec3& position = glm::vec3(0.0f),
                        const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                        Transform* parent = nullptr);
// Builds `tpl` as a child of `parent` keeping the template's local pose.
GameObject* Instantiate(const Template& tpl, Transform* parent);

// Templates by name, so authored data can refer to them.
class TemplateRegistry {
public:
    void Register(std::shared_ptr<const Template> tpl);
    const Template* Find(const std::string& name) const;

private:
    std::map<std::string, std::shared_ptr<const Template>> _templates;
};

}  // namespace engine
