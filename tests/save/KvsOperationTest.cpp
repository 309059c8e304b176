// The save catalogue: file paths, opening and flushing cached files with their backups, crash
// recovery, new slot keys and checking slot keys that come from the client.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "engine/KvsTestSupport.h"
#include "save/KvsOperation.h"

namespace {
using engine::Json;
using engine::KvsFile;
using engine::KvsStore;
using lifesim::KvsFileEnum;
using lifesim::KvsOperation;
namespace fs = std::filesystem;

// Every test here runs with a slot already chosen. The key is static state of KvsOperation, so it
// outlives a single test and has to be set and cleared around each one.
class KvsOperationTest : public kvstest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        KvsOperation::CurrentSaveKey = "133800000000000000";
    }
    void TearDown() override {
        // Without this the key of one test would still be in force for whatever runs next in the
        // same process.
        KvsOperation::CurrentSaveKey.clear();
        StoreTest::TearDown();
    }
};

// The path is held as a function, not as a string, because it is built from CurrentSaveKey at the
// moment of the call. One table can thus be evaluated under several keys.
struct CatalogueEntry {
    const char* name;
    std::function<std::string()> path;
    // In the slot table this is the part after the slot folder, with its leading slash. In the
    // shared table it is the whole path.
    const char* inSlot;
};

TEST_F(KvsOperationTest, SlotFilePaths) {
    // The expected paths are spelled out because they cannot be derived from the entry names:
    // Furniture lives in /Room/Fur.kvs, QQ in /QQChat.kvs and Video in /Video/Videos.kvs.
    // FurFolder is a folder, so it has no extension, and RoomScene needs a lambda because its
    // function takes the room name.
    const std::vector<CatalogueEntry> table{
        {"Property", KvsOperation::KvsPropertyFile, "/Property.kvs"},
        {"Time", KvsOperation::KvsTimeFile, "/Time.kvs"},
        {"Buff", KvsOperation::KvsBuffFile, "/Buff.kvs"},
        {"IllNess", KvsOperation::KvsIllNessFile, "/IllNess.kvs"},
        {"Diffculty", KvsOperation::KvsDiffcultyFile, "/Diffculty.kvs"},
        {"Scene", KvsOperation::KvsSceneFile, "/Scene.kvs"},
        {"Weather", KvsOperation::KvsWeatherFile, "/Weather.kvs"},
        {"GameProgress", KvsOperation::KvsGameProgressFile, "/GameProgress.kvs"},
        {"Player", KvsOperation::KvsPlayerFile, "/Player.kvs"},
        {"PropsController", KvsOperation::KvsPropsControllerFile, "/PropsController.kvs"},
        {"Live", KvsOperation::KvsLiveFile, "/Live.kvs"},
        {"Guild", KvsOperation::KvsGuildFile, "/Guild.kvs"},
        {"Video", KvsOperation::KvsVideoFile, "/Video/Videos.kvs"},
        {"VideoFragment", KvsOperation::KvsVideoFragmentFile, "/Video/VideoFragment.kvs"},
        {"Music", KvsOperation::KvsMusicFile, "/Music.kvs"},
        {"MusicFragment", KvsOperation::KvsMusicFragmentFile, "/MusicFragment.kvs"},
        {"Takeout", KvsOperation::KvsTakeoutFile, "/Takeout.kvs"},
        {"GroundStall", KvsOperation::KvsGroundStallFile, "/GroundStall.kvs"},
        {"PowerLeveler", KvsOperation::KvsPowerLevelerFile, "/PowerLeveler.kvs"},
        {"BuildInGame", KvsOperation::KvsBuildInGameFile, "/BuildInGame.kvs"},
        {"Stock", KvsOperation::KvsStockFile, "/Stock.kvs"},
        {"ATM", KvsOperation::KvsATMFile, "/ATM.kvs"},
        {"RaiseFund", KvsOperation::KvsRaiseFundFile, "/RaiseFund.kvs"},
        {"House", KvsOperation::KvsHouseFile, "/House.kvs"},
        {"Furniture", KvsOperation::KvsFurnitureFile, "/Room/Fur.kvs"},
        {"Favor", KvsOperation::KvsFavorFile, "/Favor.kvs"},
        {"FavorBehavior", KvsOperation::KvsFavorBehaviorFile, "/FavorBehavior.kvs"},
        {"QQ", KvsOperation::KvsQQile, "/QQChat.kvs"},
        {"Pets", KvsOperation::KvsPetsFile, "/Pets.kvs"},
        {"PropertyController", KvsOperation::KvsPropertyControllerFile, "/PropertyController.kvs"},
        {"IllNessController", KvsOperation::KvsIllNessControllerFile, "/IllNessController.kvs"},
        {"SunLight", KvsOperation::KvsSunLightFile, "/SunLight.kvs"},
        {"Tools", KvsOperation::KvsToolsFile, "/Tools.kvs"},
        {"MakeUp", KvsOperation::KvsMakeUpFile, "/MakeUp.kvs"},
        {"Props", KvsOperation::KvsPropsFile, "/Props.kvs"},
        {"VideoPlatForm", KvsOperation::KvsVideoPlatFormFile, "/Video/VideoPlatForm.kvs"},
        {"FurFolder", KvsOperation::KvsFurFolder, "/Room/Fur"},
        {"RoomScene", [] { return KvsOperation::KvsRoomSceneFile("Home1"); }, "/Room/Home1.kvs"},
    };
    for (const auto& e : table) {
        SCOPED_TRACE(e.name);
        // The previous round ended with an empty key, so it has to be set again for each entry.
        KvsOperation::CurrentSaveKey = "133800000000000000";
        EXPECT_EQ(e.path(), std::string("rootSave/133800000000000000") + e.inSlot);
        // Before any game is started the key is empty and the slot part collapses.
        KvsOperation::CurrentSaveKey.clear();
        // The slash before the key and the one that starts inSlot both remain, so an empty key
        // gives a double slash, as in "rootSave//Property.kvs".
        EXPECT_EQ(e.path(), std::string("rootSave/") + e.inSlot);
    }
    EXPECT_EQ(KvsOperation::KvsPropertyFile(), "rootSave//Property.kvs");
}

TEST_F(KvsOperationTest, SharedFilePathsIgnoreTheSlot) {
    const std::vector<CatalogueEntry> table{
        {"Setting", KvsOperation::KvsSettingFile, "Setting.kvs"},
        {"Achievement", KvsOperation::KvsAchievementFile, "Achievement.kvs"},
        {"Agreement", KvsOperation::KvsAgreement, "Agreement.kvs"},
        {"Privacy", KvsOperation::KvsPrivacyFile, "Privacy.kvs"},
        {"Invite", KvsOperation::KvsInviteFile, "Invite.kvs"},
        {"FurnitureAD", KvsOperation::KvsFurnitureADFile, "FurnitureAD.kvs"},
        {"MakeUpAD", KvsOperation::KvsMakeUpADFile, "MakeUpAD.kvs"},
    };
    for (const auto& e : table) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.path(), e.inSlot);
        // A shared file must give the same path with and without a slot. The key is put back
        // afterwards, both for the next entry and for the slot folder checks below the loop.
        KvsOperation::CurrentSaveKey.clear();
        EXPECT_EQ(e.path(), e.inSlot);
        KvsOperation::CurrentSaveKey = "133800000000000000";
    }
    EXPECT_EQ(KvsOperation::rootSaveStr, "rootSave");
    EXPECT_EQ(KvsOperation::KvsSavePostion(), "rootSave/133800000000000000");
    // The key is passed as an argument here, so the result must not depend on CurrentSaveKey.
    EXPECT_EQ(KvsOperation::GetKvsSavePosition("other"), "rootSave/other");
    // The slot list reads other slots without touching the current one.
    EXPECT_EQ(KvsOperation::CurrentSaveKey, "133800000000000000");
}

TEST_F(KvsOperationTest, ChooseFile) {
    EXPECT_EQ(KvsOperation::ChooseFile(KvsFileEnum::游戏进度),
              "rootSave/133800000000000000/GameProgress.kvs");
    EXPECT_EQ(KvsOperation::ChooseFile(KvsFileEnum::协议), "Agreement.kvs");
    // The raw values 0 and 1 must keep selecting the same files as the two named constants, so
    // renumbering the enum would show up here.
    EXPECT_EQ(KvsOperation::ChooseFile(static_cast<KvsFileEnum>(0)),
              KvsOperation::KvsGameProgressFile());
    EXPECT_EQ(KvsOperation::ChooseFile(static_cast<KvsFileEnum>(1)), "Agreement.kvs");
    // Values outside the enum, above or below, give an empty path instead of falling back to one
    // of the files.
    EXPECT_EQ(KvsOperation::ChooseFile(static_cast<KvsFileEnum>(7)), "");
    EXPECT_EQ(KvsOperation::ChooseFile(static_cast<KvsFileEnum>(-1)), "");
}

TEST_F(KvsOperationTest, InitCacheFileTwiceKeepsTheFirstInstance) {
    const std::string path = KvsOperation::KvsTimeFile();
    WriteText(path, R"({"时间":600})");
    std::unique_ptr<KvsFile> file;
    KvsOperation::InitCacheFile(file, path);
    ASSERT_NE(file, nullptr);
    KvsFile* first = file.get();
    // 700 is only in the cache while the file on disk still says 600. If the second InitCacheFile
    // read the disk again, the final load would return 600 and the unsaved change would be lost.
    file->Save("时间", 700);
    KvsOperation::InitCacheFile(file, path);
    EXPECT_EQ(file.get(), first);
    EXPECT_EQ(file->Load<int>("时间"), 700);
}

TEST_F(KvsOperationTest, MissingFileIsRestoredFromItsBackupBeforeOpening) {
    const std::string path = KvsOperation::KvsPropertyFile();
    WriteText(path + ".bak", R"({"money":1234})");
    std::unique_ptr<KvsFile> file;
    KvsOperation::InitCacheFile(file, path);
    // The default of 500 differs from the stored 1234, so a file that opened empty could not pass
    // by accident.
    EXPECT_EQ(file->Load<int>("money", 500), 1234);
    // Recovery also puts the file back on disk; it does not just fill the cache. A missing file
    // with a backup is not logged as an error.
    EXPECT_EQ(ReadJson(path), (Json{{"money", 1234}}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KvsOperationTest, MissingFileWithoutBackupOpensEmpty) {
    const std::string path = KvsOperation::KvsTimeFile();
    std::unique_ptr<KvsFile> file;
    KvsOperation::InitCacheFile(file, path);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->KeyExists("时间"));
    // A missing key yields the caller's default, and neither the missing file nor the missing key
    // counts as an error.
    EXPECT_EQ(file->Load<int>("时间", 480), 480);
    EXPECT_EQ(file->Load<std::string>("name", "默认存档名"), "默认存档名");
    EXPECT_TRUE(errors_.empty());
    // Opening alone writes nothing: a slot appears with its first save.
    EXPECT_FALSE(KvsStore::FolderExists(KvsOperation::KvsSavePostion()));
}

TEST_F(KvsOperationTest, DamagedFileFallsBackToBackupElseEmpty) {
    const std::string path = KvsOperation::KvsStockFile();
    // The text breaks off inside a key, so it does not parse at all. The price of 12 that is still
    // readable in it must not be used; the backup's 10 is.
    WriteText(path, R"({"price":12,"ow)");
    WriteText(path + ".bak", R"({"price":10})");
    std::unique_ptr<KvsFile> file;
    KvsOperation::InitCacheFile(file, path);
    EXPECT_EQ(file->Load<int>("price"), 10);
    EXPECT_EQ(errors_.size(), 1u);

    const std::string other = KvsOperation::KvsATMFile();
    WriteText(other, "\x01\x02 not json");
    errors_.clear();
    std::unique_ptr<KvsFile> atm;
    // With no backup to turn to, the unreadable file opens as an empty one, and the damage is
    // still logged once.
    KvsOperation::InitCacheFile(atm, other);
    EXPECT_TRUE(atm->Keys().empty());
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(KvsOperationTest, SaveFlushesThenBacksUp) {
    const std::string path = KvsOperation::KvsPropertyFile();
    std::unique_ptr<KvsFile> file;
    KvsOperation::InitCacheFile(file, path);
    file->Save("money", 800);
    ASSERT_TRUE(KvsOperation::Save(file, path));
    EXPECT_EQ(ReadJson(path), (Json{{"money", 800}}));
    // The raw texts are compared, not the parsed values, so the backup has to be an exact copy of
    // the file just written.
    EXPECT_EQ(ReadText(path + ".bak"), ReadText(path));

    // The whole file is replaced by the cache.
    WriteText(path, R"({"money":1,"stray":true})");
    // The cache has not changed since the last save, but the disk has. Save must therefore not
    // skip the write merely because no value was set in between.
    ASSERT_TRUE(KvsOperation::Save(file, path));
    EXPECT_EQ(ReadJson(path), (Json{{"money", 800}}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KvsOperationTest, SaveCreatesMissingSlotSubfolders) {
    // Neither the slot folder nor its Video and Room subfolders exist yet, so Save has to create
    // the whole chain of folders before it can write the file or its backup.
    for (const std::string& path :
         {KvsOperation::KvsVideoFile(), KvsOperation::KvsFurnitureFile()}) {
        SCOPED_TRACE(path);
        std::unique_ptr<KvsFile> file;
        KvsOperation::InitCacheFile(file, path);
        file->Save("list", std::vector<int>{1, 2});
        ASSERT_TRUE(KvsOperation::Save(file, path));
        EXPECT_EQ(ReadJson(path), (Json{{"list", {1, 2}}}));
        EXPECT_TRUE(Exists(path + ".bak"));
    }
    EXPECT_TRUE(KvsStore::FolderExists(KvsOperation::KvsSavePostion() + "/Video"));
    EXPECT_TRUE(KvsStore::FolderExists(KvsOperation::KvsSavePostion() + "/Room"));
}

TEST_F(KvsOperationTest, FailedSaveKeepsFileAndBackup) {
    const std::string path = KvsOperation::KvsHouseFile();
    std::unique_ptr<KvsFile> file;
    KvsOperation::InitCacheFile(file, path);
    file->Save("house", "小屋");
    ASSERT_TRUE(KvsOperation::Save(file, path));
    const std::string before = ReadText(path);

    file->Save("house", "别墅");
    // A fault function that returns true makes the write of the given path fail; this one does so
    // for every path.
    KvsStore::SetWriteFault([](const fs::path&) { return true; });
    EXPECT_FALSE(KvsOperation::Save(file, path));
    EXPECT_EQ(errors_.size(), 1u);
    // The backup must not be refreshed after a failed write. File and backup both still hold the
    // text of the last good save.
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(ReadText(path + ".bak"), before);

    // Once storage is writable again the next save goes through.
    KvsStore::SetWriteFault({});
    // The new value stayed in the cache through the failure, so it is enough to call Save again
    // without setting it anew.
    ASSERT_TRUE(KvsOperation::Save(file, path));
    EXPECT_EQ(ReadJson(path + ".bak"), (Json{{"house", "别墅"}}));
}

TEST_F(KvsOperationTest, AnUnchangedFileIsNotWrittenAgainButKeepsItsBackup) {
    const std::string path = KvsOperation::KvsHouseFile();
    std::unique_ptr<KvsFile> file;
    KvsOperation::InitCacheFile(file, path);
    file->Save("house", "小屋");
    ASSERT_TRUE(KvsOperation::Save(file, path));
    std::vector<std::string> written;
    // Returning false lets each write through, so this hook only records the file names in the
    // order they are written.
    KvsStore::SetWriteFault([&](const fs::path& p) {
        written.push_back(p.filename().string());
        return false;
    });
    ASSERT_TRUE(KvsOperation::Save(file, path));
    EXPECT_TRUE(written.empty());
    // A lost backup comes back; a changed value is written, then its backup.
    fs::remove(Abs(path + ".bak"));
    ASSERT_TRUE(KvsOperation::Save(file, path));
    // Only the backup is written: the file itself already matches the cache, so it is left alone
    // even though its backup had gone.
    EXPECT_EQ(written, std::vector<std::string>{"House.kvs.bak"});
    EXPECT_EQ(ReadJson(path + ".bak"), (Json{{"house", "小屋"}}));
    written.clear();
    file->Save("house", "别墅");
    ASSERT_TRUE(KvsOperation::Save(file, path));
    // The order matters: the backup is written only after the file, so while the file is being
    // replaced the backup still holds the previous good content.
    EXPECT_EQ(written, (std::vector<std::string>{"House.kvs", "House.kvs.bak"}));
    EXPECT_EQ(ReadJson(path), (Json{{"house", "别墅"}}));
}

TEST_F(KvsOperationTest, SaveRefusesUnopenedOrMismatchedFile) {
    std::unique_ptr<KvsFile> none;
    // A pointer that was never passed through InitCacheFile is refused with a false result and a
    // logged error, not dereferenced.
    EXPECT_FALSE(KvsOperation::Save(none, KvsOperation::KvsPetsFile()));
    std::unique_ptr<KvsFile> pets;
    KvsOperation::InitCacheFile(pets, KvsOperation::KvsPetsFile());
    // The path has to be the one the file was opened with. Otherwise the content of one file would
    // land under the name of another.
    EXPECT_FALSE(KvsOperation::Save(pets, KvsOperation::KvsFavorFile()));
    EXPECT_EQ(errors_.size(), 2u);
    EXPECT_FALSE(KvsStore::FileExists(KvsOperation::KvsFavorFile()));
}

// A crash can stop a flush at any point; whatever is left, the next start gets the last or the
// new content, never a mix.
TEST_F(KvsOperationTest, InterruptedFlushGivesOldOrNewContent) {
    const std::string path = KvsOperation::KvsBuffFile();
    const Json oldContent{{"buff", "old"}};
    const std::string newText = Json{{"buff", "new"}, {"extra", 1}}.dump();
    // The file object is built directly from the old content instead of being opened, so whatever
    // the previous step left on disk has no influence. After the save both the file and its backup
    // hold the old content.
    auto saveOld = [&] {
        auto file = std::make_unique<KvsFile>(path, oldContent);
        ASSERT_TRUE(KvsOperation::Save(file, path));
    };
    // Each call opens a new instance, as the next start would. The lambda returns the content by
    // value, which it must, because the file is destroyed when the lambda ends.
    auto reopen = [&] {
        std::unique_ptr<KvsFile> file;
        KvsOperation::InitCacheFile(file, path);
        return file->Content();
    };

    // Stopped while writing the temp file: the file itself was never touched.
    saveOld();
    WriteText(path + ".tmp", newText.substr(0, newText.size() / 2));
    // The half-written temp file is ignored, and the intact file is read.
    EXPECT_EQ(reopen(), oldContent);

    // Stopped between removing the file and the rename landing.
    fs::remove(Abs(path));
    // Now only the backup and perhaps the temp file are left. The content has to come from the
    // backup, never from the incomplete temp file.
    EXPECT_EQ(reopen(), oldContent);

    // A writer that scribbled straight over the file.
    WriteText(path, newText.substr(0, newText.size() / 2));
    errors_.clear();
    EXPECT_EQ(reopen(), oldContent);
    EXPECT_EQ(errors_.size(), 1u);

    // Stopped after the rename, before the backup was refreshed.
    saveOld();
    WriteText(path, newText);
    // File and backup are both valid but differ. The file wins, since the backup is merely one
    // save behind.
    EXPECT_EQ(reopen(), Json::parse(newText));

    // The next save is not bothered by a temp a killed writer left, and sweeps it away.
    saveOld();
    WriteText(path + ".4242-1.tmp", "{");
    std::unique_ptr<KvsFile> file;
    KvsOperation::InitCacheFile(file, path);
    {
        KvsOperation::SlotSave slot;
        ASSERT_TRUE(KvsOperation::Save(file, path));
        ASSERT_TRUE(slot.Commit());
    }
    // Both temp files are gone. The .broken file is the copy set aside when the overwritten file
    // was opened above, and a later save does not remove it.
    EXPECT_EQ(Listing(KvsOperation::KvsSavePostion()),
              (std::vector<std::string>{"Buff.kvs", "Buff.kvs.bak", "Buff.kvs.broken"}));
    EXPECT_EQ(ReadJson(path), oldContent);
}

// What an owner of "money" and "items" reads: both ints, and at least one of them there.
const KvsOperation::LoadCheck kMoneyCheck = [](const KvsFile& f) {
    // The two loads are made for their side effect: a value that cannot be read as an int is noted
    // as damage on the file, which is why the results are discarded.
    if (!f.KeyExists("money") && !f.KeyExists("items")) f.NoteDamage("", "holds no money");
    (void)f.TryLoad<int>("money");
    (void)f.TryLoad<int>("items");
};

TEST_F(KvsOperationTest, AFileOfTheWrongShapeIsRestoredFromItsBackup) {
    const std::string path = KvsOperation::KvsPropertyFile();
    // Each of these parses as valid JSON, so only the load check can reject it. The numbers cover
    // a fraction that would be cut off and values too large for an int: 3000000000 is above
    // 2147483647.
    const std::vector<std::string> damaged{"{}",
                                           R"({"other":1})",
                                           R"({"money":"lots","items":3})",
                                           R"({"money":2.7,"items":3})",
                                           R"({"money":1e30,"items":3})",
                                           R"({"money":3000000000,"items":3})"};
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(damaged[i]);
        // The whole slot is removed so that a .broken file or a refreshed backup from the previous
        // round cannot satisfy the checks of this one.
        fs::remove_all(Abs(KvsOperation::KvsSavePostion()));
        WriteText(path, damaged[i]);
        WriteText(path + ".bak", R"({"money":900,"items":2})");
        errors_.clear();
        std::unique_ptr<KvsFile> file;
        KvsOperation::InitCacheFile(file, path, kMoneyCheck);
        EXPECT_EQ(file->Load<int>("money"), 900);
        EXPECT_EQ(file->Load<int>("items"), 2);
        ASSERT_EQ(errors_.size(), 1u);
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // message begins with the path.
        EXPECT_EQ(errors_[0].rfind(path + ": ", 0), 0u) << errors_[0];
        EXPECT_NE(errors_[0].find("kept as Property.kvs.broken; restored from the backup"),
                  std::string::npos)
            << errors_[0];
        // The rejected text is kept unchanged beside the file before the backup takes its place,
        // so nothing in it is lost.
        EXPECT_EQ(ReadText(path + ".broken"), damaged[i]);
        EXPECT_EQ(ReadJson(path), (Json{{"money", 900}, {"items", 2}}));
        // The restored file is a good one: saving it refreshes the backup as usual.
        file->Save("money", 950);
        ASSERT_TRUE(KvsOperation::Save(file, path));
        EXPECT_EQ(ReadJson(path + ".bak"), (Json{{"money", 950}, {"items", 2}}));
    }
    // A good file, and a missing one, are not touched by the check.
    errors_.clear();
    std::unique_ptr<KvsFile> good;
    KvsOperation::InitCacheFile(good, path, kMoneyCheck);
    EXPECT_EQ(good->Load<int>("money"), 950);
    std::unique_ptr<KvsFile> none;
    // If the check ran on a missing file it would find neither key and note damage. The empty
    // error list shows that it does not.
    KvsOperation::InitCacheFile(none, KvsOperation::KvsTimeFile(), kMoneyCheck);
    EXPECT_TRUE(none->Keys().empty());
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KvsOperationTest, ADegradedLoadNeverRefreshesTheBackup) {
    const std::string path = KvsOperation::KvsPropertyFile();
    // None of the three can be restored from: no backup, one that parses but fails the check, and
    // one that does not parse. The cast gives the null entry the same type as the literals,
    // without which the list's element type could not be deduced.
    for (const char* backup : {static_cast<const char*>(nullptr), R"({"money":"old"})", "{"}) {
        SCOPED_TRACE(backup ? backup : "no backup");
        fs::remove_all(Abs(KvsOperation::KvsSavePostion()));
        WriteText(path, R"({"money":true,"items":3})");
        if (backup) WriteText(path + ".bak", backup);
        errors_.clear();
        std::unique_ptr<KvsFile> file;
        KvsOperation::InitCacheFile(file, path, kMoneyCheck);
        // What could be read stays; the damaged value takes its default, logged once.
        EXPECT_EQ(file->Load<int>("items"), 3);
        // The same load is made twice on purpose, because the second one must return the default
        // again without adding another error.
        EXPECT_EQ(file->Load<int>("money", 500), 500);
        EXPECT_EQ(file->Load<int>("money", 500), 500);
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0].rfind(path + ": money: ", 0), 0u) << errors_[0];
        EXPECT_TRUE(file->Degraded());
        // The file stays for the next start; the save writes it, the backup is left alone.
        EXPECT_EQ(ReadJson(path), Json::parse(R"({"money":true,"items":3})"));
        file->Save("money", 500);
        // A degraded file can still be saved, and Save reports success. Only the backup step is
        // left out, so a defaulted value such as the 500 here never replaces what the backup
        // holds.
        ASSERT_TRUE(KvsOperation::Save(file, path));
        EXPECT_EQ(ReadJson(path), (Json{{"money", 500}, {"items", 3}}));
        if (backup)
            EXPECT_EQ(ReadText(path + ".bak"), backup);
        else
            EXPECT_FALSE(Exists(path + ".bak"));
    }
}

TEST_F(KvsOperationTest, ASlotSaveLandsWholeOrNotAtAll) {
    std::unique_ptr<KvsFile> property;
    std::unique_ptr<KvsFile> time;
    KvsOperation::InitCacheFile(property, KvsOperation::KvsPropertyFile());
    KvsOperation::InitCacheFile(time, KvsOperation::KvsTimeFile());
    // This changes both cached files and flushes them, as one game save would.
    auto saveBoth = [&](int money, int minute) {
        property->Save("money", money);
        time->Save("时间", minute);
        bool ok = KvsOperation::Save(property, KvsOperation::KvsPropertyFile());
        // The call stands before "&& ok" so that the time file is saved even when the property
        // file failed. The other way round, short-circuiting would skip it.
        return KvsOperation::Save(time, KvsOperation::KvsTimeFile()) && ok;
    };
    {
        // While a SlotSave is alive, saves are collected for the slot as a whole, and Commit makes
        // them visible together.
        KvsOperation::SlotSave slot;
        ASSERT_TRUE(saveBoth(900, 600));
        // A new slot is not there before its first save is complete.
        EXPECT_FALSE(Exists(KvsOperation::KvsSavePostion()));
        ASSERT_TRUE(slot.Commit());
    }
    EXPECT_EQ(ReadJson(KvsOperation::KvsPropertyFile() + ".bak"), (Json{{"money", 900}}));
    {
        // The time file cannot be written: the money of this save does not stand alone.
        KvsOperation::SlotSave slot;
        // Only the time file fails. The property file is written without trouble, which is exactly
        // the half-finished save that must not remain.
        KvsStore::SetWriteFault([](const fs::path& p) { return p.filename() == "Time.kvs"; });
        EXPECT_FALSE(saveBoth(800, 700));
        // The fault is lifted before the scope closes, so the slot is put back with writes working
        // again. Commit was not called, and leaving the scope without it discards the save.
        KvsStore::SetWriteFault({});
    }
    // The values are read from disk, not through property and time, whose caches were given 800
    // and 700 by the failed save.
    EXPECT_EQ(KvsStore::Load<int>(KvsOperation::KvsPropertyFile(), "money"), 900);
    EXPECT_EQ(KvsStore::Load<int>(KvsOperation::KvsTimeFile(), "时间"), 600);
    EXPECT_EQ(errors_.size(), 2u);  // the failed write, and the slot put back
    // Without a slot there is nothing to hold together.
    KvsOperation::CurrentSaveKey.clear();
    // With an empty key the guard starts no folder save, and its Commit still succeeds, so callers
    // need no special case.
    KvsOperation::SlotSave none;
    EXPECT_FALSE(KvsStore::FolderSaveActive());
    EXPECT_TRUE(none.Commit());
}

TEST_F(KvsOperationTest, AGameSavedAndLoadedAgain) {
    std::unique_ptr<KvsFile> property;
    std::unique_ptr<KvsFile> time;
    KvsOperation::InitCacheFile(property, KvsOperation::KvsPropertyFile());
    KvsOperation::InitCacheFile(time, KvsOperation::KvsTimeFile());
    property->Save("money", 900);
    time->Save("时间", 1500);
    ASSERT_TRUE(KvsOperation::Save(property, KvsOperation::KvsPropertyFile()));
    ASSERT_TRUE(KvsOperation::Save(time, KvsOperation::KvsTimeFile()));
    // Controllers are destroyed on the way to the start page and created again on load.
    property.reset();
    // InitCacheFile keeps an instance that already exists, so without the resets the loads below
    // would return cached values and prove nothing about the disk.
    time.reset();
    const std::string slot = KvsOperation::CurrentSaveKey;
    KvsOperation::CurrentSaveKey.clear();
    // The key is accepted because the two saves above created its slot folder; a key without a
    // folder is refused.
    ASSERT_TRUE(KvsOperation::SetCurrentSaveKeyFromClient(slot));
    KvsOperation::InitCacheFile(property, KvsOperation::KvsPropertyFile());
    KvsOperation::InitCacheFile(time, KvsOperation::KvsTimeFile());
    EXPECT_EQ(property->Load<int>("money", 500), 900);
    EXPECT_EQ(time->Load<int>("时间", 480), 1500);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KvsOperationTest, NewSaveKeyIsTheFileTime) {
    using namespace std::chrono;
    // A file time counts steps of 100 nanoseconds from the start of 1601 in UTC, so the Unix epoch
    // is already a large number.
    EXPECT_EQ(KvsOperation::NewSaveKey(system_clock::time_point{}), "116444736000000000");
    // One millisecond is 10,000 such steps, which is why the key ends in 10000. Precision below a
    // second must not be dropped.
    EXPECT_EQ(KvsOperation::NewSaveKey(sys_days{year{2020} / 1 / 1} + milliseconds{1}),
              "132223104000010000");

    constexpr std::int64_t kFileTime2020 = 132223104000000000;
    // This computes the expected value from a fixed point in 2020 instead of the 1970 one, so it
    // does not simply repeat the offset checked above.
    auto nowFromAnchor = [] {
        return kFileTime2020 + duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                                   system_clock::now() - sys_days{year{2020} / 1 / 1})
                                   .count();
    };
    // The clock is read before and after the call, and the key must lie between the two. Equal
    // values are allowed, since the clock may not advance between calls.
    const std::int64_t before = nowFromAnchor();
    const std::string key = KvsOperation::NewSaveKey();
    const std::int64_t after = nowFromAnchor();
    ASSERT_EQ(key.size(), 18u);
    // This has to come before the conversions, because std::stoll would accept a sign or leading
    // spaces and stop quietly at the first character that is not a digit.
    ASSERT_EQ(key.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_GE(std::stoll(key), before);
    EXPECT_LE(std::stoll(key), after);
}

TEST_F(KvsOperationTest, NewSaveKeyNeverNamesAnExistingSlot) {
    const auto at = std::chrono::sys_days{std::chrono::year{2020} / 1 / 1};
    fs::create_directories(Abs("rootSave/132223104000000000"));
    fs::create_directories(Abs("rootSave/132223104000000001"));
    // The keys ending in 0 and 1 are taken, so the time is counted up by one step at a time until
    // a free name is found, here the one ending in 2.
    EXPECT_EQ(KvsOperation::NewSaveKey(at), "132223104000000002");
}

TEST_F(KvsOperationTest, SlotKeysFromTheClient) {
    fs::create_directories(Abs("rootSave/133800000000000000"));
    // This makes "a/b" a real folder, so it is refused for its separator and not for being absent.
    // It also shows that "a" is valid although it is not a number.
    fs::create_directories(Abs("rootSave/a/b"));
    WriteText("rootSave/plainfile", "{}");
    fs::create_directories(Abs("elsewhere"));
    // The link leads to a real directory outside rootSave. It must be refused even though
    // following it would find a folder.
    fs::create_directory_symlink(Abs("elsewhere"), Abs("rootSave/link"));
    struct Case {
        // This is a std::string and not a C string so that a key can contain a zero character.
        std::string key;
        bool valid;
    };
    // The key built with length 20 is an existing slot's 18 digits, a zero character and an x.
    // Read as a C string it would look like the valid key, so the check has to consider the full
    // length.
    const std::vector<Case> cases{
        {"", false},        {".", false},
        {"..", false},      {"a/b", false},
        {"a\\b", false},    {"../elsewhere", false},
        {"/etc", false},    {std::string("133800000000000000\0x", 20), false},
        {"missing", false}, {"plainfile", false},
        {"link", false},    {"133800000000000000", true},
        {"a", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KvsOperation::IsValidSlotKey(c.key), c.valid);
        // "before" is a marker: a refused key must leave the current slot as it was, not clear it.
        KvsOperation::CurrentSaveKey = "before";
        // The list is emptied after the IsValidSlotKey call, so the count below covers only
        // SetCurrentSaveKeyFromClient, which logs one error for a refused key and none for an
        // accepted one.
        errors_.clear();
        EXPECT_EQ(KvsOperation::SetCurrentSaveKeyFromClient(c.key), c.valid);
        EXPECT_EQ(KvsOperation::CurrentSaveKey, c.valid ? c.key : "before");
        EXPECT_EQ(errors_.size(), c.valid ? 0u : 1u);
    }
}

}  // namespace
