// Pointer routing: hit testing through anchors and scaling in reverse draw order, raycast
// flags, enter/exit chains, click versus drag, touches, scrolling, and controls destroyed by
// their own handlers.
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui::uitest {
namespace {

// Feeds pointer, touch, wheel and key events through the kit and checks who hears them. Frame
// applies its events to the input state and steps the engine, whose input hook passes them to the
// kit; the kit finds the target under each pointer and calls its handlers. Recorders write what
// they hear through this shared pointer, and buttons add their names to the fixture's clicks list.
// The pointer is set while a fixture exists, so recorders must not get events outside that time.
std::vector<std::string>* g_log = nullptr;

// Notes every pointer event it receives as "<object>.<event>".
struct Recorder : Component,
                  IPointerEnterHandler,
                  IPointerExitHandler,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler {
    void Note(const char* what) { g_log->push_back(GetGameObject().Name() + "." + what); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
};

// Takes drags and scrolls but no presses or clicks, so on a parent it competes with a button below
// it for the same press.
struct DragRecorder : Component, IBeginDragHandler, IDragHandler, IEndDragHandler, IScrollHandler {
    void Note(const char* what) { g_log->push_back(GetGameObject().Name() + "." + what); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    void OnScroll(PointerEventData& e) override {
        Note("scroll");
        // The log holds names alone, so the amount is kept here for comparison.
        LastScroll = e.ScrollDelta;
    }
    glm::vec2 LastScroll{0.0f};
};

class EventSystemTest : public UiFixture {
protected:
    EventSystemTest() { g_log = &log; }
    // Runs before the log member is destroyed, so the global does not outlive what it points to.
    ~EventSystemTest() override { g_log = nullptr; }

    Button* MakeButton(GameObject* parent, const std::string& name, glm::vec2 anchor,
                       glm::vec2 size, glm::vec2 position = glm::vec2(0.0f)) {
        Image* image = MakeImage(parent, name, anchor, size, position);
        auto* button = image->GetGameObject().AddComponent<Button>();
        // The name is copied into the handler because the parameter is a reference that may end
        // with the call; this serves as the listener's key.
        button->OnClick.Add(this, [this, name] { clicks.push_back(name); });
        return button;
    }
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }

    std::vector<std::string> log;
    std::vector<std::string> clicks;
};

TEST_F(EventSystemTest, HitTestingFollowsAnchorsAndCanvasScaling) {
    GameObject* canvas = MakeCanvas();
    Button* corner = MakeButton(canvas, "corner", {1, 1}, {200, 80}, {-20, -20});
    struct Case {
        glm::ivec2 Size;
        float Scale;  // pixels per logical pixel (Expand mode)
    };
    const std::vector<Case> cases = {
        {{1280, 720}, 1.0f},
        {{2560, 1440}, 2.0f},
        {{1920, 720}, 1.0f},     // wide
        {{720, 1280}, 0.5625f},  // tall
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Size.x) + "x" + std::to_string(c.Size.y));
        SetViewport(c.Size);
        Frame();
        // The corner button's bottom-right corner is 20 logical pixels in from the window's.
        const glm::vec2 inner = glm::vec2(c.Size) - glm::vec2(20.5f) * c.Scale;
        // Half a logical pixel either side of each edge: 20.5 from the window corner is inside and
        // 19.5 outside. At scale 2 in a 2560 wide window the edge is at 2520, and the points fall
        // at 2519 and 2521.
        const glm::vec2 outer = glm::vec2(c.Size) - glm::vec2(19.5f) * c.Scale;
        // The opposite corner lies 20 + 200 and 20 + 80 logical pixels in, so 219.5 and 99.5 are
        // inside while 220.5 and 100.5 are outside.
        const glm::vec2 farCorner = glm::vec2(c.Size) - glm::vec2(219.5f, 99.5f) * c.Scale;
        const glm::vec2 beyond = glm::vec2(c.Size) - glm::vec2(220.5f, 100.5f) * c.Scale;
        GameObject* button = &corner->GetGameObject();
        EXPECT_EQ(EventSystem::Current().RaycastTop(inner), button);
        EXPECT_EQ(EventSystem::Current().RaycastTop(farCorner), button);
        EXPECT_EQ(EventSystem::Current().RaycastTop(outer), nullptr);
        EXPECT_EQ(EventSystem::Current().RaycastTop(beyond), nullptr);
        clicks.clear();
        Click(inner);
        EXPECT_EQ(clicks, std::vector<std::string>{"corner"});
    }
}

TEST_F(EventSystemTest, TheTopmostTargetWinsAndFlagsLetPointersThrough) {
    GameObject* low = MakeCanvas("low", 0);
    GameObject* high = MakeCanvas("high", 1);
    MakeButton(low, "under", {0.5f, 0.5f}, {300, 300});
    Button* back = MakeButton(high, "back", {0.5f, 0.5f}, {200, 200});
    Button* front = MakeButton(high, "front", {0.5f, 0.5f}, {100, 100});
    const glm::vec2 centre{640, 360};
    EventSystem& events = EventSystem::Current();
    Frame();
    EXPECT_EQ(events.RaycastTop(centre), &front->GetGameObject());
    // The three squares reach 150, 100 and 50 pixels from the centre, so 75 to the left misses
    // front and 125 misses back as well.
    EXPECT_EQ(events.RaycastTop({640 - 75, 360}), &back->GetGameObject());
    EXPECT_EQ(events.RaycastTop({640 - 125, 360})->Name(), "under");
    // A label over a button: not a raycast target, so the button still takes the press.
    front->GetGameObject().GetComponent<Image>()->RaycastTarget = false;
    Frame();
    EXPECT_EQ(events.RaycastTop(centre), &back->GetGameObject());
    // A group that blocks no raycasts lets the lower canvas take them.
    high->AddComponent<CanvasGroup>()->BlocksRaycasts = false;
    Frame();
    EXPECT_EQ(events.RaycastTop(centre)->Name(), "under");
    // Hidden objects are never hit.
    low->SetActive(false);
    Frame();
    // The high canvas is still shown, but its group keeps letting pointers through, so nothing is
    // left to hit.
    EXPECT_EQ(events.RaycastTop(centre), nullptr);
}

TEST_F(EventSystemTest, MasksHideTheHitsOfWhatTheyClip) {
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeNode(canvas, "view", {0, 0}, {200, 100}, {0, 0});
    view->AddComponent<Mask>();
    // Three times as tall as the view, so y = 150 is inside the item but below the clipped area.
    MakeButton(view, "item", {0, 0}, {100, 300});
    Frame();
    EXPECT_EQ(EventSystem::Current().RaycastTop({50, 50})->Name(), "item");
    EXPECT_EQ(EventSystem::Current().RaycastTop({50, 150}), nullptr);
}

TEST_F(EventSystemTest, EnterAndExitFollowTheChainOfHoveredObjects) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = &MakeImage(canvas, "panel", {0, 0}, {400, 200})->GetGameObject();
    panel->AddComponent<Recorder>();
    MakeImage(panel, "a", {0, 0}, {100, 100})->GetGameObject().AddComponent<Recorder>();
    MakeImage(panel, "b", {1, 0}, {100, 100})->GetGameObject().AddComponent<Recorder>();
    Frame({Move({50, 50})});
    // The deepest object comes first, then its parent.
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "panel.enter"}));
    log.clear();
    Frame({Move({350, 50})});
    // Panel contains both, so moving between its children brings it neither an exit nor an enter.
    EXPECT_EQ(log, (std::vector<std::string>{"a.exit", "b.enter"}));
    log.clear();
    Frame({Move({900, 500})});
    EXPECT_EQ(log, (std::vector<std::string>{"b.exit", "panel.exit"}));
    log.clear();
    // A window opening under a still mouse is entered without the mouse moving.
    MakeImage(canvas, "popup", {1, 1}, {500, 300})->GetGameObject().AddComponent<Recorder>();
    // Popup covers x from 780 and y from 420, which takes in the resting mouse at (900, 500).
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"popup.enter"}));
}

TEST_F(EventSystemTest, PressAndReleaseInOneFrameClickAndReleasingElsewhereDoesNot) {
    GameObject* canvas = MakeCanvas();
    MakeButton(canvas, "ok", {0.5f, 0.5f}, {200, 80})->GetGameObject().AddComponent<Recorder>();
    // The press starts and ends before a single Step, so the events must be handled in order; the
    // final button state alone would show no press.
    Click({640, 360});
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
    EXPECT_EQ(Count("ok.down"), 1);
    EXPECT_EQ(Count("ok.up"), 1);
    // Moving about on a plain button (no drag handler around it) still clicks.
    clicks.clear();
    // The button spans 540 to 740 by 320 to 400, so both ends are inside it.
    Drag({560, 340}, {700, 380});
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
    // Let go outside: no click, but the button still hears the release.
    clicks.clear();
    log.clear();
    Drag({640, 360}, {640, 600});
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(Count("ok.up"), 1);
    // Right button presses do not click buttons.
    clicks.clear();
    Frame({Mouse(InputEvent::Type::MouseDown, {640, 360}, MouseButton::Right),
           Mouse(InputEvent::Type::MouseUp, {640, 360}, MouseButton::Right)});
    EXPECT_TRUE(clicks.empty());
}

TEST_F(EventSystemTest, DragToleranceDecidesBetweenAClickAndAScrollInLogicalPixels) {
    struct Case {
        glm::ivec2 Window;
        float MovePx;
        bool Clicks;
    };
    // 10 logical pixels: 10 window pixels at 1280 x 720, 20 at 2560 x 1440.
    const std::vector<Case> cases = {
        {{1280, 720}, 0.0f, true},   {{1280, 720}, 9.5f, true},    {{1280, 720}, 10.5f, false},
        {{2560, 1440}, 15.0f, true}, {{2560, 1440}, 21.0f, false},
    };
    GameObject* canvas = MakeCanvas();
    GameObject* list = MakeNode(canvas, "list", {0.5f, 0.5f}, {600, 400});
    // A drag handler above the button is what lets movement take the press away from it.
    list->AddComponent<DragRecorder>();
    MakeButton(list, "item", {0.5f, 0.5f}, {300, 100})->GetGameObject().AddComponent<Recorder>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Window.x) + " " + std::to_string(c.MovePx));
        SetViewport(c.Window);
        const glm::vec2 centre = glm::vec2(c.Window) * 0.5f;
        clicks.clear();
        log.clear();
        // Moves half way, then the whole way. At 2560 x 1440 the scale is 2, so 15 pixels are 7.5
        // logical and still a click, while 21 are 10.5 and start a drag.
        Drag(centre, centre + glm::vec2(0, c.MovePx), 2);
        EXPECT_EQ(clicks.size(), c.Clicks ? 1u : 0u);
        EXPECT_EQ(Count("list.begin"), c.Clicks ? 0 : 1);
        EXPECT_EQ(Count("list.end"), c.Clicks ? 0 : 1);
        // The item hears its release exactly once either way (at the drag's start, or at the
        // end).
        EXPECT_EQ(Count("item.up"), 1);
    }
}

TEST_F(EventSystemTest, FocusLossLetsGoOfAPressWithoutAClick) {
    GameObject* canvas = MakeCanvas();
    MakeButton(canvas, "ok", {0.5f, 0.5f}, {200, 80})->GetGameObject().AddComponent<Recorder>();
    Frame({Move({640, 360}), Down({640, 360})});
    // Done by hand because Frame can only apply events, and the release comes from ReleaseAll.
    input.BeginFrame();
    input.ReleaseAll();  // what the window does when it loses focus
    engine.Step();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(Count("ok.up"), 1);
    Click({640, 360});  // and the next real click works
    EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
}

TEST_F(EventSystemTest, TouchesArePointersOfTheirOwnAndHoverOnlyWhileDown) {
    GameObject* canvas = MakeCanvas();
    MakeButton(canvas, "left", {0, 0.5f}, {200, 200}, {100, 0})
        ->GetGameObject()
        .AddComponent<Recorder>();
    MakeButton(canvas, "right", {1, 0.5f}, {200, 200}, {-100, 0});
    using T = InputEvent::Type;
    Frame({Touch(T::TouchDown, 7, {200, 360}), Touch(T::TouchDown, 9, {1080, 360})});
    EXPECT_EQ(Count("left.enter"), 1);
    // Lifting one finger clicks its own button while the other finger's press stays open.
    Frame({Touch(T::TouchUp, 9, {1080, 360})});
    EXPECT_EQ(clicks, std::vector<std::string>{"right"});
    Frame({Touch(T::TouchUp, 7, {200, 360})});
    EXPECT_EQ(clicks, (std::vector<std::string>{"right", "left"}));
    // A lifted touch hovers over nothing, unlike a mouse, which stays where it is.
    EXPECT_EQ(Count("left.exit"), 1);
}

TEST_F(EventSystemTest, TheWheelScrollsWhatIsUnderTheMouse) {
    GameObject* canvas = MakeCanvas();
    GameObject* list = &MakeImage(canvas, "list", {0.5f, 0.5f}, {400, 400})->GetGameObject();
    list->AddComponent<DragRecorder>();
    // Lies under the mouse but has no scroll handler, so the event goes up to the list.
    MakeImage(list, "row", {0.5f, 0.5f}, {300, 50});
    InputEvent wheel;
    wheel.Kind = InputEvent::Type::MouseWheel;
    wheel.Wheel = {0, -2};
    Frame({Move({640, 360}), wheel});
    EXPECT_EQ(Count("list.scroll"), 1);
    EXPECT_EQ(list->GetComponent<DragRecorder>()->LastScroll, glm::vec2(0, -2));
    // Outside the list, which spans 440 to 840 by 160 to 560.
    Frame({Move({10, 10}), wheel});
    EXPECT_EQ(Count("list.scroll"), 1);
}

TEST_F(EventSystemTest, AButtonDestroyedByItsOwnClickIsSafeAndNothingElseReactsToThatPress) {
    GameObject* canvas = MakeCanvas();
    MakeButton(canvas, "under", {0.5f, 0.5f}, {300, 300});
    Button* closing = MakeButton(canvas, "close", {0.5f, 0.5f}, {200, 80});
    closing->GetGameObject().AddComponent<Recorder>();
    int closes = 0;
    // Runs beside the handler from MakeButton, under a key of its own. The raw pointer is still
    // good here because the destroyed object stays until the frame ends.
    closing->OnClick.Add(&closes, [&closes, closing] {
        ++closes;
        Destroy(&closing->GetGameObject());
    });
    Handle<GameObject> handle(&closing->GetGameObject());
    // Two clicks in one frame: the second one finds the button already on its way out.
    Frame({Move({640, 360}), Down({640, 360}), Up({640, 360}), Down({640, 360}), Up({640, 360})});
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(handle.Get(), nullptr);  // swept at the end of that frame
    // The second press passes the dying button and lands on the one beneath it.
    EXPECT_EQ(clicks, (std::vector<std::string>{"close", "under"}));
    EXPECT_EQ(EventSystem::Current().SelectedObject()->Name(), "under");
    // The next frames hover, press and navigate over the stale handles without trouble.
    clicks.clear();
    Frame({Move({645, 365})});
    Click({640, 360});
    // Enter presses the selected button, which gives the second click; Down finds no other button
    // to move to.
    Frame({KeyDown(Key::Down), KeyDown(Key::Enter)});
    EXPECT_EQ(clicks, (std::vector<std::string>{"under", "under"}));
}

TEST_F(EventSystemTest, AHandlerThatThrowsIsLoggedAndTheFrameGoesOn) {
    GameObject* canvas = MakeCanvas();
    Button* bad = MakeButton(canvas, "bad", {0.5f, 0.5f}, {200, 80});
    bad->OnClick.Add(&log, [] { throw std::runtime_error("broken handler"); });
    Click({640, 360});
    EXPECT_EQ(clicks, std::vector<std::string>{"bad"});
    // A second click shows that the throw left the pointer and the button working.
    Click({640, 360});
    EXPECT_EQ(clicks.size(), 2u);
}

}  // namespace
}  // namespace engine::ui::uitest
