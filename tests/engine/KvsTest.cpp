// Key-value save files: typed values, direct single-key access, folders, backups, and surviving
// whatever bytes are found on storage.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>

#include "engine/Kvs.h"
#include "engine/KvsTestSupport.h"

namespace {
using engine::Json;
using engine::KvsFile;
using engine::KvsStore;
namespace fs = std::filesystem;

// Runs the key-value store against real files under a fresh root. Tests plant raw bytes with
// WriteText, act through an opened KvsFile or the static KvsStore calls, and then check both the
// answer and what lies on storage. A KvsFile gathers changes in memory until Flush, while the
// static calls read and write storage directly. Error lines collect in errors_, so a test clears
// that list before a step whose lines it wants to count alone. Crash tests do their work in a
// forked child that kills itself, and the parent then examines what was left.
struct ItemSave {
    std::string ID;
    int count = 0;
    float weight = 0.f;
    bool operator==(const ItemSave&) const = default;
};
// The JSON library finds this function and from_json by argument-dependent lookup, so both must
// stay in the namespace of ItemSave and agree on the key names.
void to_json(Json& j, const ItemSave& r) {
    j = Json{{"ID", r.ID}, {"count", r.count}, {"weight", r.weight}};
}
// A missing key makes at() throw and a wrong type makes get_to() throw, so a bad record cannot
// pass as a default one. Fields are filled in order: with {"ID":"a"} the ID is already "a" when
// count throws, leaving r half filled.
void from_json(const Json& j, ItemSave& r) {
    j.at("ID").get_to(r.ID);
    j.at("count").get_to(r.count);
    j.at("weight").get_to(r.weight);
}

using KvsTest = kvstest::StoreTest;

TEST_F(KvsTest, TypedValuesSurviveFlushAndReopen) {
    const std::vector<ItemSave> list{{"a", 1, 0.5f}, {"b", -2, 3.25f}};
    const std::map<std::string, ItemSave> byName{{"一号", {"x", 7, 0.1f}}, {"二号", {"y", 0, 0.f}}};
    {
        // The inner scope ends the first handle's life before the file is opened again, so the
        // second handle starts from what the flush left.
        auto file = KvsStore::Open("slot/File.kvs");
        file->Save("int", -42);
        // Far above the 32-bit limit of 2147483647, so it has to be stored and loaded as a 64-bit
        // integer.
        file->Save("big", std::int64_t{638700000000000000});
        // 0.1f has no exact binary form, yet the load below compares with ==, so the written
        // number must lead back to the very same float.
        file->Save("float", 0.1f);
        file->Save("bool", true);
        file->Save("string", std::string("金钱 <color=#FF0000>红</color>"));
        file->Save("record", ItemSave{"cup", 3, 1.5f});
        file->Save("list", list);
        file->Save("map", byName);
        ASSERT_TRUE(file->Flush());
    }
    auto file = KvsStore::Open("slot/File.kvs");
    EXPECT_EQ(file->Load<int>("int"), -42);
    EXPECT_EQ(file->Load<std::int64_t>("big"), 638700000000000000);
    EXPECT_EQ(file->Load<float>("float"), 0.1f);
    EXPECT_TRUE(file->Load<bool>("bool"));
    EXPECT_EQ(file->Load<std::string>("string"), "金钱 <color=#FF0000>红</color>");
    EXPECT_EQ(file->Load<ItemSave>("record"), (ItemSave{"cup", 3, 1.5f}));
    EXPECT_EQ(file->Load<std::vector<ItemSave>>("list"), list);
    // The extra parentheses keep the comma between the map's template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((file->Load<std::map<std::string, ItemSave>>("map")), byName);
    // The same values read directly from storage.
    EXPECT_EQ(KvsStore::Load<int>("slot/File.kvs", "int"), -42);
    // The static Load takes path and key and needs no open handle, and it must convert records
    // just as the handle does.
    EXPECT_EQ(KvsStore::Load<ItemSave>("slot/File.kvs", "record"), (ItemSave{"cup", 3, 1.5f}));
    EXPECT_TRUE(errors_.empty());
}

// Neither opening a missing file nor reading from it counts as an error, and neither creates the
// file: FileExists is still false at the end.
TEST_F(KvsTest, MissingKeyGivesFallbackSilently) {
    auto file = KvsStore::Open("Nothing.kvs");
    EXPECT_TRUE(file->Content().is_object());
    EXPECT_TRUE(file->Keys().empty());
    EXPECT_EQ(file->Load<int>("时间", 480), 480);
    EXPECT_EQ(KvsStore::Load<std::string>("Nothing.kvs", "name", "默认存档名"), "默认存档名");
    EXPECT_FALSE(KvsStore::FileExists("Nothing.kvs"));
    EXPECT_TRUE(errors_.empty());
}

// One stored value and the load that must refuse it. The function makes the load itself because
// the requested type differs from case to case.
struct WrongTypeCase {
    // Raw JSON text pasted in as the value of "k", so a string case carries its own quotes: "5"
    // with quotes is text, without them it would be a valid int.
    const char* stored;
    std::function<bool(const KvsFile&)> loadGivesFallback;
};

TEST_F(KvsTest, WrongTypeGivesFallbackAndOneErrorLine) {
    // The numeric cases fail for different reasons: 2.5 has a fraction, 5000000000 is above the
    // int limit of 2147483647, -1 has no unsigned value and 1e300 is beyond the float range. The
    // bool fallback is true, which is also what 1 would convert to, so there only the error count
    // shows that the value was refused.
    const std::vector<WrongTypeCase> cases{
        {R"("5")", [](const KvsFile& f) { return f.Load<int>("k", 9) == 9; }},
        {"true", [](const KvsFile& f) { return f.Load<int>("k", 9) == 9; }},
        {"2.5", [](const KvsFile& f) { return f.Load<int>("k", 9) == 9; }},
        {"1e30", [](const KvsFile& f) { return f.Load<int>("k", 9) == 9; }},
        {"5000000000", [](const KvsFile& f) { return f.Load<int>("k", 9) == 9; }},
        {"-1", [](const KvsFile& f) { return f.Load<unsigned>("k", 9u) == 9u; }},
        {"1e300", [](const KvsFile& f) { return f.Load<float>("k", 2.f) == 2.f; }},
        {R"("0.5")", [](const KvsFile& f) { return f.Load<float>("k", 2.f) == 2.f; }},
        {"1", [](const KvsFile& f) { return f.Load<bool>("k", true); }},
        {"12", [](const KvsFile& f) { return f.Load<std::string>("k", "d") == "d"; }},
        {"null", [](const KvsFile& f) { return f.Load<std::string>("k", "d") == "d"; }},
        {R"({"ID":"a"})",
         [](const KvsFile& f) {
             // The stored ID is "a" and the fallback's is "d". Getting "d" proves that the whole
             // fallback came back and not a record half filled before count was found missing.
             return f.Load<ItemSave>("k", {"d", 1, 1.f}).ID == "d";
         }},
        {R"({"ID":5,"count":1,"weight":1})",
         [](const KvsFile& f) {
             return f.Load<ItemSave>("k", {"d", 1, 1.f}).ID == "d";
         }},
        {"3", [](const KvsFile& f) { return f.Load<std::vector<ItemSave>>("k").empty(); }},
        {"[1,2]",
         [](const KvsFile& f) { return f.Load<std::map<std::string, ItemSave>>("k").empty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // For the case 2.5 the file reads {"k":2.5}. The file as a whole is valid JSON, so the one
        // error expected below comes from the load and not from the open.
        WriteText("W.kvs", std::string(R"({"k":)") + c.stored + "}");
        errors_.clear();
        auto file = KvsStore::Open("W.kvs");
        EXPECT_TRUE(c.loadGivesFallback(*file));
        // An ASSERT, because the next check indexes errors_[0] and must not run on an empty list.
        ASSERT_EQ(errors_.size(), 1u);
        // The same "file: path: problem" form as the authored data's errors.
        EXPECT_EQ(errors_[0].rfind("W.kvs: k: ", 0), 0u) << errors_[0];
    }
    // Direct reads take the same care.
    WriteText("W.kvs", R"({"k":true})");
    // The last round of the loop left its own error line here, which would spoil the count below.
    errors_.clear();
    EXPECT_EQ(KvsStore::Load<int>("W.kvs", "k", 9), 9);
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(KvsTest, UnreadableFileWithoutBackupOpensEmptyAndIsKept) {
    // Valid JSON that is not an object, such as [1,2], 42 or null, counts as unreadable too. The
    // explicit length of 10 keeps the leading zero byte, which would otherwise end the string at
    // once. The bracket runs try very deep nesting: the second one is balanced and still has to be
    // refused, not followed down until the stack runs out.
    const std::vector<std::string> contents{
        "",
        "{",
        R"({"a":1,"b":)",
        "[1,2]",
        "42",
        "null",
        std::string("\0\x01\xff\xfe{junk\x80", 10),
        "{\"a\":\"\xc3\x28\"}",  // broken UTF-8 inside a string
        std::string(200000, '['),
        "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
        "\xEF\xBB\xBF",
    };
    for (std::size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        // Without this, the next damaged copy would be kept under a numbered name, and the check
        // of P.kvs.broken would read the bytes of the previous round.
        fs::remove_all(root_ / "P.kvs.broken");
        WriteText("P.kvs", contents[i]);
        errors_.clear();
        auto file = KvsStore::Open("P.kvs");
        EXPECT_TRUE(file->Content().is_object());
        EXPECT_TRUE(file->Keys().empty());
        EXPECT_EQ(errors_.size(), 1u);
        // The damaged bytes stay beside the file; the next flush writes a good one.
        EXPECT_EQ(ReadText("P.kvs.broken"), contents[i]);
        file->Save("k", 1);
        EXPECT_TRUE(file->Flush());
        // The new file holds just the saved key, so nothing of the damaged content was carried
        // over.
        EXPECT_EQ(ReadJson("P.kvs"), (Json{{"k", 1}}));
    }
}

TEST_F(KvsTest, UnreadableFileIsRestoredFromAGoodBackup) {
    // The damaged file breaks off after 5 while the backup holds 500, so the loaded amount tells
    // which of the two was used.
    WriteText("P.kvs.bak", R"({"money":500})");
    WriteText("P.kvs", R"({"money":5)");
    auto file = KvsStore::Open("P.kvs");
    EXPECT_EQ(file->Load<int>("money"), 500);
    EXPECT_EQ(errors_.size(), 1u);
    // Read from storage and not through the handle: the rescue also repairs the main file, with no
    // Flush needed.
    EXPECT_EQ(ReadJson("P.kvs"), (Json{{"money", 500}}));

    // A damaged backup is no rescue: empty, still one line.
    WriteText("P.kvs.bak", "garbage");
    WriteText("P.kvs", "");
    errors_.clear();
    file = KvsStore::Open("P.kvs");
    EXPECT_TRUE(file->Keys().empty());
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(KvsTest, FolderInPlaceOfFileIsSurvived) {
    // The inner folder makes P.kvs a folder with content, which a plain remove cannot take away.
    fs::create_directories(Abs("P.kvs/inner"));
    auto file = KvsStore::Open("P.kvs");
    EXPECT_TRUE(file->Keys().empty());
    // Only some error line is required here, not an exact count.
    EXPECT_FALSE(errors_.empty());
    EXPECT_FALSE(KvsStore::FileExists("P.kvs"));
    EXPECT_FALSE(KvsStore::KeyExists("P.kvs", "a"));
}

TEST_F(KvsTest, CachedFileKeys) {
    auto file = KvsStore::Open("C.kvs");
    file->Save("a", 1);
    file->Save("b", 2);
    // Saving a key again replaces its value and adds no second entry, so Keys() below lists "a"
    // once.
    file->Save("a", 3);
    EXPECT_TRUE(file->KeyExists("a"));
    EXPECT_EQ(file->Keys(), (std::vector<std::string>{"a", "b"}));
    file->DeleteKey("a");
    // Deleting a key that was never there is allowed and leaves the others alone.
    file->DeleteKey("never");
    EXPECT_FALSE(file->KeyExists("a"));
    EXPECT_EQ(file->Find("a"), nullptr);
    // Find answers null for an absent key, so this has to hold before the next line dereferences
    // the pointer.
    ASSERT_NE(file->Find("b"), nullptr);
    EXPECT_EQ(*file->Find("b"), 2);
    // Nothing reaches storage before the flush.
    EXPECT_FALSE(KvsStore::FileExists("C.kvs"));
}

TEST_F(KvsTest, DirectSaveChangesOnlyThatKey) {
    WriteText("slot/IllNess.kvs", R"({"flu":{"days":3},"cold":2,"note":"病"})");
    // The file is read, "cold" goes from 2 to 5 and the whole object is written back, so the
    // nested "flu" and the non-ASCII "note" must come through unchanged.
    ASSERT_TRUE(KvsStore::Save("slot/IllNess.kvs", "cold", 5));
    EXPECT_EQ(ReadJson("slot/IllNess.kvs"),
              Json::parse(R"({"flu":{"days":3},"cold":5,"note":"病"})"));
    EXPECT_TRUE(KvsStore::KeyExists("slot/IllNess.kvs", "flu"));
    EXPECT_EQ(KvsStore::LoadJson("slot/IllNess.kvs", "flu"), Json::parse(R"({"days":3})"));
    // LoadJson takes no fallback: an absent key gives nullopt, which a caller can tell apart from
    // a stored null.
    EXPECT_EQ(KvsStore::LoadJson("slot/IllNess.kvs", "none"), std::nullopt);

    ASSERT_TRUE(KvsStore::DeleteKey("slot/IllNess.kvs", "note"));
    // The result says whether the key is gone, not whether it was there, so an absent key still
    // counts as success.
    ASSERT_TRUE(KvsStore::DeleteKey("slot/IllNess.kvs", "never"));
    EXPECT_EQ(ReadJson("slot/IllNess.kvs"), Json::parse(R"({"flu":{"days":3},"cold":5})"));

    // A direct save into a file and folders that do not exist yet creates them.
    ASSERT_TRUE(KvsStore::Save("slot/Video/VideoFragment.kvs", "f1", true));
    EXPECT_EQ(ReadJson("slot/Video/VideoFragment.kvs"), (Json{{"f1", true}}));
    // The same holds for a missing file, and the delete must not create an empty one on the way.
    ASSERT_TRUE(KvsStore::DeleteKey("slot/Missing.kvs", "x"));
    EXPECT_FALSE(KvsStore::FileExists("slot/Missing.kvs"));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KvsTest, Folders) {
    fs::create_directories(Abs("rootSave/b/Video"));
    fs::create_directories(Abs("rootSave/a"));
    WriteText("rootSave/a/Time.kvs", "{}");
    WriteText("rootSave/file.kvs", "{}");
    fs::create_directories(Abs("outside"));
    // The link points to a real folder, so a listing that follows links would report "link" as a
    // third name.
    fs::create_directory_symlink(Abs("outside"), Abs("rootSave/link"));

    EXPECT_TRUE(KvsStore::FolderExists("rootSave/a"));
    EXPECT_FALSE(KvsStore::FolderExists("rootSave/file.kvs"));
    EXPECT_FALSE(KvsStore::FolderExists("rootSave/none"));
    // Folders only, sorted; a link is not a slot.
    EXPECT_EQ(KvsStore::ListFolders("rootSave"), (std::vector<std::string>{"a", "b"}));
    // A missing folder and a plain file both give an empty list, and the check at the end shows
    // that neither logs an error.
    EXPECT_TRUE(KvsStore::ListFolders("none").empty());
    EXPECT_TRUE(KvsStore::ListFolders("rootSave/file.kvs").empty());

    ASSERT_TRUE(KvsStore::DeleteFolder("rootSave/a"));
    EXPECT_FALSE(Exists("rootSave/a"));
    // Deleting a folder that is not there succeeds, since the wanted state is already reached.
    EXPECT_TRUE(KvsStore::DeleteFolder("rootSave/none"));
    EXPECT_EQ(KvsStore::ListFolders("rootSave"), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KvsTest, DeleteFolderNeverTakesTheRootOrLeavesOneSlot) {
    WriteText("rootSave/a/Time.kvs", "{}");
    WriteText("rootSave/K2/Time.kvs", "{}");
    WriteText("Setting.kvs", "{}");
    WriteText("outside/keep.kvs", "{}");
    fs::create_directory_symlink(Abs("outside"), Abs("rootSave/link"));
    // These paths name the root, the slot folder itself, something outside it, or something
    // reached through a link. A path with ".." is refused even where it would resolve to a single
    // slot: rootSave/K2/../a comes down to rootSave/a. The trailing slash in rootSave/link/
    // matters because the system then follows the link to its target. "outside" is under the root
    // but not under rootSave.
    for (const char* path :
         {"", ".", "/", "rootSave", "rootSave/", "/rootSave//", "rootSave/.", "rootSave/..",
          "rootSave/../..", "../x", "rootSave/K2/..", "rootSave/K2/../a", "rootSave/K2/../..",
          "rootSave/link", "rootSave/link/", "rootSave/link/keep.kvs", "outside"}) {
        SCOPED_TRACE(path);
        errors_.clear();
        EXPECT_FALSE(KvsStore::DeleteFolder(path));
        EXPECT_EQ(errors_.size(), 1u);
    }
    EXPECT_TRUE(Exists("rootSave/a/Time.kvs"));
    EXPECT_TRUE(Exists("rootSave/K2/Time.kvs"));
    // This file is what a delete that followed the link would have taken.
    EXPECT_TRUE(Exists("outside/keep.kvs"));
    EXPECT_TRUE(Exists("Setting.kvs"));
    // One slot, or a folder inside one, still goes.
    ASSERT_TRUE(KvsStore::DeleteFolder("rootSave/K2/"));
    EXPECT_FALSE(Exists("rootSave/K2"));
    EXPECT_TRUE(Exists("rootSave/a/Time.kvs"));
}

TEST_F(KvsTest, EachDamagedCopyIsKeptUnderItsOwnNameUpToFive) {
    // The first copy has no number and the second ends in .2. Numbers go on rising when old copies
    // are dropped, so after seven rounds the unnumbered copy and .2 are gone and .3 to .7 remain.
    // P.kvs is missing from the final listing as well, because the damaged file leaves its old
    // place.
    for (int i = 1; i <= 7; ++i) {
        WriteText("P.kvs", "{damage " + std::to_string(i));
        errors_.clear();
        auto file = KvsStore::Open("P.kvs");
        ASSERT_EQ(errors_.size(), 1u);
        const std::string name = i == 1 ? "P.kvs.broken" : "P.kvs.broken." + std::to_string(i);
        EXPECT_NE(errors_[0].find("kept as " + name), std::string::npos) << errors_[0];
    }
    // The newest five, each with its own bytes.
    EXPECT_EQ(Listing("."),
              (std::vector<std::string>{"P.kvs.broken.3", "P.kvs.broken.4", "P.kvs.broken.5",
                                        "P.kvs.broken.6", "P.kvs.broken.7"}));
    for (int i = 3; i <= 7; ++i)
        EXPECT_EQ(ReadText("P.kvs.broken." + std::to_string(i)), "{damage " + std::to_string(i));
}

TEST_F(KvsTest, AnotherWritersTempNeverBlocksOrTearsAWrite) {
    // What a second writer of the same file would have in flight under a shared temp name.
    WriteText("S.kvs", R"({"v":1})");
    // A folder with content can be neither opened for writing nor replaced by a file, so a save
    // that depended on this temp name would fail.
    fs::create_directories(Abs("S.kvs.tmp/x"));
    WriteText("S.kvs.tmp2", "{");
    ASSERT_TRUE(KvsStore::Save("S.kvs", "v", 2));
    EXPECT_EQ(ReadJson("S.kvs"), (Json{{"v", 2}}));
    EXPECT_TRUE(errors_.empty());
}

// The store in a child process that dies at the end of `work` without any clean-up, as a killed
// game would; answers the child's exit code (SIGKILL gives -1).
int InDyingChild(const std::function<int()>& work) {
    // The child gets a copy of the parent's memory, including the fixture and the store's state.
    // What it changes there is lost with it, and only its work on storage reaches the parent.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Failed expectations in the child would not reach the parent's test result, so the work
        // reports through its return code.
        int code = work();
        // SIGKILL cannot be caught, so no destructor, TearDown or exit handler runs. Code 0 means
        // the work got as far as it should; other codes leave through _exit, which skips clean-up
        // too but hands the number to the parent.
        if (code == 0) ::kill(::getpid(), SIGKILL);
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(KvsTest, OnlyOneProcessHoldsTheRoot) {
    std::string problem;
    ASSERT_TRUE(KvsStore::LockRoot(problem)) << problem;
    ASSERT_TRUE(KvsStore::LockRoot(problem));  // the holder may ask again
    // Code 1 means the child got the lock, 2 that it was refused with the expected message, 3 that
    // the message was different. None is 0, so the child exits normally and the code arrives. Its
    // memory is a copy of the holder's, so the store must still tell the two processes apart.
    int code = InDyingChild([] {
        std::string why;
        if (KvsStore::LockRoot(why)) return 1;
        // The child's parent is the process that holds the lock, so its number has to appear in
        // the message.
        const std::string pid = "(process " + std::to_string(::getppid()) + ")";
        return why.find("in use by another lifesim") != std::string::npos &&
                       why.find(pid) != std::string::npos
                   ? 2
                   : 3;
    });
    EXPECT_EQ(code, 2);
}

TEST_F(KvsTest, AFolderSaveCutShortLeavesTheLastCompleteSave) {
    // The four files cover different cases: A has a backup, V lies in a subfolder and has none,
    // Direct is not touched by the save, and New.kvs does not exist yet.
    WriteText("rootSave/K/A.kvs", R"({"gen":1})");
    WriteText("rootSave/K/A.kvs.bak", R"({"gen":1})");
    WriteText("rootSave/K/Video/V.kvs", R"({"gen":1})");
    WriteText("rootSave/K/Direct.kvs", R"({"x":1})");
    // Leaves the folder save open on purpose, so that each caller below decides whether it ends in
    // a kill or a commit.
    auto saveAll = [](int gen) {
        if (!KvsStore::BeginFolderSave("rootSave/K")) return false;
        for (const char* f : {"rootSave/K/A.kvs", "rootSave/K/Video/V.kvs", "rootSave/K/New.kvs"}) {
            auto file = KvsStore::Open(f);
            file->Save("gen", gen);
            if (!file->Flush() || !KvsStore::CreateBackup(f)) return false;
        }
        return true;
    };
    // Killed after every file was written, before the commit.
    EXPECT_EQ(InDyingChild([&] { return saveAll(2) ? 0 : 1; }), -1);
    // This raw read must come before the next store call, since that call finds the unfinished
    // save and rolls the folder back.
    EXPECT_EQ(ReadJson("rootSave/K/A.kvs"), (Json{{"gen", 2}}));  // as the kill left it
    EXPECT_EQ(KvsStore::Load<int>("rootSave/K/A.kvs", "gen"), 1);
    EXPECT_EQ(KvsStore::Load<int>("rootSave/K/Video/V.kvs", "gen"), 1);
    // The killed save created this file, so going back means removing it rather than restoring old
    // content.
    EXPECT_FALSE(KvsStore::FileExists("rootSave/K/New.kvs"));
    EXPECT_EQ(ReadJson("rootSave/K/Direct.kvs"), (Json{{"x", 1}}));
    EXPECT_EQ(Listing("rootSave/K"),
              (std::vector<std::string>{"A.kvs", "A.kvs.bak", "Direct.kvs", "Video"}));
    EXPECT_EQ(Listing("rootSave/K/Video"), (std::vector<std::string>{"V.kvs"}));
    // Several store calls have run since the kill, but the rollback happens once and is reported
    // once.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("back to its last complete save"), std::string::npos);

    // Committed: every file and its backup at once, nothing of the save's own left.
    errors_.clear();
    ASSERT_TRUE(saveAll(3));
    ASSERT_TRUE(KvsStore::CommitFolderSave());
    for (const char* f : {"rootSave/K/A.kvs", "rootSave/K/Video/V.kvs", "rootSave/K/New.kvs"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(KvsStore::Load<int>(f, "gen"), 3);
        EXPECT_EQ(ReadJson(std::string(f) + ".bak"), (Json{{"gen", 3}}));
    }
    // Direct.kvs has no backup because the save did not include it.
    EXPECT_EQ(Listing("rootSave/K"), (std::vector<std::string>{"A.kvs", "A.kvs.bak", "Direct.kvs",
                                                               "New.kvs", "New.kvs.bak", "Video"}));

    // Given up after a failed write: the same as a kill.
    ASSERT_TRUE(KvsStore::BeginFolderSave("rootSave/K"));
    ASSERT_TRUE(KvsStore::Save("rootSave/K/A.kvs", "gen", 4));
    // The fault matches by file name, so the save breaks halfway: A.kvs has already gone from 3 to
    // 4 when New.kvs fails.
    KvsStore::SetWriteFault([](const fs::path& p) { return p.filename() == "New.kvs"; });
    EXPECT_FALSE(KvsStore::Save("rootSave/K/New.kvs", "gen", 4));
    // Lifted before the abort, so that the fault cannot hit the abort's own work on New.kvs.
    KvsStore::SetWriteFault({});
    KvsStore::AbortFolderSave();
    EXPECT_EQ(KvsStore::Load<int>("rootSave/K/A.kvs", "gen"), 3);
    EXPECT_EQ(KvsStore::Load<int>("rootSave/K/New.kvs", "gen"), 3);
    EXPECT_EQ(Listing("rootSave/K"), (std::vector<std::string>{"A.kvs", "A.kvs.bak", "Direct.kvs",
                                                               "New.kvs", "New.kvs.bak", "Video"}));
}

TEST_F(KvsTest, AKillAfterTheCommitKeepsTheNewSave) {
    // What a kill right after the commit leaves: the journal says complete, the copies from
    // before the save and one stale backup are still there.
    WriteText("rootSave/K/A.kvs", R"({"gen":2})");
    WriteText("rootSave/K/A.kvs.bak", R"({"gen":1})");
    // If the journal were taken for an unfinished save, this copy would be put back and the load
    // below would give 1 instead of 2.
    WriteText("rootSave/K/A.kvs.undo", R"({"gen":1})");
    WriteText(
        "rootSave/K/.saving",
        R"({"committed":true,"files":[{"file":"A.kvs","existed":true}],"backups":["A.kvs"]})");
    // This first store call finishes the interrupted commit: it keeps gen 2, brings the listed
    // backup from 1 to 2, and removes the undo copy and the journal.
    EXPECT_EQ(KvsStore::Load<int>("rootSave/K/A.kvs", "gen"), 2);
    EXPECT_EQ(ReadJson("rootSave/K/A.kvs.bak"), (Json{{"gen", 2}}));
    EXPECT_EQ(Listing("rootSave/K"), (std::vector<std::string>{"A.kvs", "A.kvs.bak"}));
    // Nothing was lost, so finishing a commit is silent, unlike a rollback.
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KvsTest, ANewFolderIsBuiltAsideAndAppearsWhole) {
    auto saveAll = [] {
        if (!KvsStore::BeginFolderSave("rootSave/N")) return false;
        for (const char* f : {"rootSave/N/A.kvs", "rootSave/N/Video/V.kvs"}) {
            if (!KvsStore::Save(f, "gen", 1) || !KvsStore::CreateBackup(f)) return false;
            if (!KvsStore::FileExists(f)) return false;  // read back where it was written
        }
        return true;
    };
    // The slot did not exist before, so after a kill it must be absent altogether and not present
    // with some of its files.
    EXPECT_EQ(InDyingChild([&] { return saveAll() ? 0 : 1; }), -1);
    EXPECT_FALSE(Exists("rootSave/N"));
    EXPECT_FALSE(KvsStore::FolderExists("rootSave/N"));

    // Runs in this process right after the killed attempt, so leftovers of that attempt must not
    // get in the way of a new one.
    ASSERT_TRUE(saveAll());
    EXPECT_FALSE(Exists("rootSave/N"));
    ASSERT_TRUE(KvsStore::CommitFolderSave());
    EXPECT_EQ(Listing("rootSave/N"), (std::vector<std::string>{"A.kvs", "A.kvs.bak", "Video"}));
    EXPECT_EQ(KvsStore::Load<int>("rootSave/N/Video/V.kvs", "gen"), 1);
    EXPECT_TRUE(Exists("rootSave/N/Video/V.kvs.bak"));
    // The place where the folder was built must not show up as a slot of its own.
    EXPECT_EQ(KvsStore::ListFolders("rootSave"), (std::vector<std::string>{"N"}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KvsTest, PathsStayUnderTheRoot) {
    // A plain path join would let the absolute "/Setting.kvs" replace the root, so the leading
    // slash has to be dropped first.
    EXPECT_EQ(KvsStore::Resolve("/Setting.kvs"), root_ / "Setting.kvs");
    // Paths are compared element by element, so the doubled slash makes no difference to this
    // check.
    EXPECT_EQ(KvsStore::Resolve("rootSave//Property.kvs"), root_ / "rootSave//Property.kvs");
    ASSERT_TRUE(KvsStore::Save("rootSave//Property.kvs", "k", 1));
    EXPECT_TRUE(Exists("rootSave/Property.kvs"));
}

TEST_F(KvsTest, FailedWritesLeaveTheOldFile) {
    WriteText("S.kvs", R"({"old":1})");
    auto file = KvsStore::Open("S.kvs");
    file->Save("new", 2);

    // The disk is full: nothing is written and no temp is left behind.
    KvsStore::SetWriteFault([](const fs::path&) { return true; });
    EXPECT_FALSE(file->Flush());
    KvsStore::SetWriteFault({});
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(ReadJson("S.kvs"), (Json{{"old", 1}}));
    EXPECT_EQ(Listing("."), (std::vector<std::string>{"S.kvs"}));
    // The failed flush did not drop the change: the handle still holds "new", and a second Flush
    // writes it without another Save.
    EXPECT_TRUE(file->Flush());
    EXPECT_EQ(ReadJson("S.kvs"), (Json{{"old", 1}, {"new", 2}}));
    EXPECT_EQ(Listing("."), (std::vector<std::string>{"S.kvs"}));

    // The target is a folder; then its parent is a file.
    fs::create_directories(Abs("D.kvs"));
    errors_.clear();
    // WriteAtomic is given a full path here, unlike the calls that take a path relative to the
    // root.
    EXPECT_FALSE(KvsStore::WriteAtomic(Abs("D.kvs"), "{}"));
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(Listing("."), (std::vector<std::string>{"D.kvs", "S.kvs"}));
    errors_.clear();
    // S.kvs is a file, so the parent folder for Inner.kvs cannot be created, and the attempt must
    // not damage S.kvs.
    EXPECT_FALSE(KvsStore::Save("S.kvs/Inner.kvs", "k", 1));
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(ReadJson("S.kvs"), (Json{{"old", 1}, {"new", 2}}));
}

TEST_F(KvsTest, Backups) {
    EXPECT_FALSE(KvsStore::RestoreBackup("B.kvs"));
    EXPECT_FALSE(KvsStore::CreateBackup("B.kvs"));
    // With neither file nor backup present both calls fail, and together they log a single line.
    EXPECT_EQ(errors_.size(), 1u);

    WriteText("B.kvs", R"({"v":1})");
    ASSERT_TRUE(KvsStore::CreateBackup("B.kvs"));
    EXPECT_EQ(ReadText("B.kvs.bak"), R"({"v":1})");

    // A damaged file never replaces a good backup.
    WriteText("B.kvs", R"({"v":)");
    errors_.clear();
    // The file is checked before it is copied, so the backup with v 1 survives the damaged text.
    EXPECT_FALSE(KvsStore::CreateBackup("B.kvs"));
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(ReadText("B.kvs.bak"), R"({"v":1})");

    fs::remove(Abs("B.kvs"));
    EXPECT_TRUE(KvsStore::RestoreBackup("B.kvs"));
    EXPECT_EQ(ReadText("B.kvs"), R"({"v":1})");

    // Valid JSON but not an object, so it is refused as a backup and no B.kvs is created from it.
    WriteText("B.kvs.bak", "[]");
    fs::remove(Abs("B.kvs"));
    errors_.clear();
    EXPECT_FALSE(KvsStore::RestoreBackup("B.kvs"));
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_FALSE(Exists("B.kvs"));
}

TEST_F(KvsTest, ReadObjectReportsTheProblem) {
    std::string problem;
    EXPECT_EQ(KvsStore::ReadObject(Abs("none.kvs"), &problem), std::nullopt);
    EXPECT_FALSE(problem.empty());
    WriteText("arr.kvs", "[]");
    // Cleared so that the text checked below can only come from the second call.
    problem.clear();
    EXPECT_EQ(KvsStore::ReadObject(Abs("arr.kvs"), &problem), std::nullopt);
    EXPECT_NE(problem.find("object"), std::string::npos) << problem;
    WriteText("ok.kvs", R"({"a":[1,{"b":null}]})");
    // The problem argument may be left out when the caller does not need the reason.
    EXPECT_EQ(KvsStore::ReadObject(Abs("ok.kvs")), Json::parse(R"({"a":[1,{"b":null}]})"));
    // Problems go to the caller through the argument and are not logged as well.
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KvsTest, BrokenUtf8FromTheGameIsStillWritten) {
    auto file = KvsStore::Open("U.kvs");
    // The byte 0xff cannot occur in valid UTF-8, and the JSON library's default way of writing
    // text throws on it.
    file->Save("name", std::string("ab\xff"));
    ASSERT_TRUE(file->Flush());
    auto again = KvsStore::Open("U.kvs");
    // Only the key is checked, since the stored text need not equal the broken input; no error
    // line means the written file itself is readable.
    EXPECT_TRUE(again->KeyExists("name"));
    EXPECT_TRUE(errors_.empty());
}

}  // namespace
