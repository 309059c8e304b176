// The phone's descriptor: its screen for the whole run and its button on each game's interface.
#include "phone/PhoneSubsystem.h"

#include "phone/PhoneCanvas.h"

namespace lifesim {

const engine::Subsystem& PhoneSubsystem() {
    static const engine::Subsystem kPhone{
        .name = "phone",
        .commands = RegisterPhoneConsole,
        .boot = BuildPhoneScreens,
        .provide = AddPhoneButton,
        .endGame = ClosePhoneScreens,
    };
    return kPhone;
}

}  // namespace lifesim
