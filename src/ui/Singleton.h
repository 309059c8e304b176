// The one component of a type in the game, created on first use when there is none: the new
// object is named "Singleton of " followed by the type's name.
#pragma once

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Object.h"

namespace lifesim {

// The type's own name, without namespaces ("WarningController").
template <class T>
std::string TypeShortName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> raw(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && raw ? raw.get() : typeid(T).name();
    std::string head = name.substr(0, name.find('<'));
    if (auto at = head.rfind("::"); at != std::string::npos) name.erase(0, at + 2);
    return name;
}

template <class T>
class Singleton {
public:
    // The first shown T in the scene or among the game-lifetime objects, else a new one.
    static T& Instance() {
        engine::Engine& e = *engine::Engine::Current();
        if (engine_ == &e) {
            if (engine::GameObject* o = e.FindById(objectId_))
                if (T* t = o->GetComponent<T>()) return *t;
        }
        T* found = e.SceneRoot().template GetComponentInChildren<T>();
        if (!found) found = e.PersistentRoot().template GetComponentInChildren<T>();
        if (!found)
            found = &e.Create("Singleton of " + TypeShortName<T>()).template AddComponent<T>();
        engine_ = &e;
        objectId_ = found->gameObject().Id();
        return *found;
    }

private:
    inline static engine::Engine* engine_ = nullptr;
    inline static std::uint32_t objectId_ = 0;
};

}  // namespace lifesim
