// Small helpers: lists without empty entries, layer masks, and the nearest point of several
// colliders.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/Physics.h"

namespace lifesim {

class MyTool {
public:
    // A new list without the empty entries (null pointers, expired references, ...).
    template <class T>
    static std::vector<T> RemoveListNull(const std::vector<T>& list) {
        std::vector<T> out;
        for (const T& item : list)
            if (static_cast<bool>(item)) out.push_back(item);
        return out;
    }
    static bool CheckLayerMask(int layer, unsigned mask) {
        return engine::LayerInMask(layer, mask);
    }
    // Of the closest points of the colliders to `point`, the one nearest to it; the zero vector
    // when there is no collider.
    static glm::vec3 GetColsClosestPos(const std::vector<engine::Collider*>& colliders,
                                       const glm::vec3& point);
};

}  // namespace lifesim
