// Small components used by many panels and scenes.
#include "ui/SmallComponents.h"

#include <cctype>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "ui/BehaviorHooks.h"

namespace lifesim {

// ---- NormalOperation ----

void NormalOperation::SetActiveNow(bool active) {
    gameObject().SetActive(active);
}

// The callback holds the object, not this component, since only the object is needed when the
// delay ends.
void NormalOperation::SetActiveAfter(bool active, float seconds) {
    engine::GameObject& self = gameObject();
    engine().tweens().To(self, seconds, {}, [&self, active] { self.SetActive(active); });
}

void NormalOperation::DestroyNow() {
    gameObject().Destroy();
}

void NormalOperation::DestroyAfter(float seconds) {
    engine::GameObject& self = gameObject();
    engine().tweens().To(self, seconds, {}, [&self] { self.Destroy(); });
}

// The subscription is kept in a member so it lasts beyond this call; calling again replaces it.
void NormalOperation::DestroyAfterBehavior() {
    engine::GameObject& self = gameObject();
    afterBehavior_ = BehaviorHooks::EventAfterBehavior().Add([&self] { self.Destroy(); });
}

void NormalOperation::Awake() {
    if (authored_.destroyOnCreate) DestroyNow();
}

// Zero is a real delay and only a negative value turns one off. Both delays can be set: hideAfter
// 2 with destroyAfter 5 hides the object first and removes it later.
void NormalOperation::Start() {
    if (authored_.destroyAfter >= 0.0f) DestroyAfter(authored_.destroyAfter);
    if (authored_.hideAfter >= 0.0f) SetActiveAfter(false, authored_.hideAfter);
    if (authored_.destroyAfterBehavior) DestroyAfterBehavior();
}

// ---- TwoGoDistance ----

void TwoGoDistance::Start() {
    // A target already set in code takes precedence over the authored path.
    if (!targetPath.empty() && !target) {
        target = FindAuthoredObject(gameObject(), targetPath);
        if (!target) {
            engine::Log::Error("TwoGoDistance on \"" + gameObject().Path() + "\": no object \"" +
                               targetPath + "\"");
        }
    }
    // With the object at x = 3 and its target at x = 1 the offset becomes 2, so when the target
    // moves to 5 the object follows to 7. Without a target here the offset stays as it is, zero by
    // default.
    if (!hasOffset) {
        if (auto* t = target.Get()) {
            offset = gameObject().WorldPosition() - t->WorldPosition();
            hasOffset = true;
        }
    }
}

// The target is looked up anew each frame, so once it is removed the object simply stays where it
// is.
void TwoGoDistance::LateUpdate(float) {
    if (auto* t = target.Get()) gameObject().SetWorldPosition(t->WorldPosition() + offset);
}

// ---- the rest ----

void DestroyAllChildWhenDisable::OnDisable() {
    gameObject().DestroyChildren();
}

void GoActiveOnStart::Start() {
    gameObject().SetActive(StartActive);
}

namespace {
// Keeps angles small, so that float precision does not fade as an object spins for hours. The sign
// is kept: 370 becomes 10 and -370 becomes -10.
float Wrap(float deg) {
    return std::fmod(deg, 360.0f);
}
}  // namespace

// The axis is not normalised, so its length scales the speed: (0, 2, 0) at speed 90 turns 180
// degrees per second.
void SelfRotate::Update(float dt) {
    glm::vec3 r = gameObject().LocalRotation() + axis * speed * dt;
    gameObject().SetLocalRotation({Wrap(r.x), Wrap(r.y), Wrap(r.z)});
}

void ImageRoatation::Update(float dt) {
    glm::vec3 r = gameObject().LocalRotation();
    r.z = Wrap(r.z + speed * dt);
    gameObject().SetLocalRotation(r);
}

// ---- MyButton ----

engine::Event<const std::string&>& MyButton::UrlRequests() {
    // One event shared by the whole program, created on first use.
    static engine::Event<const std::string&> requests;
    return requests;
}

bool MyButton::IsWebAddress(std::string_view url) {
    auto startsWith = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
    return true;
}

bool MyButton::OpenURL(std::string_view url) {
    if (!IsWebAddress(url)) {
        engine::Log::Error("refused to open \"" + std::string(url) + "\": not an http(s) address");
        return false;
    }
    // True means only that the request was raised, not that a browser opened.
    UrlRequests().Raise(std::string(url));
    return true;
}

void MyButton::QuitGame() {
    if (engine::Engine* e = engine::Engine::Current()) {
        e->NotifyApp("quit");  // saves first
        e->Quit();
    }
}

void MyButton::Awake() {
    auto* button = gameObject().GetComponent<engine::Button>();
    // On an object without a button the component does nothing.
    if (!button) return;
    // The action is read at click time: it may be set after the component is added.
    click_ = button->onClick.Add([this] {
        if (action == Action::OpenURL) OpenURL(url);
        if (action == Action::QuitGame) QuitGame();
    });
}

}  // namespace lifesim
