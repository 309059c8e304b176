// Panel motions over the panel's authored duration: slides in from or out to each screen edge,
// the authored motion forwards or backwards, scaling, image fades and a small shake. The client
// animates them; the server keeps the timing and applies what ends a motion (hiding, for
// ImageAlphaToZeroAndClose).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

// The motion names the client knows.
bool IsKnownMotion(std::string_view name);
// The same motion the other way: "In" and "Out" swap (slideInLeft ↔ slideOutLeft, fadeIn ↔
// fadeOut, scaleIn ↔ scaleOut); a motion without a direction plays the same backwards.
std::string ReverseMotion(std::string_view name);

struct ShakePositonFormet {
    float strength = 12.0f;  // pixels
    float duration = 0.4f;
    int vibrato = 10;
    float randomness = 90.0f;  // degrees
};

class PanelMotion : public engine::Component {
public:
    struct Authored {
        float duration = 0.3f;
        std::string motion = "scaleIn";
        float MoveIntoScreenExtraX = 0.0f;
        ShakePositonFormet shake;
        bool playOnShow = false;  // plays `motion` forwards whenever the panel is shown
    };

    PanelMotion() = default;
    explicit PanelMotion(Authored a);

    float duration = 0.3f;
    std::string motion = "scaleIn";
    // Extra offset a slide in from the left ends at (pixels; kept for the layout, the wire form
    // of a motion carries no offset).
    float MoveIntoScreenExtraX = 0.0f;
    ShakePositonFormet shakeFormet;
    bool playOnShow = false;

    void MoveIntoScreenLeftX();
    void MoveIntoScreenRightX();
    void MoveIntoScreenTopY();
    void MoveIntoScreenBottomY();
    void MoveOutScreenLeftX();
    void MoveOutScreenRightX();
    void MoveOutScreenTopY();
    void MoveOutScreenBottomY();
    void PlayForward();
    void PlayBackward();
    void ScaleToOne();
    void ScaleToZero();
    void ImageAlphaToZero();
    // Fades out, then hides the panel.
    void ImageAlphaToZeroAndClose();
    void ImageAlphaToOne();
    // Fades in, waits `delay` seconds, then fades out.
    void ImageFadeInThenOut(float delay);
    void ShakePosition();

    // Where the last slide left the panel, horizontally (pixels from its laid-out place).
    float RestOffsetX() const { return restOffsetX_; }
    // The motion playing now, or "" when none is.
    const std::string& Playing() const { return playing_; }

    void OnEnable() override;

private:
    // Starts a motion (ending any earlier one) and calls `done` when it ends.
    void Play(const std::string& name, float seconds, std::function<void()> done = {});

    std::uint64_t tween_ = 0;
    std::string playing_;
    float restOffsetX_ = 0.0f;
};

}  // namespace lifesim
