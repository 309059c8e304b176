// Counting shown pause elements.
#include "core/TimeStopIcon.h"

#include "core/GameTime.h"

namespace lifesim {

int TimeStopIcon::exsitCount = 0;

void TimeStopIcon::OnEnable() {
    ++exsitCount;
    if (exsitCount > 0) GameTime::StopTime();
}

void TimeStopIcon::OnDisable() {
    // A panel shown across the game's teardown may be hidden after the count was dropped; the
    // count never goes below nothing shown.
    if (exsitCount <= 0) {
        exsitCount = 0;
        return;
    }
    if (--exsitCount == 0) GameTime::ContinueTime();
}

}  // namespace lifesim
