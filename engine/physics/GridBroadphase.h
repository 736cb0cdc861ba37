// Broadphase for a world of many small bodies that never move laid out over the ground plane
// and a few dozen that do: the still ones sit in a grid over x and z, the moving ones in a list.
// Internal to engine/physics (includes Bullet).
#pragma once

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace engine::physics_detail {

// Proxies in the static filter group never meet each other (their filter bits say so) and
// barely move: each is filed once in the grid cell that holds its box's centre. The cells
// are loose: a query widens its box by the largest half size filed, so a proxy is found
// from one cell only and no query meets it twice. Everything else (moving bodies, and still
// ones too large for the grid) is tried against each query directly.
//
// A pair exists exactly while the two boxes overlap. Each step only proxies whose boxes were
// set since the last step look for new partners, and a pair is added only where the boxes
// did not overlap before, so the pair cache is searched for new pairs alone.
class GridBroadphase : public btBroadphaseInterface {
public:
    GridBroadphase();
    ~GridBroadphase() override;
    GridBroadphase(const GridBroadphase&) = delete;
    GridBroadphase& operator=(const GridBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                 btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    // As aabbTest, for proxies outside the static filter group only: the bodies that can move.
    void MovingAabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                        btBroadphaseAabbCallback& callback);
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &_pairs; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &_pairs; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    // Side of a grid cell (metres) and the largest still proxy the grid files, as a half size.
    static constexpr float kCellSize = 1.0f;
    static constexpr float kMaxFiledHalfSize = 4.0f;

private:
    struct Proxy;
    struct Filed {
        btVector3 Min, Max;
        Proxy* P;
    };
    enum class Home : uint8_t { Grid, Loose };

    bool FitsGrid(const btVector3& lo, const btVector3& hi) const;
    void File(Proxy& p);
    void Unfile(Proxy& p);
    void GrowGrid(int cx, int cz);
    void CellOf(const btVector3& lo, const btVector3& hi, int& cx, int& cz) const;
    // Calls fn(Filed&) for every grid entry whose cell may hold a box meeting [lo, hi].
    template <class Fn>
    void ForCells(const btVector3& lo, const btVector3& hi, Fn&& fn);
    void AddIfNew(Proxy& changed, const Filed& other);
    void Loosen(Proxy& p);

    btHashedOverlappingPairCache _pairs;
    std::deque<Proxy> _pool;  // stable addresses, close together; freed ones are reused
    std::vector<Proxy*> _free;
    std::vector<Filed> _loose;   // moving proxies and still ones too large for the grid
    std::vector<Proxy*> _dirty;  // boxes set since the last pair update
    // Cells x-major over [_originX, _originX + _width) x [_originZ, _originZ + _depth).
    std::vector<std::vector<Filed>> _cells;
    int _originX = 0, _originZ = 0, _width = 0, _depth = 0;
    btScalar _maxHalfX = 0, _maxHalfZ = 0;  // largest half size filed in the grid
    size_t _filed = 0;                      // proxies in the grid's cells
    bool _warnedSpread = false;
    int _nextUid = 1;
};

}  // namespace engine::physics_detail
