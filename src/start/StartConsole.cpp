// Console commands of the start flow: to the start page, the agreement, a new game, and the
// save list with its rename, delete and load, each driving the page as a player does.
#include <functional>
#include <string>
#include <vector>

#include "core/GameFlow.h"
#include "core/GameTime.h"
#include "engine/Console.h"
#include "engine/Engine.h"
#include "engine/Scenes.h"
#include "save/KvsOperation.h"
#include "scenes/TheScene.h"
#include "start/SlotAccess.h"
#include "start/StartPage.h"
#include "start/StartSubsystem.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

// Lets the console walk the start flow synchronously: a handler triggers what a button would, then
// steps the engine itself in frames of 1/60 second until the page or scene is ready, and answers
// with the state it finds. Handlers check their arguments first, then the page, then the slot. The
// page's own methods give only true or false, so the reason for a refusal is taken from the
// warning they showed, by counting warnings before the call.
constexpr float kConsoleFrame = 1.0f / 60.0f;
// Loading scenes take a few seconds of bar; a change that needs more is stuck.
constexpr int kConsoleMaxFrames = 60 * 30;

// Tests before each step, so a condition that already holds costs no frame, and once more after
// the loop, so that the last step still counts. The limit is 60 * 30 = 1800 frames, 30 seconds of
// game time; a quit request ends the wait early.
bool StepUntil(engine::Engine& e, const std::function<bool()>& done) {
    for (int i = 0; i < kConsoleMaxFrames && !e.QuitRequested(); ++i) {
        if (done()) return true;
        e.Step(kConsoleFrame);
    }
    return done();
}

// Frames until no change is underway and the scene now open has started.
bool SettleScene(engine::Engine& e) {
    // One frame passes before the first test: a change that was only just asked for might not show
    // as busy yet, and the old scene would then pass as settled.
    e.Step(kConsoleFrame);
    return StepUntil(e, [&e] {
        return !MySceneLoader::Busy() && e.scenes().CurrentName() != "Transition" &&
               e.scenes().CurrentName() != ChangeScene::StartLoadingScene;
    });
}

// ifShowSave turns true when the page has gone through all its slots, at one a frame, so with 40
// slots this takes some 40 frames. The page pointer is tested anew each time because the page may
// appear or go while frames pass.
bool PageReady(engine::Engine& e) {
    return StepUntil(e, [] { return StartPage::ins && StartPage::ins->ifShowSave; });
}

ConsoleResult NoPage() {
    return ConsoleResult::Error("the start page is not open (start)");
}

// Built from the page's rows and not from the folders, so the answer is what the player sees;
// without a page the list is empty.
Json SaveList() {
    Json list = Json::array();
    if (StartPage::ins)
        for (const SavePrefeb* s : StartPage::ins->entries)
            list.push_back({{"key", s->slot.key},
                            {"name", s->slot.name},
                            {"date", GameTime::CalculateTimeReturnDateFormat2(s->slot.minutes)},
                            {"money", s->slot.money},
                            {"difficulty", s->difficulty.type},
                            {"scene", s->slot.scene}});
    return Json{{"saves", list}};
}

// The newest warning shown since `before` warnings, or empty.
std::string NewWarning(std::size_t before) {
    const auto recent = WarningController::Recent();
    std::string text;
    std::size_t n = 0;
    // Only warnings are counted, and each one past `before` overwrites the text, so the last in
    // the list wins. With before = 2 and three warnings, the third is returned.
    for (const auto& m : recent)
        if (m.style == MessageStyle::Warn && ++n > before) text = m.text;
    return text;
}

// Taken just before an action as the mark for NewWarning; both must count the same style, or the
// mark would be off.
std::size_t WarningCount() {
    std::size_t n = 0;
    for (const auto& m : WarningController::Recent())
        if (m.style == MessageStyle::Warn) ++n;
    return n;
}

SavePrefeb* Entry(const std::string& key) {
    return StartPage::ins ? StartPage::ins->Find(key) : nullptr;
}

ConsoleResult NoSlot(const std::string& key) {
    return ConsoleResult::Error("no save slot \"" + key + "\"");
}

}  // namespace

// The handlers keep a reference to the engine, so it must outlive the registered commands.
void RegisterStartCommands(engine::ConsoleCommands& console, engine::Engine& e) {
    console.Register("start", "start", [&e](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: start");
        if (MySceneLoader::Busy()) return ConsoleResult::Error("a scene change is underway");
        // On the start scene already, the load is skipped and only the wait for the save list
        // remains.
        if (e.scenes().CurrentName() != ChangeScene::StartScene) {
            if (!GameFlow::loadStartPage) return ConsoleResult::Error("there is no start page");
            GameFlow::loadStartPage();
            // Settling alone is not enough: the flow may come to rest in a scene other than the
            // start page.
            if (!SettleScene(e) || e.scenes().CurrentName() != ChangeScene::StartScene)
                return ConsoleResult::Error("the start page did not open");
        }
        if (!PageReady(e)) return NoPage();
        return ConsoleResult::Answer({{"scene", e.scenes().CurrentName()}});
    });
    console.Register("agree", "agree [on|off]", [&e](const std::vector<std::string>& args) {
        if (args.size() > 1 || (args.size() == 1 && args[0] != "on" && args[0] != "off"))
            return ConsoleResult::Error("usage: agree [on|off]");
        if (!StartPage::ins) return NoPage();
        const bool on = args.empty() || args[0] == "on";
        // The tick is sent as an input event, so it takes the path of a player's tap through the
        // toggle and its listener. The answer is read back from the store, not copied from `on`,
        // and so shows what was really kept.
        engine::InputEvent tap;
        tap.type = engine::InputEvent::Type::Toggle;
        tap.id = std::string(StartIds::Tick);
        tap.on = on;
        e.Inputs().Push(tap);
        e.Step(kConsoleFrame);
        return ConsoleResult::Answer({{"agreed", StartPage::AgreementTicked()}});
    });
    console.Register("newgame", "newgame", [&e](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: newgame");
        if (!StartPage::ins) return NoPage();
        const std::size_t before = WarningCount();
        if (!StartPage::ins->NewGame()) return ConsoleResult::Error(NewWarning(before));
        if (!SettleScene(e)) return ConsoleResult::Error("the new game did not open");
        return ConsoleResult::Answer(
            {{"scene", e.scenes().CurrentName()}, {"slot", KvsOperation::CurrentSaveKey}});
    });
    console.Register("saves", "saves", [&e](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: saves");
        // The pointer is tested first because PageReady would otherwise step up to 1800 frames
        // waiting for a page that is not there.
        if (!StartPage::ins || !PageReady(e)) return NoPage();
        return ConsoleResult::Answer(SaveList());
    });
    console.Register(
        "save.rename", "save.rename KEY NAME", [&e](const std::vector<std::string>& args) {
            if (args.size() < 2) return ConsoleResult::Error("usage: save.rename KEY NAME");
            if (!StartPage::ins || !PageReady(e)) return NoPage();
            // The words after the key are joined again with single spaces: KEY My Home becomes "My
            // Home".
            std::string name = args[1];
            for (std::size_t i = 2; i < args.size(); ++i) name += " " + args[i];
            SavePrefeb* entry = Entry(args[0]);
            // Both tests are needed: a row can outlast its folder, and a folder made after the
            // list was built has no row.
            if (!entry || !StartSlots::Listed(args[0])) {
                engine::Log::Error("refused to rename \"" + args[0] + "\": not a save slot");
                return NoSlot(args[0]);
            }
            const std::size_t before = WarningCount();
            // SavePrefeb::Rename takes its text from the input field, so the name has to be put
            // there first.
            if (entry->nameInput) entry->nameInput->Submit(name);
            if (!entry->Rename()) return ConsoleResult::Error(NewWarning(before));
            return ConsoleResult::Answer(SaveList());
        });
    console.Register("save.delete", "save.delete KEY", [&e](const std::vector<std::string>& args) {
        if (args.size() != 1) return ConsoleResult::Error("usage: save.delete KEY");
        if (!StartPage::ins || !PageReady(e)) return NoPage();
        SavePrefeb* entry = Entry(args[0]);
        if (!entry || !StartSlots::Listed(args[0])) {
            engine::Log::Error("refused to delete \"" + args[0] + "\": not a save slot");
            return NoSlot(args[0]);
        }
        // As a player does: the delete button, then the dialog's confirm.
        entry->AskDelete();
        if (!GlobalConfirmCanvas::ins || !GlobalConfirmCanvas::ins->IsOpen())
            return ConsoleResult::Error("the confirmation dialog did not open");
        GlobalConfirmCanvas::ins->Confirm();
        e.Step(kConsoleFrame);
        // Success is judged by the folder, since the dialog's callback drops the result of Delete.
        // The key comes from the arguments because the row may be destroyed by now.
        if (StartSlots::Listed(args[0]))
            return ConsoleResult::Error("slot \"" + args[0] + "\" could not be deleted");
        return ConsoleResult::Answer(SaveList());
    });
    console.Register("save.load", "save.load KEY", [&e](const std::vector<std::string>& args) {
        if (args.size() != 1) return ConsoleResult::Error("usage: save.load KEY");
        if (!StartPage::ins || !PageReady(e)) return NoPage();
        SavePrefeb* entry = Entry(args[0]);
        if (!entry || !StartSlots::Listed(args[0])) {
            engine::Log::Error("refused to load \"" + args[0] + "\": not a save slot");
            return NoSlot(args[0]);
        }
        const std::size_t before = WarningCount();
        if (!entry->Load()) return ConsoleResult::Error(NewWarning(before));
        // A true result from Load does not yet mean the game is open; the scene change still needs
        // its frames.
        if (!SettleScene(e)) return ConsoleResult::Error("the saved game did not open");
        return ConsoleResult::Answer(
            {{"slot", KvsOperation::CurrentSaveKey}, {"scene", e.scenes().CurrentName()}});
    });
}

}  // namespace lifesim
