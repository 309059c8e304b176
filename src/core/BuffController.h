// Owner of the live buffs and of their persisted timers ("/Buff.kvs", key "buff"). A component on
// a game-lifetime object, created right after the property controller.
#pragma once

#include <memory>
#include <vector>

#include "core/Buff.h"
#include "engine/Kvs.h"
#include "engine/Object.h"

namespace lifesim {

class BuffController : public engine::Component {
public:
    static BuffController* ins;
    static constexpr const char* saveKey = "buff";

    std::vector<std::shared_ptr<Buff>> AllBuff;
    std::vector<std::shared_ptr<Buff::BuffSave>> AllBuffSave;
    std::unique_ptr<engine::KvsFile> file_Buff;

    // Starts a timed buff, or restarts the timers of the live buff with the same ID. Null is
    // ignored (with a developer line).
    Buff* NewBuff(const BuffData* buffdata);
    Buff* FindBuff(std::string_view id) const;
    bool Save();

    void LoadBuff();
    void InitialAllPropertyBuff();
    // Revives the saved timed buffs once the properties have their values.
    void ReviveTimedBuffs();

    // Takes a buff out of both lists (an expired one).
    void Remove(Buff* buff);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void EnsureStarted();

private:
    void Register(const std::shared_ptr<Buff>& buff);

    bool registered_ = false;
    bool startedUp_ = false;
    bool revived_ = false;
    engine::Subscription loadedSub_;
};

}  // namespace lifesim
