// Owner of the game's difficulty ("/Diffculty.kvs", key "save"): which one was chosen, putting
// its ageing into effect, and reading another slot's choice for the save list. A component on a
// game-lifetime object.
#pragma once

#include <memory>
#include <string>

#include "core/DifficultySo.h"
#include "engine/Event.h"
#include "engine/Kvs.h"
#include "engine/Object.h"

namespace lifesim {

class DifficultyController : public engine::Component {
public:
    struct SaveData {
        DifficultySo::Type currenttype = DifficultySo::Type::easy;
    };
    struct SlotType {
        int type = 0;
        bool found = false;
    };

    static DifficultyController* ins;
    static constexpr const char* saveKey = "save";

    DifficultySo* data = nullptr;
    SaveData save;
    std::unique_ptr<engine::KvsFile> file_Diff;

    // Raised after SetDiff, so what shows the difficulty can follow the choice.
    static engine::Event<> DiffChanged;

    // Records the choice (ignored while no game runs; a type that names no difficulty is
    // refused with a developer line).
    static void SetDiff(int dType);
    static void SetDiff(DifficultySo::Type dType) { SetDiff(static_cast<int>(dType)); }
    // The chosen difficulty's record, or null.
    static DifficultySo::Diff* GetDiff();
    // Puts the chosen difficulty into effect (its ageing starts).
    static void DiffInit();
    // Writes the record and flushes the file; true when nothing needs writing.
    [[nodiscard]] static bool Save();
    // Stops the ageing; the game's teardown then clears ins.
    static void Destroy();

    // Another slot's choice, read from "<slotFolderPath>/Diffculty.kvs" (or its backup) without
    // opening it as the game's file; easy and not found when missing or unreadable.
    static SlotType ReadType(const std::string& slotFolderPath);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void EnsureStarted();

private:
    bool registered_ = false;
    bool startedUp_ = false;
    int inEffect_ = -1;  // the type whose ageing runs, or -1

    void StopAgeing();
};

}  // namespace lifesim
