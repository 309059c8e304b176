// Small helpers.
#include "ui/MyTool.h"

#include <limits>

namespace lifesim {

glm::vec3 MyTool::GetColsClosestPos(const std::vector<engine::Collider*>& colliders,
                                    const glm::vec3& point) {
    // Also the result when there is no collider to measure, so callers cannot tell that case from
    // a real hit at the origin.
    glm::vec3 best(0.0f);
    float bestDist = std::numeric_limits<float>::infinity();
    for (engine::Collider* c : colliders) {
        if (!c) continue;
        glm::vec3 p = c->ClosestPoint(point);
        glm::vec3 diff = p - point;
        // Squared distance orders points the same way without a square root. On a tie the earlier
        // collider wins.
        float d = glm::dot(diff, diff);
        if (d < bestDist) {
            bestDist = d;
            best = p;
        }
    }
    return best;
}

}  // namespace lifesim
