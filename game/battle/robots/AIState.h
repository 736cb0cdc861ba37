// The robot brain's three states: Dig (wander, carve, now and then decide to chase), Chase (cut
// in just ahead of a chosen digger) and InHole (wander at the bottom until back on the surface).
#pragma once

#include <glm/vec3.hpp>

#include <string>

namespace game {

class AIBrain;

class AIState {
public:
    virtual ~AIState() = default;
    virtual void Init(AIBrain* brain) { _brain = brain; }
    virtual std::string StateName() const { return ""; }
    virtual void EnterState() {}
    virtual void ExitState() {}
    virtual void PerformActions() {}
    virtual void EvaluateTransitions(float /*deltaTime*/) {}

protected:
    AIBrain* _brain = nullptr;
};

class DigAIState : public AIState {
public:
    std::string StateName() const override { return "Dig"; }
    void EnterState() override;
    void PerformActions() override;
    void EvaluateTransitions(float deltaTime) override;

    // Chance in percent that a picked candidate is chased, by the robot's current level.
    int ChaseProbability() const;

private:
    void RandomInput();
    void LeftRightInput();
    bool ChaseDecision();

    float _leftRightWaitedTime = 0.2f;
    float _leftRightRunDuration = 0.2f;
    float _chaseWaitedTime = 0.0f;
    int _leftRightFlag = 0;
};

class ChaseAIState : public AIState {
public:
    std::string StateName() const override { return "Chase"; }
    void EnterState() override { _passedTime = 0.0f; }
    void PerformActions() override;
    void EvaluateTransitions(float deltaTime) override;

private:
    float _passedTime = 0.0f;
    int _leftRightFlag = 0;
};

class InHoleAIState : public AIState {
public:
    std::string StateName() const override { return "InHole"; }
    void EnterState() override { _randomInputWaited = 0.0f; }
    void EvaluateTransitions(float deltaTime) override;

private:
    float _randomInputWaited = 1.0f;
};

// Heading `dir` turned about the vertical axis; positive degrees turn clockwise seen from
// above (from +z toward +x), i.e. to the right of the heading.
glm::vec3 RotateAboutY(const glm::vec3& dir, float degrees);

}  // namespace game
