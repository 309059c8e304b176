// A reference to an object that turns empty when the object is gone, and the lookup of objects
// that authored components name by path.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Object.h"

namespace lifesim {

class ObjRef {
public:
    ObjRef() = default;
    ObjRef(engine::GameObject* obj);  // NOLINT: a pointer is a reference
    engine::GameObject* Get() const;
    explicit operator bool() const { return Get() != nullptr; }

private:
    engine::Engine* engine_ = nullptr;
    std::uint32_t id_ = 0;
    const engine::GameObject* ptr_ = nullptr;  // with the id, tells a new engine's objects apart
};

// An object named by an authored path ("Panel/Close"): looked up below `from`, then below each of
// its ancestors, then (a plain name) anywhere. Null when there is none.
engine::GameObject* FindAuthoredObject(engine::GameObject& from, std::string_view path);

}  // namespace lifesim
