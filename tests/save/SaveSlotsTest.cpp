// The save list's reading of slots (defaults for whatever is missing or damaged, backups put
// back), renaming and deleting, and the refusal of every key that is not a listed slot folder.
#include <gtest/gtest.h>

#include "engine/KvsTestSupport.h"
#include "save/KvsOperation.h"
#include "save/SaveSlots.h"

namespace {
using engine::Json;
using lifesim::SaveSlots;
using lifesim::SlotSummary;

// Builds slot folders by hand under a test root, then checks what reading, listing, renaming and
// deleting make of them. Reading is not passive: it writes a default name into a slot that has no
// name record and puts a missing file back from its backup. Wrong values come back as defaults
// with a logged error, so the tests compare both the summary and the error lines. Keys go through
// a check against the listed folders before a rename or delete touches the disk.
constexpr const char* kSlot = "133800000000000001";

class SaveSlotsTest : public kvstest::StoreTest {
protected:
    // File names start with a slash, so an empty file name gives the slot folder itself.
    static std::string In(const char* slot, const char* file) {
        return std::string("rootSave/") + slot + file;
    }
    void WriteSlot(const char* slot, const char* file, const std::string& text) const {
        WriteText(In(slot, file), text);
    }
};

TEST_F(SaveSlotsTest, AFullSlotShowsWhatItsFilesHold) {
    WriteSlot(kSlot, "/SaveInfo.kvs", R"({"name": {"saveName": "小明的日子"}})");
    WriteSlot(kSlot, "/Time.kvs", R"({"时间": 50000})");
    WriteSlot(kSlot, "/Property.kvs", R"({"Money": 1234, "Mood": 20})");
    WriteSlot(kSlot, "/Scene.kvs", R"({"SceneWhenLeave": "Home_Small"})");
    const SlotSummary s = SaveSlots::Read(kSlot, "Money");
    EXPECT_EQ(s.key, kSlot);
    EXPECT_EQ(s.name, "小明的日子");
    EXPECT_EQ(s.minutes, 50000);
    EXPECT_EQ(s.money, 1234);
    EXPECT_EQ(s.scene, "Home_Small");
    EXPECT_TRUE(errors_.empty());
}

TEST_F(SaveSlotsTest, AnEmptySlotIsListedWithTheDefaultsAndGetsItsNameWritten) {
    std::filesystem::create_directories(Abs(In(kSlot, "")));
    const SlotSummary s = SaveSlots::Read(kSlot, "Money");
    EXPECT_EQ(s.name, "默认存档名");
    EXPECT_EQ(s.minutes, 480);
    EXPECT_EQ(s.money, 500);
    EXPECT_EQ(s.scene, "Village1");
    // The default name was written by Read, since the test made nothing but the folder.
    EXPECT_EQ(ReadJson(In(kSlot, "/SaveInfo.kvs"))["name"], (Json{{"saveName", "默认存档名"}}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(SaveSlotsTest, AMissingFileIsReadFromItsBackup) {
    WriteSlot(kSlot, "/Time.kvs.bak", R"({"时间": 9000})");
    WriteSlot(kSlot, "/Property.kvs.bak", R"({"Money": 77})");
    WriteSlot(kSlot, "/Scene.kvs.bak", R"({"SceneWhenLeave": "Village1_Park"})");
    const SlotSummary s = SaveSlots::Read(kSlot, "Money");
    EXPECT_EQ(s.minutes, 9000);
    EXPECT_EQ(s.money, 77);
    EXPECT_EQ(s.scene, "Village1_Park");
    // Put back, as a game opening the slot would.
    EXPECT_TRUE(Exists(In(kSlot, "/Time.kvs")));
}

TEST_F(SaveSlotsTest, DamagedFilesAreListedWithTheDefaults) {
    struct Case {
        const char* file;
        const char* text;
        const char* logged;  // empty: the file is unreadable as a whole
    };
    // Each row damages one file. The value 1e12 has no fraction but lies far above 2147483647, and
    // it is refused with the same words as 2.5. The last two rows fail as whole files, so their
    // wording is left open.
    const Case cases[] = {
        {"/SaveInfo.kvs", R"({"name": "小明"})", "not a name record"},
        {"/SaveInfo.kvs", R"({"name": {"saveName": 3}})", "not a name record"},
        {"/Time.kvs", R"({"时间": "noon"})", "not a whole number"},
        {"/Time.kvs", R"({"时间": 2.5})", "not a whole number"},
        {"/Time.kvs", R"({"时间": 1e12})", "not a whole number"},
        {"/Property.kvs", R"({"Money": [500]})", "not a whole number"},
        {"/Scene.kvs", R"({"SceneWhenLeave": 4})", "not a scene name"},
        {"/Scene.kvs", R"({"SceneWhenLeave": ""})", "not a scene name"},
        {"/Time.kvs", "{not json", ""},
        {"/Scene.kvs", "[]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.text);
        // A row starts from an empty root; a file left by the row before would be read as part of
        // this slot.
        std::filesystem::remove_all(Abs("rootSave"));
        WriteSlot(kSlot, "/SaveInfo.kvs", R"({"name": {"saveName": "旧名"}})");
        // For the SaveInfo rows this replaces the good name just written, which is why the default
        // name is expected there and the old name elsewhere.
        WriteSlot(kSlot, c.file, c.text);
        errors_.clear();
        const SlotSummary s = SaveSlots::Read(kSlot, "Money");
        const std::string file = c.file;
        EXPECT_EQ(s.name, file == "/SaveInfo.kvs" ? "默认存档名" : "旧名");
        EXPECT_EQ(s.minutes, 480);
        EXPECT_EQ(s.money, 500);
        EXPECT_EQ(s.scene, "Village1");
        ASSERT_FALSE(errors_.empty());
        // An empty text means that the presence of an error line is enough.
        if (*c.logged) {
            EXPECT_NE(errors_.front().find(c.logged), std::string::npos) << errors_.front();
        }
        // A damaged name is shown as the default, not written over: what is there stays.
        if (file == "/SaveInfo.kvs") {
            EXPECT_EQ(ReadText(In(kSlot, c.file)), c.text);
        }
    }
}

TEST_F(SaveSlotsTest, ListsSlotFoldersOnly) {
    // The larger key is made first and expected last, so the order of the list does not follow the
    // order of creation.
    std::filesystem::create_directories(Abs(In("133800000000000002", "")));
    std::filesystem::create_directories(Abs(In(kSlot, "")));
    WriteText("rootSave/stray.txt", "x");
    EXPECT_EQ(SaveSlots::List(), (std::vector<std::string>{kSlot, "133800000000000002"}));
}

TEST_F(SaveSlotsTest, RenameWritesTheNameRecordAndDeleteRemovesTheFolder) {
    WriteSlot(kSlot, "/Time.kvs", R"({"时间": 600})");
    ASSERT_TRUE(SaveSlots::Rename(kSlot, "周末存档"));
    EXPECT_EQ(ReadJson(In(kSlot, "/SaveInfo.kvs"))["name"], (Json{{"saveName", "周末存档"}}));
    // Read back through the summary as well, so the record Rename writes is one that Read accepts.
    EXPECT_EQ(SaveSlots::Read(kSlot, "Money").name, "周末存档");
    ASSERT_TRUE(SaveSlots::Delete(kSlot));
    EXPECT_FALSE(Exists(In(kSlot, "")));
    EXPECT_TRUE(SaveSlots::List().empty());
    EXPECT_TRUE(errors_.empty());
}

TEST_F(SaveSlotsTest, KeysThatAreNotListedSlotsAreRefusedAndChangeNothing) {
    std::filesystem::create_directories(Abs(In(kSlot, "")));
    WriteSlot(kSlot, "/Time.kvs", R"({"时间": 600})");
    // Things a key could reach if it were taken as a path.
    WriteText("Setting.kvs", R"({"music": 1})");
    WriteText("rootSave/x/keep.kvs", "{}");
    std::filesystem::create_directories(Abs("elsewhere"));
    // The keys cover the empty key, dot folders, both kinds of slash, a well-formed key without a
    // folder, and a real folder outside rootSave.
    const char* keys[] = {
        "",     ".",        "..", "../x", "a/b", "../Setting.kvs", "..\\x", "133800000000000009",
        "x/..", "elsewhere"};
    // "x" is a folder beside the slots; only listed folders count, and "x" is listed: it is the
    // one folder that stays deletable, so it is left out here.
    for (const char* key : keys) {
        SCOPED_TRACE(std::string("key \"") + key + "\"");
        errors_.clear();
        EXPECT_FALSE(SaveSlots::Delete(key));
        EXPECT_FALSE(SaveSlots::Rename(key, "新名字"));
        // One line from Delete and one from Rename.
        EXPECT_EQ(errors_.size(), 2u);
        if (!errors_.empty()) {
            EXPECT_NE(errors_.front().find("refused"), std::string::npos);
        }
    }
    EXPECT_TRUE(Exists("Setting.kvs"));
    EXPECT_TRUE(Exists("rootSave/x/keep.kvs"));
    EXPECT_TRUE(Exists(In(kSlot, "/Time.kvs")));
    EXPECT_TRUE(Exists("elsewhere"));
    // An empty or dot key taken as a path would have put a name record here, and the unknown key
    // would have made its folder.
    EXPECT_FALSE(Exists("rootSave/SaveInfo.kvs"));
    EXPECT_FALSE(Exists(In("133800000000000009", "")));
}

}  // namespace
