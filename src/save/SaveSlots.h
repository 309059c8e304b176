// The save list's side of the slots: which slot folders there are, what each one's entry shows
// (read straight from its files, with the defaults of a slot that lacks them), renaming and
// deleting. Every key that comes from outside must name a listed slot folder, or nothing happens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lifesim {

struct SlotSummary {
    std::string key;   // the slot's folder name
    std::string name;  // the player's name for the save
    int minutes = 0;   // the clock's stored minute count
    int money = 0;
    std::string scene;  // where a load resumes
};

class SaveSlots {
public:
    // "/SaveInfo.kvs": key "name", a record whose field saveName is the save's name.
    static constexpr const char* InfoFile = "/SaveInfo.kvs";
    static constexpr const char* NameKey = "name";
    static constexpr const char* NameField = "saveName";
    static constexpr const char* DefaultName = "默认存档名";
    static constexpr int DefaultMinutes = 480;
    static constexpr int DefaultMoney = 500;
    static constexpr const char* DefaultScene = "Village1";
    // Where each summary value is read.
    static constexpr const char* TimeFile = "/Time.kvs";
    static constexpr const char* TimeKey = "时间";
    static constexpr const char* PropertyFile = "/Property.kvs";
    static constexpr const char* SceneFile = "/Scene.kvs";
    static constexpr const char* SceneKey = "SceneWhenLeave";

    // The slot folders under the save root, in the store's order.
    static std::vector<std::string> List();
    // Whether `key` names a listed slot folder; a refusal is logged with what was asked for.
    static bool Accept(std::string_view key, std::string_view what);

    // One slot's entry. A slot without a name gets the default written at once; a missing
    // file is first restored from its backup; anything missing or damaged takes its default.
    // `moneyKey` is the money property's key in the property file.
    static SlotSummary Read(const std::string& key, std::string_view moneyKey);

    // Writes the name record; false (logged) for a refused key or a failed write.
    static bool Rename(std::string_view key, const std::string& name);
    // Removes the slot folder with everything in it; false (logged) when refused or not removed.
    static bool Delete(std::string_view key);
};

}  // namespace lifesim
