// Box-against-box overlap for the physics layer's hot loops (broadphase, mesh triangle walks).
// Internal to engine/physics (includes Bullet).
#pragma once

#include <LinearMath/btVector3.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine::physics_detail {

// Bullet's TestAabbAgainstAabb2, without branches: most candidates miss in some axis, and
// which one is too irregular to predict. With SSE the three axes are compared at once (a
// Bullet vector is four floats; the fourth is ignored); "not greater" and "not less" keep
// Bullet's answer for every input, NaN included.
inline bool BoxesOverlap(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin,
                         const btVector3& bMax) {
#if defined(__SSE__)
    const __m128 lowOk = _mm_cmpngt_ps(_mm_loadu_ps(&aMin[0]), _mm_loadu_ps(&bMax[0]));
    const __m128 highOk = _mm_cmpnlt_ps(_mm_loadu_ps(&aMax[0]), _mm_loadu_ps(&bMin[0]));
    return (_mm_movemask_ps(_mm_and_ps(lowOk, highOk)) & 7) == 7;
#else
    return !(aMin.x() > bMax.x()) & !(aMax.x() < bMin.x()) & !(aMin.y() > bMax.y()) &
           !(aMax.y() < bMin.y()) & !(aMin.z() > bMax.z()) & !(aMax.z() < bMin.z());
#endif
}

}  // namespace engine::physics_detail
