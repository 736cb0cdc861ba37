// Templates: builder with authored values, placement under a parent, builders that fail.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"

namespace {

// Builds objects from templates: a template carries a name, authored values and a Build function,
// and Instantiate calls that function, then places the result in world space under an optional
// parent. A builder that is absent or throws gives null and a log line instead of an exception.
struct Size : engine::Component {
    float Radius = 0.0f;
};

engine::Template TreeTemplate() {
    engine::Template t;
    t.Name = "Tree";
    t.Values = {{"radius", 0.75}};
    // Reads from self rather than capturing t, a local that is gone once this function returns.
    t.Build = [](const engine::Template& self) {
        auto* go = engine::GameObject::Create(self.Name);
        go->AddComponent<Size>()->Radius = self.Values.value("radius", 0.0f);
        engine::GameObject::Create("Crown", go)->GetTransform().SetLocalPosition({0, 2, 0});
        return go;
    };
    return t;
}

TEST(Template, InstantiateBuildsAndPlacesUnderParent) {
    engine::Engine eng;
    auto* parent = engine::GameObject::Create("MapRoot");
    parent->GetTransform().SetPosition({10, 0, 0});
    const engine::Template tpl = TreeTemplate();
    // The position is in world space: 12 - 10 leaves a local x of 2 under the parent, and Crown
    // sits 2 above at (12, 2, 3).
    engine::GameObject* tree =
        engine::Instantiate(tpl, {12, 0, 3}, glm::quat(1, 0, 0, 0), &parent->GetTransform());
    ASSERT_NE(tree, nullptr);
    EXPECT_FLOAT_EQ(tree->GetComponent<Size>()->Radius, 0.75f);
    EXPECT_EQ(tree->GetTransform().Parent(), &parent->GetTransform());
    EXPECT_EQ(tree->GetTransform().LocalPosition(), glm::vec3(2, 0, 3));
    EXPECT_EQ(tree->GetTransform().Find("Crown")->Position(), glm::vec3(12, 2, 3));

    eng.Templates().Register(std::make_shared<engine::Template>(tpl));
    ASSERT_NE(eng.Templates().Find("Tree"), nullptr);
    EXPECT_EQ(eng.Templates().Find("Bush"), nullptr);
}

TEST(Template, BrokenBuildersAnswerNoneWithALogLine) {
    engine::Engine eng;
    engine::LogCapture capture;
    engine::Template none;
    none.Name = "Empty";
    engine::Template throws;
    throws.Name = "Throws";
    // The return type is spelled out because a body that only throws would deduce void.
    throws.Build = [](const engine::Template&) -> engine::GameObject* {
        throw std::runtime_error("bad values");
    };
    EXPECT_EQ(engine::Instantiate(none), nullptr);
    EXPECT_EQ(engine::Instantiate(throws), nullptr);
    EXPECT_TRUE(capture.Contains("template 'Empty' has no builder"));
    EXPECT_TRUE(capture.Contains("template 'Throws' failed to build: bad values"));
}

}  // namespace
