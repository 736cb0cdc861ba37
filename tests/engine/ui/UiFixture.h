// A small interface world for the kit's tests: a fresh engine whose input hook hands a test
// input state to the kit, a 1280 x 720 viewport, builders for nodes and events that run one
// frame each, with the null renderer and the fixed-metrics fonts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui::uitest {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        engine.SetInputHook([this] { ProcessInput(input, viewport); });
        SetViewport({1280, 720});
    }

    void SetViewport(glm::ivec2 size, float uiScale = 1.0f) {
        viewport.PixelSize = size;
        viewport.UiScale = uiScale;
        // Queries between frames lay out against this too.
        std::vector<render::UiQuad> ignored;
        CollectUi(ignored, viewport);
    }

    GameObject* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        GameObject* o = GameObject::Create(name);
        o->AddComponent<Canvas>()->SortOrder = sortOrder;
        return o;
    }

    // A node with anchors and pivot at `anchor`, a fixed size and an offset from that point.
    GameObject* MakeNode(GameObject* parent, const std::string& name, glm::vec2 anchor,
                         glm::vec2 size, glm::vec2 position = glm::vec2(0.0f)) {
        GameObject* o = GameObject::Create(name, parent);
        o->AddComponent<RectTransform>()->Place(anchor, size, position);
        return o;
    }

    Image* MakeImage(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
                     glm::vec2 position = glm::vec2(0.0f)) {
        return MakeNode(parent, name, anchor, size, position)->AddComponent<Image>();
    }

    // --- one frame of input --------------------------------------------------------------
    void Frame(const std::vector<InputEvent>& events = {}) {
        input.BeginFrame();
        for (const InputEvent& e : events) {
            input.Apply(e);
        }
        engine.Step();
    }

    static InputEvent Mouse(InputEvent::Type kind, glm::vec2 at,
                            MouseButton button = MouseButton::Left) {
        InputEvent e;
        e.Kind = kind;
        e.Position = at;
        e.Button = button;
        return e;
    }
    static InputEvent Move(glm::vec2 at) { return Mouse(InputEvent::Type::MouseMove, at); }
    static InputEvent Down(glm::vec2 at) { return Mouse(InputEvent::Type::MouseDown, at); }
    static InputEvent Up(glm::vec2 at) { return Mouse(InputEvent::Type::MouseUp, at); }
    static InputEvent Touch(InputEvent::Type kind, std::int64_t finger, glm::vec2 at) {
        InputEvent e;
        e.Kind = kind;
        e.Finger = finger;
        e.Position = at;
        return e;
    }
    static InputEvent KeyDown(Key key, bool repeat = false) {
        InputEvent e;
        e.Kind = InputEvent::Type::KeyDown;
        e.KeyCode = key;
        e.Repeat = repeat;
        return e;
    }
    static InputEvent KeyUp(Key key) {
        InputEvent e;
        e.Kind = InputEvent::Type::KeyUp;
        e.KeyCode = key;
        return e;
    }
    static InputEvent Pad(PadButton button, bool down = true) {
        InputEvent e;
        e.Kind = down ? InputEvent::Type::PadButtonDown : InputEvent::Type::PadButtonUp;
        e.Pad = button;
        return e;
    }
    static InputEvent Axis(PadAxis axis, float value) {
        InputEvent e;
        e.Kind = InputEvent::Type::PadAxisMotion;
        e.Axis = axis;
        e.Value = value;
        return e;
    }
    static InputEvent TextEvent(const std::string& text, bool composition = false) {
        InputEvent e;
        e.Kind = composition ? InputEvent::Type::TextEditing : InputEvent::Type::TextInput;
        e.Text = text;
        return e;
    }

    // Press and release at one point within one frame.
    void Click(glm::vec2 at) { Frame({Move(at), Down(at), Up(at)}); }
    // Press at `from`, move to `to` over a few frames, release there.
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 4) {
        Frame({Move(from), Down(from)});
        for (int i = 1; i <= steps; ++i) {
            Frame({Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)))});
        }
        Frame({Up(to)});
    }

    std::vector<render::UiQuad> Draw() {
        std::vector<render::UiQuad> out;
        CollectUi(out, viewport);
        return out;
    }

    static render::RectPx RectOf(GameObject* o) {
        auto r = o->GetComponent<RectTransform>()->PixelRect();
        EXPECT_TRUE(r.has_value()) << o->Name();
        return r.value_or(render::RectPx{});
    }

    Engine engine;
    InputState input;
    UiViewport viewport;
};

inline void ExpectRect(const render::RectPx& got, const render::RectPx& want,
                       float tolerance = 0.01f) {
    EXPECT_NEAR(got.X, want.X, tolerance);
    EXPECT_NEAR(got.Y, want.Y, tolerance);
    EXPECT_NEAR(got.W, want.W, tolerance);
    EXPECT_NEAR(got.H, want.H, tolerance);
}

}  // namespace engine::ui::uitest
