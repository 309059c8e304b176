// Where every save file of the game lives, and how an owner opens and flushes its cached file.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Kvs.h"

namespace lifesim {

// Flag files the flag-driven show/hide component can read.
enum class KvsFileEnum : int {
    游戏进度 = 0,  // the current slot's game progress
    协议 = 1,      // the agreement flags shared by all slots
};

class KvsOperation {
public:
    static inline const std::string rootSaveStr = "rootSave";
    // The slot of the game being played; empty until a game is started or loaded.
    static inline std::string CurrentSaveKey;

    // "rootSave/" + the current slot key.
    static std::string KvsSavePostion();
    // "rootSave/" + another slot's key, for reading that slot's summary.
    static std::string GetKvsSavePosition(std::string_view currentSaveKey);

    // Files of the current slot.
    static std::string KvsPropertyFile() { return InSlot("/Property.kvs"); }
    static std::string KvsTimeFile() { return InSlot("/Time.kvs"); }
    static std::string KvsBuffFile() { return InSlot("/Buff.kvs"); }
    static std::string KvsIllNessFile() { return InSlot("/IllNess.kvs"); }
    static std::string KvsDiffcultyFile() { return InSlot("/Diffculty.kvs"); }
    static std::string KvsSceneFile() { return InSlot("/Scene.kvs"); }
    static std::string KvsWeatherFile() { return InSlot("/Weather.kvs"); }
    static std::string KvsGameProgressFile() { return InSlot("/GameProgress.kvs"); }
    static std::string KvsPlayerFile() { return InSlot("/Player.kvs"); }
    static std::string KvsPropsControllerFile() { return InSlot("/PropsController.kvs"); }
    static std::string KvsLiveFile() { return InSlot("/Live.kvs"); }
    static std::string KvsGuildFile() { return InSlot("/Guild.kvs"); }
    static std::string KvsVideoFile() { return InSlot("/Video/Videos.kvs"); }
    static std::string KvsVideoFragmentFile() { return InSlot("/Video/VideoFragment.kvs"); }
    static std::string KvsMusicFile() { return InSlot("/Music.kvs"); }
    static std::string KvsMusicFragmentFile() { return InSlot("/MusicFragment.kvs"); }
    static std::string KvsTakeoutFile() { return InSlot("/Takeout.kvs"); }
    static std::string KvsGroundStallFile() { return InSlot("/GroundStall.kvs"); }
    static std::string KvsPowerLevelerFile() { return InSlot("/PowerLeveler.kvs"); }
    static std::string KvsBuildInGameFile() { return InSlot("/BuildInGame.kvs"); }
    static std::string KvsStockFile() { return InSlot("/Stock.kvs"); }
    static std::string KvsATMFile() { return InSlot("/ATM.kvs"); }
    static std::string KvsRaiseFundFile() { return InSlot("/RaiseFund.kvs"); }
    static std::string KvsHouseFile() { return InSlot("/House.kvs"); }
    static std::string KvsFurnitureFile() { return InSlot("/Room/Fur.kvs"); }
    static std::string KvsFavorFile() { return InSlot("/Favor.kvs"); }
    static std::string KvsFavorBehaviorFile() { return InSlot("/FavorBehavior.kvs"); }
    static std::string KvsQQile() { return InSlot("/QQChat.kvs"); }
    static std::string KvsPetsFile() { return InSlot("/Pets.kvs"); }

    // Named for completeness; nothing reads or writes them today.
    static std::string KvsPropertyControllerFile() { return InSlot("/PropertyController.kvs"); }
    static std::string KvsIllNessControllerFile() { return InSlot("/IllNessController.kvs"); }
    static std::string KvsSunLightFile() { return InSlot("/SunLight.kvs"); }
    static std::string KvsToolsFile() { return InSlot("/Tools.kvs"); }
    static std::string KvsMakeUpFile() { return InSlot("/MakeUp.kvs"); }
    static std::string KvsPropsFile() { return InSlot("/Props.kvs"); }
    static std::string KvsVideoPlatFormFile() { return InSlot("/Video/VideoPlatForm.kvs"); }
    static std::string KvsFurFolder() { return InSlot("/Room/Fur"); }
    // The room file of a scene; the caller passes the active scene's name.
    static std::string KvsRoomSceneFile(std::string_view sceneName);
    static std::string KvsInviteFile() { return "Invite.kvs"; }
    static std::string KvsFurnitureADFile() { return "FurnitureAD.kvs"; }
    static std::string KvsMakeUpADFile() { return "MakeUpAD.kvs"; }

    // Files shared by all slots.
    static std::string KvsSettingFile() { return "Setting.kvs"; }
    static std::string KvsAchievementFile() { return "Achievement.kvs"; }
    static std::string KvsAgreement() { return "Agreement.kvs"; }
    // The start page's privacy-consent tick.
    static std::string KvsPrivacyFile() { return "Privacy.kvs"; }

    // The flag file for `which`; empty for values that name none.
    static std::string ChooseFile(KvsFileEnum which);

    // Opens `file` on `path` unless it is open already; a missing file is first restored from
    // its backup. Owners call this once, before their first read.
    static void InitCacheFile(std::unique_ptr<engine::KvsFile>& file, const std::string& path);
    // Reads every value the owner will use, reporting damage through the file (typed reads do
    // so by themselves; KvsFile::NoteDamage for anything else). It must change nothing else.
    using LoadCheck = std::function<void(const engine::KvsFile&)>;
    // The same, then `check` runs on the content. A file it finds damaged does not stand: it is
    // kept aside as "<file>.broken", restored from its backup, and one line is logged. When the
    // backup is no better, the game goes on with what could be read and the file is degraded:
    // its saves never refresh the backup.
    static void InitCacheFile(std::unique_ptr<engine::KvsFile>& file, const std::string& path,
                              const LoadCheck& check);
    // Writes the whole cached file, then refreshes its backup. False when the file could not be
    // written; the backup is then left as it was, as it is after a degraded load.
    [[nodiscard]] static bool Save(const std::unique_ptr<engine::KvsFile>& file,
                                   const std::string& path);

    // The record keys of a file in the order they were made. The file keeps its keys sorted, so
    // the owner writes that order as a list under `orderKey`; keys it names come first, then
    // any other record (a file from before the list) in file order. Keys in `notRecords` and
    // `orderKey` itself are never records. A damaged list is logged and ignored.
    static std::vector<std::string> KeysInMakeOrder(const engine::KvsFile& file,
                                                    std::string_view orderKey,
                                                    const std::vector<std::string>& notRecords);

    // A whole-game save of the current slot: every file written while it is open reaches the slot
    // together at Commit, or none does (a crash, a failed write, or leaving without Commit keeps
    // the slot as its last complete save). A new slot is built aside and appears whole. Inside a
    // running slot save, or with no slot chosen, it does nothing and Commit answers true.
    class SlotSave {
    public:
        SlotSave();
        ~SlotSave();
        SlotSave(const SlotSave&) = delete;
        SlotSave& operator=(const SlotSave&) = delete;
        [[nodiscard]] bool Commit();

    private:
        bool owner_ = false;
    };

    // A fresh slot key: the decimal file time (100 ns units since 1601-01-01 UTC) of now, moved
    // on past any slot folder that already has that name.
    static std::string NewSaveKey();
    static std::string NewSaveKey(std::chrono::system_clock::time_point now);

    // Slot keys from the client become paths: only names of existing slot folders pass.
    static bool IsValidSlotKey(std::string_view key);
    static bool SetCurrentSaveKeyFromClient(std::string_view key);

private:
    // The damage `check` finds in `file`, read quietly.
    static std::vector<std::string> Checked(const engine::KvsFile& file, const LoadCheck& check);
    static std::string InSlot(std::string_view name) {
        return KvsSavePostion() + std::string(name);
    }
};

}  // namespace lifesim
