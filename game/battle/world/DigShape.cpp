// Disc and capsule outlines of the dig shape, its bounds, overlap test and track marks.
#include "game/battle/world/DigShape.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace game {

namespace {

constexpr float kDeg2Rad = 0.017453292f;

// Angles run from +x towards +y: 0 degrees is to the right of the centre, 90 above it.
glm::vec2 OnCircle(glm::vec2 centre, float radius, float phiDeg) {
    const float phi = phiDeg * kDeg2Rad;
    return {centre.x + radius * std::cos(phi), centre.y + radius * std::sin(phi)};
}

}  // namespace

// Holds the line as a*x + b*y + c = 0 with (a, b) a unit normal. From (0, 0) to (3, 4), a is -0.8,
// b is 0.6 and c is 0.
DigLine::DigLine(glm::vec2 p1, glm::vec2 p2) {
    const glm::vec2 d = p2 - p1;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Coinciding points have no direction, and dividing by their zero length would fill the line
    // with NaN.
    if (len > 0 && std::isfinite(len)) {
        a = -d.y / len;
        b = d.x / len;
    }
    c = -(a * p1.x + b * p1.y);
    // -a and b are the sine and cosine of the direction of travel, so this is its heading in
    // degrees, about 53.1 for (3, 4).
    angle = std::atan2(-a, b) * 57.29578f;
    // The sign of d.x / d.y, with d.y = 0 taking the sign of d.x.
    const bool negative = d.y == 0 ? d.x < 0 : (d.x / d.y) < 0;
    const float t = negative ? angle : -angle;
    // Divides the block size in CheckBlockOverlapping: about 0.505 for a line along an axis and
    // 0.714 for a 45-degree diagonal.
    dividend = std::fabs(std::cos((t + 45.0f) * kDeg2Rad) * 0.71428573f);
}

// No division is needed because the normal has unit length.
float DigLine::GetDistance(glm::vec2 p) const {
    return std::fabs(c + a * p.x + b * p.y);
}

DigShape::DigShape() {
    Draws.IntRange = [](int a, int b) { return engine::Random::Global().Range(a, b); };
    Draws.FloatRange = [](float a, float b) { return engine::Random::Global().Range(a, b); };
}

// The first point after a fresh start carves a disc. Later ones carve a capsule from the last
// carved point to the current one.
void DigShape::UpdatePath(glm::vec2 digPoint, float stepSeconds, bool hasDigFxPoint,
                          DigPathSink& sink) {
    if (_moveFlag == Fresh) {
        _moveFlag = Disc;
        _currentDigPos = digPoint;
        BuildVertices(digPoint);
        sink.Carve(*this);
        _previousDigPos = _currentDigPos;
        return;
    }
    _moveFlag = Capsule;
    _currentDigPos = digPoint;
    const glm::vec2 d = _currentDigPos - _previousDigPos;
    // Short steps accumulate until one capsule covers them.
    if (std::sqrt(d.x * d.x + d.y * d.y) <= DigMinDistance) {
        // The previous point is left in place, which is what lets steps add up: with a minimum of
        // 0.2 and steps of 0.08 along a line, the third step carves 0.24.
        return;
    }
    // The outline and line must be rebuilt before Carve, because the sink reads them from this
    // shape.
    const std::vector<glm::vec3>& points = BuildVertices(_previousDigPos, _currentDigPos);
    sink.Carve(*this);
    // Only carving steps count down, so time spent on short steps does not bring the next effect
    // closer.
    _digFXInterval -= stepSeconds;
    if (_digFXInterval <= 0 && hasDigFxPoint) {
        _digFXInterval = 0.1f;
        sink.PlayDigFx();
    }
    sink.SpawnTrack(points);
    // Moved last, because GetBounds still needs the capsule's start while the sink is carving.
    _previousDigPos = _currentDigPos;
}

// Walks the circle clockwise from its lowest point. Four segments at radius 1 give (0, -1), (-1,
// 0), (0, 1), (1, 0) around the centre. A count of zero or less leaves the outline empty.
void DigShape::BuildVertices(glm::vec2 center) {
    _holeVertices.clear();
    const int n = std::max(DigSegmentCnt, 0);
    const float step = n > 0 ? 360.0f / static_cast<float>(n) : 0.0f;
    for (int i = 0; i < n; ++i) {
        const float phi = -step * static_cast<float>(i) - 90.0f;
        _holeVertices.push_back(VectorEx::ToVector2i(OnCircle(center, DigRadius, phi)));
    }
}

void DigShape::MaybeTrack(glm::vec2 centre, float phiDeg, bool firstRule) {
    if (!Draws.IntRange) {
        return;
    }
    const int r = Draws.IntRange(0, 100);
    const float rf = static_cast<float>(r);
    const bool lay = firstRule ? (rf < LeftTrackProbability || rf < RightTrackProbability)
                               : rf < RightTrackProbability;
    if (!lay) {
        return;
    }
    const float s = Draws.FloatRange ? Draws.FloatRange(0.0f, TrackRadiusOffset) : 0.0f;
    const glm::vec2 p = OnCircle(centre, TrackRadius + s, phiDeg);
    // Outline points are 2D, so their y becomes the world's z, with the mark at height 0.
    _tracks.emplace_back(p.x, 0.0f, p.y);
}

// Walks half a circle around `begin`, then the other half around `end`, clockwise from the right
// of the direction of travel. The middle index is used by both loops, and its two points form the
// left side of the capsule, so 12 segments give 14 vertices. The ends of each half may add a track
// mark, at most four in all. The returned list is overwritten by the next call.
const std::vector<glm::vec3>& DigShape::BuildVertices(glm::vec2 begin, glm::vec2 end) {
    _tracks.clear();
    _holeVertices.clear();
    _digLine = DigLine(begin, end);
    const int n = std::max(DigSegmentCnt, 0);
    const int h = n / 2;
    const float step = n > 0 ? 360.0f / static_cast<float>(n) : 0.0f;
    const float theta = _digLine.angle;
    for (int i = 0; i <= h; ++i) {
        const float phi = theta + 270.0f - step * static_cast<float>(i);
        if (i == 0 || i == h) {
            MaybeTrack(begin, phi, i == 0);
        }
        _holeVertices.push_back(VectorEx::ToVector2i(OnCircle(begin, DigRadius, phi)));
    }
    for (int k = h; k <= n; ++k) {
        const float phi = theta + 270.0f - step * static_cast<float>(k);
        if (k == h || k == n) {
            MaybeTrack(end, phi, k == h);
        }
        _holeVertices.push_back(VectorEx::ToVector2i(OnCircle(end, DigRadius, phi)));
    }
    return _tracks;
}

// Encloses the whole shape, round ends included. Before the first point the bounds are default.
ClipBounds DigShape::GetBounds() const {
    const float r = DigRadius;
    switch (_moveFlag) {
        case Capsule:
            return {{std::min(_previousDigPos.x, _currentDigPos.x) - r,
                     std::min(_previousDigPos.y, _currentDigPos.y) - r},
                    {std::max(_previousDigPos.x, _currentDigPos.x) + r,
                     std::max(_previousDigPos.y, _currentDigPos.y) + r}};
        case Disc:
            return {_currentDigPos - glm::vec2(r), _currentDigPos + glm::vec2(r)};
        default:
            return {};
    }
}

// The capsule test measures against an endless line, so it relies on the caller to limit blocks to
// GetBounds. With radius 1 and size 0.5, an axis-aligned line accepts points closer than about
// 1.99.
bool DigShape::CheckBlockOverlapping(glm::vec2 p, float size) const {
    switch (_moveFlag) {
        case Capsule:
            // A zero divisor means every block inside the bounds passes.
            return _digLine.dividend == 0 ||
                   _digLine.GetDistance(p) - DigRadius - size / _digLine.dividend < 0;
        case Disc:
            // Each axis is tested separately, so the disc counts as a square: with radius 1 and
            // size 0.5, both offsets must be under 1.25.
            return std::fabs(_currentDigPos.x - p.x) - DigRadius - size / 2 < 0 &&
                   std::fabs(_currentDigPos.y - p.y) - DigRadius - size / 2 < 0;
        default:
            return false;
    }
}

}  // namespace game
