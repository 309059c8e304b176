// The illness progression records: one per illness, with its own value and level, worsening by
// the hour while the character is ill, and saved in the slot's "/IllNess.kvs".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Kvs.h"
#include "engine/Object.h"
#include "health/HealthData.h"

namespace lifesim {

class Property;

enum class IllLevel : int { 无 = 0, 初期 = 1, 中期 = 2, 后期 = 3, 重症 = 4 };
const char* IllLevelName(IllLevel level);

struct IllForSave {
    int value = 0;
    int illTimerInIll = 0;  // minutes gathered toward the next hourly worsening
};

class IllNess {
public:
    CharacterIllData illDataBase;
    IllForSave ill;
    IllLevel level = IllLevel::无;
    int initialLoadValue = 0;

    engine::Event<> ValueChangeEvent;
    engine::Event<> GetIlledEvent;
    engine::Event<> IllCuredEvent;
    engine::Event<> InIllLevelChangeEvent;

    explicit IllNess(CharacterIllData data) : illDataBase(data) {}
    IllNess(const IllNess&) = delete;
    IllNess& operator=(const IllNess&) = delete;

    const IllDataBase& Data() const { return *illDataBase.basicIll; }

    static int ValueFormula(int basicValue, int value, int maxValue);
    static IllLevel LevelOf(int value, int illValue);

    // A delta: bounded at 0 and maxValue; starts or stops the hourly worsening as the character
    // falls ill or is cured.
    void Set(int value);
    // The minute advance while ill.
    void InIll(int times);
    // Takes a loaded (or new) record: its level, and the worsening when ill.
    void Begin(const IllForSave& saved);
    bool Listening() const { return listening_; }
    void Stop() {
        minute_.Reset();
        listening_ = false;
    }

    // The character's illness property this record follows: its changes come in as deltas, and
    // the hourly worsening goes out to it.
    void Bind(Property* p);

private:
    void StartListening();

    engine::Subscription minute_;
    engine::Subscription property_;
    Property* bound_ = nullptr;
    int lastPropertyValue_ = 0;
    bool pushing_ = false;
    bool listening_ = false;
};

class IllNessController : public engine::Component {
public:
    static IllNessController* ins;

    // The ten, in the fixed order skin … lumbar.
    std::vector<std::unique_ptr<IllNess>> AllIll;
    IllNess* skin = nullptr;
    IllNess* memory = nullptr;
    IllNess* knee = nullptr;
    IllNess* neurasthenia = nullptr;
    IllNess* stomachflu = nullptr;
    IllNess* constipation = nullptr;
    IllNess* depression = nullptr;
    IllNess* throat = nullptr;
    IllNess* immunity = nullptr;
    IllNess* lumbar = nullptr;

    std::unique_ptr<engine::KvsFile> file_Ill;

    // The record of `data`, or skin when it is none of the ten.
    IllNess* GetIll(const IllDataBase* data) const;
    // By the illness property's field name or the record's ID; null when neither.
    IllNess* Find(const std::string& name) const;
    void SetIll(const IllDataBase* data, int value);
    // Every record into the cached file.
    void SaveAllIllStatus();
    // The whole-game save: every record, then the file.
    bool Save();

    // Builds the ten from the loaded data and loads them from the slot; a missing or damaged
    // record starts from its initial value and is written into the file at once.
    void Load();
    void OnDestroy() override;

private:
    void SaveOne(const IllNess& i);
};

}  // namespace lifesim
