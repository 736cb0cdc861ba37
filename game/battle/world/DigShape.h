// The digger's carving shape: a disc where a path starts, then capsules between dig points,
// with the random track marks beside each capsule. Pure geometry; the digger moves it.
#pragma once

#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/battle/world/IClip.h"

namespace game {

// Line through a capsule's segment, with the block-size divisor of the overlap test.
struct DigLine {
    float a = 0;
    float b = 0;
    float c = 0;
    float angle = 0;     // degrees from +x toward +z
    float dividend = 0;  // at most 5/7, so the block term is at least 1.4 × size

    DigLine() = default;
    DigLine(glm::vec2 p1, glm::vec2 p2);

    float GetDistance(glm::vec2 p) const;
};

// Random draws of the track marks: an int in [a, b) and a float in [a, b].
struct TrackDraws {
    std::function<int(int, int)> IntRange;
    std::function<float(float, float)> FloatRange;
};

class DigShape;

// Where a digger's path carving goes: the map's carve, the dig effect and sound, the marks.
class DigPathSink {
public:
    virtual ~DigPathSink() = default;
    virtual void Carve(const DigShape& shape) = 0;
    virtual void PlayDigFx() {}
    virtual void SpawnTrack(const std::vector<glm::vec3>& points) = 0;
};

class DigShape : public IClip {
public:
    enum MoveFlag { Disc = 0, Capsule = 1, Fresh = 2 };

    // Level-driven values, set by the digger.
    float DigRadius = 0.5f;
    float TrackRadius = 0.5f;
    float TrackRadiusOffset = 0;
    float LeftTrackProbability = 0;   // percent
    float RightTrackProbability = 0;  // percent
    int DigSegmentCnt = 12;
    float DigMinDistance = 0.2f;  // travel before a capsule is carved, world units
    // Defaults to the engine's random source, so a seed replays the marks.
    TrackDraws Draws;

    DigShape();

    // One physics step of surface movement with dig point (x, z): the first step after a
    // fresh start carves a disc, later ones a capsule from the last carve point once it is
    // more than DigMinDistance away. `stepSeconds` paces the dig effect (at most every 0.1 s).
    void UpdatePath(glm::vec2 digPoint, float stepSeconds, bool hasDigFxPoint, DigPathSink& sink);

    int MoveFlagValue() const { return _moveFlag; }
    void SetMoveFlag(MoveFlag flag) { _moveFlag = flag; }
    glm::vec2 CurrentDigPos() const { return _currentDigPos; }
    glm::vec2 PreviousDigPos() const { return _previousDigPos; }
    void SetCurrentDigPos(glm::vec2 p) { _currentDigPos = p; }
    void SetPreviousDigPos(glm::vec2 p) { _previousDigPos = p; }
    const DigLine& Line() const { return _digLine; }

    // Disc of DigSegmentCnt points around `center`, from −90° running clockwise.
    void BuildVertices(glm::vec2 center);
    // Capsule from `begin` to `end` (clockwise, DigSegmentCnt + 2 points); returns the track
    // mark positions (x, 0, z) it drew. The list is reused between calls.
    const std::vector<glm::vec3>& BuildVertices(glm::vec2 begin, glm::vec2 end);

    ClipBounds GetBounds() const override;
    const Polygon& GetVertices() const override { return _holeVertices; }
    bool CheckBlockOverlapping(glm::vec2 p, float size) const override;

private:
    // Draws for one cap point; `firstRule` is the either-side rule of a cap's first point.
    void MaybeTrack(glm::vec2 centre, float phiDeg, bool firstRule);

    int _moveFlag = Fresh;
    float _digFXInterval = 0;
    glm::vec2 _currentDigPos{0.0f};
    glm::vec2 _previousDigPos{0.0f};
    DigLine _digLine;
    Polygon _holeVertices;
    std::vector<glm::vec3> _tracks;
};

}  // namespace game
