// Animation controllers: authored data with its faults reported, transitions on triggers, bools,
// floats and exit times, cross-fades, poses on named parts, and no work while unseen.
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine::anim {
namespace {

// Rest and Work hold the arm at offsets 0 and 2, so its height shows how far a fade has come. The
// scale channel of Hop names no part and therefore moves the model itself. The two Pose conditions
// never hold together: 1 picks PoseA and 2 picks PoseB.
const char* kController = R"({
  "Parameters": {"Go": "Trigger", "Busy": "Bool", "Pose": "Float"},
  "DefaultState": "Rest",
  "States": [
    {"Name": "Rest", "Clip": "Still"},
    {"Name": "Work", "Clip": "Lift"},
    {"Name": "Jump", "Clip": "Hop", "Loop": false},
    {"Name": "PoseA"},
    {"Name": "PoseB"}
  ],
  "Transitions": [
    {"From": "Any", "To": "Jump", "When": ["Go"], "Fade": 0},
    {"From": "Jump", "To": "Rest", "ExitTime": 1.0, "Fade": 0},
    {"From": "Rest", "To": "Work", "When": ["Busy"], "Fade": 0.5},
    {"From": "Work", "To": "Rest", "When": ["!Busy"], "Fade": 0},
    {"From": "Any", "To": "PoseA", "When": ["Pose == 1"], "Fade": 0},
    {"From": "Any", "To": "PoseB", "When": ["Pose > 1.5"], "Fade": 0}
  ],
  "Clips": {
    "Still": {"Channels": [{"Part": "Arm", "Channel": "Position.y", "Offset": 0}]},
    "Lift": {"Channels": [{"Part": "Arm", "Channel": "Position.y", "Offset": 2}]},
    "Hop": {"Length": 0.5, "Channels": [
      {"Channel": "Scale.y", "Keys": [[0, 1], [0.25, 0.5], [0.5, 1]]},
      {"Part": "Arm", "Channel": "Rotation.z", "Spin": 360}]}
  }
})";

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        std::vector<std::string> errors;
        _controller = ParseController(nlohmann::json::parse(kController), "Test", errors);
        // The message after << is built when the check fails and not before, so front() is not
        // called on an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        _model = GameObject::Create("Model");
        // The arm sits two levels below the model, so its channels must find it by name through
        // Body, not just among direct children.
        _arm = GameObject::Create("Arm", GameObject::Create("Body", _model));
        // A rest position other than zero tells an offset added to the rest pose from one that
        // replaces it: Lift must give 1 + 2 = 3, not 2.
        _arm->GetTransform().SetLocalPosition({1, 1, 0});
        _animator = _model->AddComponent<Animator>();
        _animator->SetController(_controller);
    }

    // Declared before the rest, so it is there when the constructor creates the objects and is
    // destroyed last.
    Engine _engine;
    ControllerHandle _controller;
    GameObject* _model;
    GameObject* _arm;
    Animator* _animator;
};

TEST_F(AnimatorTest, TriggersSwitchOnceAndExitTimesReturn) {
    // Evaluate takes a moment on the clock, not a step since the last call. Jump is entered at 0.1
    // here, so 0.35 is 0.25 s into it, where the middle key sets the scale to 0.5.
    _animator->Evaluate(0.0);
    EXPECT_EQ(_animator->CurrentStateName(), "Rest");
    _animator->SetTrigger("Go");
    _animator->Evaluate(0.1);
    EXPECT_EQ(_animator->CurrentStateName(), "Jump");
    EXPECT_FALSE(_animator->IsTriggerSet("Go"));  // consumed
    _animator->Evaluate(0.35);                    // a quarter second into the hop
    EXPECT_NEAR(_model->GetTransform().LocalScale().y, 0.5f, 1e-4f);
    // The exit time counts lengths of the clip: 1.0 of a 0.5 s clip that began at 0.1 falls due at
    // 0.6.
    _animator->Evaluate(0.65);  // the clip has played once: back to rest
    EXPECT_EQ(_animator->CurrentStateName(), "Rest");
    EXPECT_NEAR(_model->GetTransform().LocalScale().y, 1.0f, 1e-4f);
}

TEST_F(AnimatorTest, BoolsCrossFadeAndPartsKeepTheirRestPose) {
    _animator->Evaluate(0.0);
    _animator->SetBool("Busy", true);
    // Evaluated again at the same moment so that the fade starts at exactly 0.0. The state name
    // changes at once, while the pose is still blending.
    _animator->Evaluate(0.0);
    EXPECT_EQ(_animator->CurrentStateName(), "Work");
    _animator->Evaluate(0.25);  // half way through the half-second fade
    EXPECT_NEAR(_arm->GetTransform().LocalPosition().y, 1.0f + 2.0f * 0.5f, 1e-4f);
    // No channel moves x, so it must keep its rest value.
    EXPECT_EQ(_arm->GetTransform().LocalPosition().x, 1.0f);
    _animator->Evaluate(0.5);
    EXPECT_NEAR(_arm->GetTransform().LocalPosition().y, 3.0f, 1e-4f);
    _animator->SetBool("Busy", false);
    // This transition has a fade of 0, so the arm is back at its rest height in the same call.
    _animator->Evaluate(0.6);
    EXPECT_EQ(_animator->CurrentStateName(), "Rest");
    EXPECT_NEAR(_arm->GetTransform().LocalPosition().y, 1.0f, 1e-4f);
}

TEST_F(AnimatorTest, FloatsPickStatesAndAHeldConditionDoesNotRestartItsState) {
    _animator->SetFloat("Pose", 1.0f);
    _animator->Evaluate(0.0);
    EXPECT_EQ(_animator->CurrentStateName(), "PoseA");
    // Pose is still 1, so the transition from Any to PoseA still holds. If it were taken again,
    // the state time would go back to 0.
    _animator->Evaluate(0.2);
    EXPECT_NEAR(_animator->StateTime(), 0.2f, 1e-5f);  // not re-entered every frame
    _animator->SetFloat("Pose", 2.0f);
    _animator->Evaluate(0.3);
    EXPECT_EQ(_animator->CurrentStateName(), "PoseB");
    // Names the controller lacks are ignored.
    _animator->SetTrigger("Unknown");
    _animator->SetBool("Unknown", true);
    EXPECT_FALSE(_animator->GetBool("Unknown"));
}

TEST_F(AnimatorTest, UnconsumedTriggersExpire) {
    _animator->SetFloat("Pose", 1.0f);
    _animator->Evaluate(0.0);  // in PoseA, which nothing leaves on Go... except Any -> Jump
    // At 0 neither Pose condition holds, and PoseA has no transition of its own, so Go is the one
    // thing that could still move the state.
    _animator->SetFloat("Pose", 0.0f);
    _animator->SetTrigger("Go");
    _animator->TriggerLifeSeconds = 0.5f;
    _engine.RunSeconds(1.0);  // the trigger's set time lies a second back now
    // Uses the engine's own clock, against which the age of the trigger is measured. It is about 1
    // s old by now and may live 0.5 s, so Any to Jump must not fire.
    _animator->Evaluate(_engine.GetTime().Time);
    EXPECT_EQ(_animator->CurrentStateName(), "PoseA");
}

TEST_F(AnimatorTest, UnseenModelsAreNotPosed) {
    render::FrameView frame;
    frame.Time = 0.0;
    _animator->SetBool("Busy", true);
    // A camera looking away from the model.
    auto* cameraObject = GameObject::Create("Camera");
    // Cameras look along +z, so from z = 10 the model at the origin is behind this one, and from z
    // = -10 it is in front.
    cameraObject->GetTransform().SetLocalPosition({0, 0, 10});
    auto* camera = cameraObject->AddComponent<render::Camera>();
    render::PassView pass;
    pass.Frame = &frame;
    pass.Cam = camera;
    pass.State = camera->StateFor(100, 100);
    pass.View = render::Frustum(pass.State.Projection * pass.State.View);
    _animator->Prepare(frame, {pass});
    // Busy has been set, but an unseen animator does not even change state.
    EXPECT_EQ(_animator->CurrentStateName(), "Rest");
    cameraObject->GetTransform().SetLocalPosition({0, 0, -10});
    // The pass holds copies of the camera's state and frustum, so both have to be computed again
    // after the move.
    pass.State = camera->StateFor(100, 100);
    pass.View = render::Frustum(pass.State.Projection * pass.State.View);
    _animator->Prepare(frame, {pass});
    // The bool was kept while the model was out of sight and takes effect on the first frame that
    // sees it.
    EXPECT_EQ(_animator->CurrentStateName(), "Work");
}

TEST(AnimatorControllerData, FaultsAreReportedAndOnlyWhatTheyTouchIsDropped) {
    std::vector<std::string> errors;
    const auto ctl = ParseController(nlohmann::json::parse(R"({
      "Parameters": {"Go": "Trigger", "Odd": "Vector"},
      "States": [{"Name": "A", "Clip": "Missing"}, {"Name": "B", "Clip": "C"}, {"Speed": 2}],
      "Transitions": [
        {"From": "A", "To": "B", "When": ["Nope"]},
        {"From": "A", "To": "Nowhere"},
        {"From": "A", "To": "B", "When": ["Go"]}
      ],
      "Clips": {"C": {"Length": -1, "Channels": [
        {"Channel": "Position.w"}, {"Channel": "Twist.x"},
        {"Channel": "Position.x", "Keys": [[1, 0], [0, 1]]},
        {"Part": "P", "Channel": "Rotation.y", "Sine": [10, 2]}]}}
    })"),
                                     "Anims/Broken", errors);
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->Parameters.size(), 1u);
    EXPECT_EQ(ctl->States.size(), 2u);
    // State A is kept although its clip is missing; -1 marks a state without a clip.
    EXPECT_EQ(ctl->States[0].Clip, -1);
    EXPECT_EQ(ctl->Transitions.size(), 1u);
    ASSERT_EQ(ctl->Clips.size(), 1u);
    // A length that is not positive is replaced by 1 second, and the clip is kept.
    EXPECT_EQ(ctl->Clips[0].Length, 1.0f);
    ASSERT_EQ(ctl->Clips[0].Channels.size(), 1u);
    EXPECT_EQ(ctl->Clips[0].Channels[0].Shape, ChannelShape::Sine);
    // One each for the Vector parameter, the missing clip, the nameless state, the unknown
    // condition, the unknown target, the negative length, Position.w, Twist.x and the keys out of
    // order.
    EXPECT_EQ(errors.size(), 9u);
    for (const std::string& e : errors) {
        EXPECT_EQ(e.rfind("Anims/Broken: ", 0), 0u) << e;
    }

    errors.clear();
    // With no state to start in there is nothing to play, so the whole controller is refused, with
    // one message.
    EXPECT_EQ(ParseController(nlohmann::json::parse(R"({"States": []})"), "Anims/Empty", errors),
              nullptr);
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace engine::anim
