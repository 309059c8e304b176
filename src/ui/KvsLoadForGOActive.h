// Shows or hides a group of objects by one int flag in a flag file: a game's progress file or
// the agreement file shared by every slot. One-time panels (a first hint, an agreement) use it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "save/KvsOperation.h"
#include "ui/ObjRef.h"

namespace lifesim {

class KvsLoadForGOActive : public engine::Component {
public:
    std::string Key;
    int InitialValue = 0;
    int TargetValue = 1;
    std::vector<ObjRef> GOs;
    KvsFileEnum File = KvsFileEnum::游戏进度;
    bool TargetActive = true;
    bool IfShowInStart = true;
    // Raised when the flag is found at, or set to, its target.
    engine::Event<> finalSetEvent;

    // Paths of GOs as authored, added to GOs the first time they are shown or hidden.
    std::vector<std::string> goPaths;

    void Start() override;

    // Reads the flag: missing → InitialValue is written and the objects get the opposite of
    // TargetActive; equal to TargetValue → TargetActive and finalSetEvent; else the opposite.
    // False (logged) when the flag file cannot be used.
    bool Judge();
    // Writes TargetValue, gives the objects TargetActive and raises finalSetEvent.
    bool Change();
    // Writes TargetValue and raises finalSetEvent; nothing is shown or hidden.
    bool ChangeNoClose();

    // The flag file's path for `file`; empty when there is none to use now (no slot chosen for
    // a game's progress).
    static std::string FlagFile(KvsFileEnum file);
    // The stored flag; nothing when the file or key is missing or holds no whole number.
    static std::optional<int> ReadFlag(KvsFileEnum file, const std::string& key);
    // Writes the flag straight to the file; false (logged) when it could not.
    static bool WriteFlag(KvsFileEnum file, const std::string& key, int value);

private:
    void ResolveGOs();
    void SetAll(bool active);
    bool Write(int value);
};

}  // namespace lifesim
