// What the robot brain needs of its digger and of the battle around it, as two narrow
// interfaces: the brain reads positions and writes a wanted direction, nothing else.
#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace game {

// The digger a brain steers (or watches, when it is the chased one).
class AIBody {
public:
    virtual ~AIBody() = default;
    virtual int PId() const = 0;
    virtual int CurLvId() const = 0;
    virtual glm::vec3 Position() const = 0;
    virtual glm::vec3 Forward() const = 0;  // current heading, unit length
    virtual glm::vec3 MoveDir() const = 0;  // the wanted direction (`CurOpMoveDir`)
    virtual void SetMoveDir(const glm::vec3& dir) = 0;
    virtual void DoCheatExp(int getExp) = 0;
    virtual std::string ObjectName() const = 0;  // for log lines
};

// The battle as a brain sees it. Every random draw of the brain goes through `RangeFloat` /
// `RangeInt`, so a seeded battle replays exactly.
class AIWorld {
public:
    virtual ~AIWorld() = default;
    // Diggers other than `mePId`, not dead, within `radius` (3D) of `mePos`, in battle order.
    virtual std::vector<AIBody*> PlayersByRadius(int mePId, const glm::vec3& mePos,
                                                 float radius) = 0;
    virtual bool IsHole(float x, float z) = 0;
    // The middle of the field, on the ground: where a robot boxed in by holes heads.
    virtual glm::vec3 MapMiddle() const = 0;
    // Whether a world position projects inside the main camera's view.
    virtual bool IsOnScreen(const glm::vec3& pos) = 0;
    virtual float TimeScale() const = 0;
    virtual float RangeFloat(float a, float b) = 0;  // uniform in [a, b], both ends included
    virtual int RangeInt(int a, int b) = 0;          // uniform in [a, b), b excluded
};

}  // namespace game
