// Object references that survive their object's removal.
#include "ui/ObjRef.h"

#include "engine/Engine.h"

namespace lifesim {

// A null pointer leaves the default members in place, and Get() reads that as an empty reference.
ObjRef::ObjRef(engine::GameObject* obj) {
    if (obj) {
        engine_ = &obj->engine();
        id_ = obj->Id();
        ptr_ = obj;
    }
}

// The stored engine is compared before it is used, because it may already be gone.
engine::GameObject* ObjRef::Get() const {
    if (!engine_ || engine::Engine::Current() != engine_) return nullptr;
    engine::GameObject* o = engine_->FindById(id_);
    // An id alone could match another object in a new engine at the same address, so the pointer
    // must match too.
    return o == ptr_ ? o : nullptr;
}

engine::GameObject* FindAuthoredObject(engine::GameObject& from, std::string_view path) {
    if (path.empty()) return nullptr;
    for (engine::GameObject* o = &from; o; o = o->Parent())
        if (engine::GameObject* f = o->Find(path)) return f;
    if (path.find('/') == std::string_view::npos) return from.engine().FindByName(path);
    return nullptr;
}

}  // namespace lifesim
