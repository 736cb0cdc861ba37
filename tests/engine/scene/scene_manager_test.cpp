// Scene loads: applied at frame end, keep only kept-across-loads trees, notify after build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace {

using engine::GameObject;
using engine::SceneManager;

// Loads a registered scene and checks, through strings pushed into one list, the order of events:
// old objects go, the builder runs, then the loaded callback fires. Load queues the change, and
// the next Step applies it. Objects are looked up by name, so the reused name tells at build time
// whether the old one is gone.
TEST(SceneManager, LoadReplacesAllButKeptObjects) {
    engine::Engine eng;
    std::vector<std::string> seen;
    SceneManager::Register("Battle_Dev", [&] {
        seen.push_back(engine::Find("地底层") == nullptr ? "built-clean" : "old-left");
        GameObject::Create("地底层");
    });
    int token = 0;
    SceneManager::SceneLoaded().Add(&token, [&](const std::string& name,
                                                engine::LoadSceneMode mode) {
        seen.push_back("loaded " + name + (mode == engine::LoadSceneMode::Single ? " single" : ""));
        seen.push_back(engine::Find("地底层") != nullptr ? "after-build" : "before-build");
    });
    GameObject* kept = GameObject::Create("Singleton");
    GameObject* keptChild = GameObject::Create("MonoController", kept);
    engine::DontDestroyOnLoad(kept);
    GameObject::Create("地底层");
    // Nested under an unmarked root, so its loss shows that whole trees are removed.
    GameObject* child = GameObject::Create("DBlock", GameObject::Create("Terrain"));
    // Reads null once the object is gone, where the raw child pointer would dangle.
    engine::Handle<GameObject> childHandle(child);

    ASSERT_TRUE(SceneManager::Load("Battle_Dev"));
    EXPECT_TRUE(seen.empty());  // nothing happens until the frame ends
    EXPECT_NE(engine::Find("DBlock"), nullptr);
    eng.Step();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"built-clean", "loaded Battle_Dev single", "after-build"}));
    EXPECT_EQ(childHandle.Get(), nullptr);
    EXPECT_EQ(engine::Find("Singleton"), kept);
    EXPECT_EQ(engine::Find("MonoController"), keptChild);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Battle_Dev");
    // Singleton, its child MonoController and the newly built object; the mark on the root covered
    // the child.
    EXPECT_EQ(eng.ObjectCount(), 3u);
}

TEST(SceneManager, UnknownSceneIsRefused) {
    engine::Engine eng;
    GameObject::Create("stays");
    EXPECT_FALSE(SceneManager::Load("Nowhere"));
    eng.Step();
    EXPECT_NE(engine::Find("stays"), nullptr);
}

TEST(SceneManager, FindSkipsInactiveObjects) {
    engine::Engine eng;
    GameObject* parent = GameObject::Create("Parent");
    GameObject::Create("DeadTrigger", parent);
    // Hides the child too, though its own active flag was not touched.
    parent->SetActive(false);
    EXPECT_EQ(engine::Find("DeadTrigger"), nullptr);
    parent->SetActive(true);
    EXPECT_NE(engine::Find("DeadTrigger"), nullptr);
}

}  // namespace
