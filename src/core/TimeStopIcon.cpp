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
    int before = exsitCount--;
    if (before == 1) GameTime::ContinueTime();
}

}  // namespace lifesim
