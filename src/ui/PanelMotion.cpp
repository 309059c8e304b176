// Panel motions.
#include "ui/PanelMotion.h"

#include <array>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"

namespace lifesim {

namespace {
constexpr std::array<std::string_view, 15> kMotions = {
    "fadeIn",         "fadeOut",       "fadeUp",       "slideInLeft",   "slideInRight",
    "slideInTop",     "slideInBottom", "slideOutLeft", "slideOutRight", "slideOutTop",
    "slideOutBottom", "scaleIn",       "scaleOut",     "shake",         "blink"};
}  // namespace

bool IsKnownMotion(std::string_view name) {
    for (auto m : kMotions)
        if (m == name) return true;
    return false;
}

// The search is case-sensitive, so "blink" is not taken for a motion with "In" and comes back
// unchanged, as does "fadeUp". Only the first match is replaced: "slideInLeft" becomes
// "slideOutLeft".
std::string ReverseMotion(std::string_view name) {
    std::string out(name);
    if (auto at = out.find("In"); at != std::string::npos) return out.replace(at, 2, "Out");
    if (auto at = out.find("Out"); at != std::string::npos) return out.replace(at, 3, "In");
    return out;
}

PanelMotion::PanelMotion(Authored a)
    : duration(a.duration),
      motion(std::move(a.motion)),
      MoveIntoScreenExtraX(a.MoveIntoScreenExtraX),
      shakeFormet(a.shake),
      playOnShow(a.playOnShow) {}

void PanelMotion::OnEnable() {
    if (playOnShow) PlayForward();
}

// Every motion of this component goes through here, so at most one runs at a time and tween_ and
// playing_ describe the latest. Without a widget nothing starts and `done` is not called.
void PanelMotion::Play(const std::string& name, float seconds, std::function<void()> done) {
    auto* w = gameObject().GetComponent<engine::Widget>();
    if (!w) {
        engine::Log::Error("a panel motion on \"" + gameObject().Path() + "\", which is no widget");
        return;
    }
    auto& tweens = engine().tweens();
    // The earlier tween has to go first; otherwise its end would clear the state of the new
    // motion.
    if (tween_) tweens.Kill(tween_);
    playing_ = name;
    // The tween belongs to this object, so it never outlives the component.
    tween_ = tweens.PlayMotion(*w, name, seconds, [this, done = std::move(done)] {
        // The state is cleared before `done` runs, because `done` may start the next motion and
        // set both fields again.
        tween_ = 0;
        playing_.clear();
        if (done) done();
    });
}

// The resting offset is recorded when the slide starts, not when it ends. The other three slides
// in reset it to 0, and slides out leave it as it was.
void PanelMotion::MoveIntoScreenLeftX() {
    restOffsetX_ = MoveIntoScreenExtraX;
    Play("slideInLeft", duration);
}
void PanelMotion::MoveIntoScreenRightX() {
    restOffsetX_ = 0.0f;
    Play("slideInRight", duration);
}
void PanelMotion::MoveIntoScreenTopY() {
    restOffsetX_ = 0.0f;
    Play("slideInTop", duration);
}
void PanelMotion::MoveIntoScreenBottomY() {
    restOffsetX_ = 0.0f;
    Play("slideInBottom", duration);
}
void PanelMotion::MoveOutScreenLeftX() {
    Play("slideOutLeft", duration);
}
void PanelMotion::MoveOutScreenRightX() {
    Play("slideOutRight", duration);
}
void PanelMotion::MoveOutScreenTopY() {
    Play("slideOutTop", duration);
}
void PanelMotion::MoveOutScreenBottomY() {
    Play("slideOutBottom", duration);
}
void PanelMotion::PlayForward() {
    Play(motion, duration);
}
void PanelMotion::PlayBackward() {
    Play(ReverseMotion(motion), duration);
}
void PanelMotion::ScaleToOne() {
    Play("scaleIn", duration);
}
void PanelMotion::ScaleToZero() {
    Play("scaleOut", duration);
}
void PanelMotion::ImageAlphaToZero() {
    Play("fadeOut", duration);
}
void PanelMotion::ImageAlphaToOne() {
    Play("fadeIn", duration);
}

// The object is hidden only when the fade ends. A motion started in the meantime kills the fade.
void PanelMotion::ImageAlphaToZeroAndClose() {
    Play("fadeOut", duration, [this] { gameObject().SetActive(false); });
}

// Three steps chained by callbacks: fade in, an empty tween as the wait, then fade out. With
// duration 0.3 and delay 2, the fade out starts after 2.3 seconds.
void PanelMotion::ImageFadeInThenOut(float delay) {
    Play("fadeIn", duration, [this, delay] {
        playing_ = "fadeIn";  // held until the fade out starts
        // The wait is kept in tween_ like a motion, so that another Play() during it cancels the
        // pending fade out.
        tween_ = engine().tweens().To(gameObject(), delay, {}, [this] {
            // The wait is over, so Play() must not find its old id and try to kill it.
            tween_ = 0;
            Play("fadeOut", duration);
        });
    });
}

// The shake has its own duration, separate from the panel's.
void PanelMotion::ShakePosition() {
    Play("shake", shakeFormet.duration);
}

}  // namespace lifesim
