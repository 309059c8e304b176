// Whether the pointer is over the interface. The client sends a tap as a 3D ray only when it did
// not land on a panel (a tap on a panel arrives as a widget event instead), so a touch handler of
// the 3D scene, which runs for rays only, is never over the interface: the answer is always false.
// Kept as a call so that handlers read as the game's rule and stay right if the client changes.
#pragma once

namespace lifesim {

class MyUIOperation {
public:
    static bool IsPointerOverUIObject() { return false; }
};

}  // namespace lifesim
