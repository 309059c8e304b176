// Console commands of the music library. Each goes through the screens as the player's taps
// would: the studio desk's tips, the stage's tip, the stream's 唱歌 button, the computer's
// 声屿音乐人 icon.
#include "music/MusicConsole.h"

#include <algorithm>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourConsole.h"
#include "behaviours/Computer.h"
#include "core/PropertyController.h"
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "live/Live.h"
#include "music/MusicPanels.h"
#include "music/PlayerMusicController.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;
using engine::drive::Frames;
using engine::drive::Tap;

// Types into a field as the browser sends it, and lets a frame handle it.
void Type(engine::Engine& e, const std::string& widgetId, const std::string& text) {
    engine::InputEvent ev;
    ev.type = engine::InputEvent::Type::TextInput;
    ev.id = widgetId;
    ev.text = text;
    e.Inputs().Push(std::move(ev));
    Frames(e, 1);
}

ConsoleResult NoGame() {
    return ConsoleResult::Error("no game is running");
}

// Returns the newest warning only if the list has grown past `before`, so an old text is not
// mistaken for the reason of the current refusal. With 2 before and 3 now the last one is
// returned; with 2 and 2 the result is empty.
std::string LastWarning(std::size_t before) {
    auto recent = WarningController::Recent();
    return recent.size() > before ? recent.back().text : "";
}

// Gives 0 while there is no property controller or no money entry, so callers can subtract two
// readings without testing for null.
int Money() {
    auto* pc = PropertyController::Property;
    return pc && pc->Money ? pc->Money->finalValue : 0;
}

Json FragmentJson(const std::string& key, const MusicFragment& f) {
    return {{"key", key},
            {"mood", f.musicType},
            {"section", f.MusicFragmentType},
            {"score", f.Score},
            {"name", ChangeNameColor(f)}};
}

// Uses PlayerMusicController::ins without a test, so callers must have ruled out a missing game
// first.
Json SongJson(const std::string& key, const Music& m) {
    Json j{{"key", key},
           {"name", m.name},
           {"score", m.score},
           {"restaurantPlayTime", m.restaurantPlayTime},
           {"restaurantPlayCount", m.restaurantPlayCount},
           {"livePlayTime", m.livePlayTime},
           {"livePlayCount", m.livePlayCount}};
    // A song without a sale record simply lacks the four sale fields; a reader of the JSON must
    // not expect them on every song.
    if (const MusicProducerMusic* s = PlayerMusicController::ins->Sale(key)) {
        j["download"] = s->download;
        j["price"] = s->price;
        j["fresh"] = s->fresh;
        j["onSale"] = s->ifShelf;
    }
    return j;
}

// Taps the scene entry of a kind: the avatar stands by its object first.
ConsoleResult TapEntry(engine::Engine& e, MusicEntry::Kind kind, const char* where) {
    std::vector<MusicEntry*> all;
    e.SceneRoot().GetComponentsInChildren(all);
    MusicEntry* entry = nullptr;
    // The loop does not stop at a match, so when several entries of the kind exist the last one
    // found is used.
    for (MusicEntry* m : all)
        if (m->kind == kind) entry = m;
    if (!entry) return ConsoleResult::Error(std::string("nothing here offers it: go to ") + where);
    const std::string name = entry->gameObject().Name();
    if (std::string problem = PutAvatarNear(e, name); !problem.empty())
        return ConsoleResult::Error(problem);
    auto* tip = entry->gameObject().GetComponent<GOWithTip>();
    // The button is looked up by the entry's own TipId because one object can offer several tips:
    // the composing desk serves both the fragment and the write kind. A missing tip, bubble or
    // button all end in the same error below.
    engine::GameObject* b = tip && tip->tip() ? tip->tip()->Find(entry->TipId()) : nullptr;
    auto* btn = b ? b->GetComponent<engine::Button>() : nullptr;
    if (!btn) return ConsoleResult::Error("\"" + name + "\" shows no " + entry->TipText());
    Tap(e, btn->Id());
    return ConsoleResult::Answer(Json::object());
}

// The open behaviour panel at a step, confirmed; the refusal text when it stayed open.
ConsoleResult ConfirmBehaviour(engine::Engine& e, int step) {
    Behavior* b = Behavior::ins;
    // The panel may need a few frames before it accepts input. At most three are granted, and the
    // wait ends early if the panel is ready or not open.
    for (int i = 0; i < 3 && b && b->IsOpen() && !b->Ready(); ++i) Frames(e, 1);
    if (!b || !b->IsOpen() || !b->Ready())
        return ConsoleResult::Error("the behaviour panel did not open");
    const int steps = b->data->StepCount();
    // The step can be checked only now, since the number of steps is known from the open panel.
    // With 4 steps, 0 to 3 pass; anything else closes the panel again so that the failed command
    // leaves nothing on screen.
    if (step < 0 || step >= steps) {
        b->Close();
        Frames(e, 1);
        return ConsoleResult::Error("STEP must be from 0 to " + std::to_string(steps - 1));
    }
    // With a single step there is nothing to choose, so the scrollbar is left alone.
    if (steps > 1) engine::drive::Slide(e, b->scrollbar->Id(), static_cast<float>(step));
    const std::size_t before = WarningController::Recent().size();
    Tap(e, b->confirmBtn->Id());
    // Success is judged by the panel closing itself on confirm. If it is still open the behaviour
    // was refused, and it is closed here after the warning has been read.
    if (b->IsOpen()) {
        const std::string w = LastWarning(before);
        b->Close();
        Frames(e, 1);
        return ConsoleResult::Error("refused: " + w);
    }
    return ConsoleResult::Answer(Json::object());
}

// The order of this list is what the numeric arguments of song.compose refer to.
ConsoleResult Fragments(const std::vector<std::string>& args) {
    if (!args.empty()) return ConsoleResult::Error("usage: fragments");
    if (!PlayerMusicController::ins) return NoGame();
    Json list = Json::array();
    for (const auto& [key, f] : PlayerMusicController::ins->Fragments())
        list.push_back(FragmentJson(key, f));
    return ConsoleResult::Answer(Json{{"fragments", std::move(list)}});
}

ConsoleResult Write(engine::Engine& e, const std::vector<std::string>& args) {
    int step = 0;
    if (args.size() != 1 || !engine::ParseArg(args[0], step))
        return ConsoleResult::Error("usage: song.write STEP");
    if (!PlayerMusicController::ins) return NoGame();
    if (auto r = TapEntry(e, MusicEntry::Kind::fragment, "the music studio's 作曲桌");
        !r.error.empty())
        return r;
    // The panel does not report what was written, so the keys are remembered and compared
    // afterwards: with a and b before and a, b and c after, c is the new fragment.
    std::vector<std::string> before;
    for (const auto& [k, f] : PlayerMusicController::ins->Fragments()) before.push_back(k);
    if (auto r = ConfirmBehaviour(e, step); !r.error.empty()) return r;
    for (const auto& [k, f] : PlayerMusicController::ins->Fragments())
        if (std::find(before.begin(), before.end(), k) == before.end())
            return ConsoleResult::Answer(FragmentJson(k, f));
    // Two draws gave a key already there: the new fragment took the old one's place.
    return ConsoleResult::Answer(Json{{"replaced", true}});
}

// A fragment by key, or by its place (1-based) in the `fragments` list.
std::string FragmentKey(const std::string& arg) {
    // An exact key wins over a position, so an argument that is both is taken as the key.
    // Otherwise "2" gives the second entry, all[1]; 0, numbers past the end and other text give an
    // empty string, which callers treat as not found.
    if (PlayerMusicController::ins->Fragment(arg)) return arg;
    int n = 0;
    const auto all = PlayerMusicController::ins->Fragments();
    if (engine::ParseArg(arg, n) && n >= 1 && n <= static_cast<int>(all.size()))
        return all[n - 1].first;
    return "";
}

ConsoleResult Compose(engine::Engine& e, const std::vector<std::string>& args) {
    if (args.size() != 5) return ConsoleResult::Error("usage: song.compose F1 F2 F3 F4 \"NAME\"");
    if (!PlayerMusicController::ins) return NoGame();
    std::vector<std::string> keys;
    // All four arguments are resolved before anything is tapped, so an unknown fragment fails
    // without touching the page.
    for (int i = 0; i < 4; ++i) {
        std::string k = FragmentKey(args[i]);
        if (k.empty()) return ConsoleResult::Error("no fragment \"" + args[i] + "\"");
        keys.push_back(k);
    }
    if (auto r = TapEntry(e, MusicEntry::Kind::write, "the music studio's 作曲桌");
        !r.error.empty())
        return r;
    WriteSongPage* page = WriteSongPage::ins;
    if (!page || !page->IsOpen()) return ConsoleResult::Error("the songwriting page did not open");
    // Take off the cards of an earlier try first, as a player would.
    while (!page->chosen.empty()) {
        // The front card is read afresh each round because every tap is expected to shorten
        // `chosen`; that is how the loop ends.
        engine::Button* remove = page->CardRemove(page->chosen.front().first);
        if (!remove) return ConsoleResult::Error("a chosen fragment shows no card");
        Tap(e, remove->Id());
    }
    for (const std::string& k : keys) {
        // The slot follows from the fragment's own section and not from its place among the
        // arguments, so F1 to F4 may come in any order.
        const int section = PlayerMusicController::ins->Fragment(k)->MusicFragmentType;
        Tap(e, page->slots[section].chooseBtn->Id());
        // Looked up only after the slot's choose button was tapped, since that tap is what brings
        // up the chooser for this section.
        engine::Button* line = page->ChooserLine(k);
        if (!line) return ConsoleResult::Error("the chooser lists no fragment \"" + k + "\"");
        Tap(e, line->Id());
    }
    Type(e, page->nameField->Id(), args[4]);
    Frames(e, 1);
    const std::size_t before = WarningController::Recent().size();
    // A composed song is recognised by the library growing. The count must be taken before the
    // tap, and the new song is then read from the back of the list.
    const std::size_t count = PlayerMusicController::ins->allMusic.size();
    // Kept from before the tap so that a refusal can report the score the attempt was made with.
    const int score = page->score;
    if (!page->composeBtn->CanReceiveInput())
        return ConsoleResult::Error("the compose button is not usable");
    Tap(e, page->composeBtn->Id());
    if (PlayerMusicController::ins->allMusic.size() == count)
        return ConsoleResult::Answer(Json{{"refused", LastWarning(before)}, {"score", score}});
    const auto& [key, m] = PlayerMusicController::ins->allMusic.back();
    return ConsoleResult::Answer(SongJson(key, m));
}

ConsoleResult Songs(const std::vector<std::string>& args) {
    if (!args.empty()) return ConsoleResult::Error("usage: songs");
    if (!PlayerMusicController::ins) return NoGame();
    Json list = Json::array();
    for (const auto& [key, m] : PlayerMusicController::ins->allMusic)
        list.push_back(SongJson(key, m));
    return ConsoleResult::Answer(Json{{"songs", std::move(list)}});
}

ConsoleResult Sing(engine::Engine& e, const std::vector<std::string>& args) {
    if (args.size() != 2 || (args[1] != "restaurant" && args[1] != "live"))
        return ConsoleResult::Error("usage: song.sing NAME restaurant|live");
    if (!PlayerMusicController::ins) return NoGame();
    auto* song = PlayerMusicController::ins->FindByName(args[0]);
    if (!song) return ConsoleResult::Error("no song \"" + args[0] + "\"");
    // The key is copied out of the library entry, and the later steps go by it instead of the
    // pointer, through taps and frames that may change the library.
    const std::string key = song->first;
    const bool live = args[1] == "live";
    int popularity = 0;
    long long money = 0;
    if (live) {
        LivingPage* lp = LivingPage::ins;
        if (!lp || !lp->Living())
            return ConsoleResult::Error("no stream is running (live.start first)");
        if (!lp->singBtn || !lp->singBtn->CanReceiveInput())
            return ConsoleResult::Error("the stream shows no 唱歌");
        Tap(e, lp->singBtn->Id());
        // Read after the song list is requested but before the performance is confirmed, so these
        // are the "before" values set against the stream's figures at the end.
        money = lp->livingMoney;
        popularity = lp->livingVisitorsCount;
    } else if (auto r = TapEntry(e, MusicEntry::Kind::stage, "the restaurant's stage");
               !r.error.empty()) {
        return r;
    }
    // Both routes, the stream's button and the stage's tip, meet here: the same song list must now
    // be open and hold a row for this key.
    PlayMusicCanvas* list = PlayMusicCanvas::ins;
    engine::GameObject* row = list && list->IsOpen() ? list->Row(key) : nullptr;
    engine::GameObject* play = row ? row->Find("Play") : nullptr;
    if (!play) return ConsoleResult::Error("the song list did not open on " + args[0]);
    Tap(e, play->GetComponent<engine::Button>()->Id());
    // Singing is always confirmed at step 0; the command offers no choice of step.
    if (auto r = ConfirmBehaviour(e, 0); !r.error.empty()) return r;
    Frames(e, 1);
    // The song is fetched again by key so that the answer carries its play counts after the
    // performance.
    Json j = SongJson(key, *PlayerMusicController::ins->Find(key));
    // The stream page is tested again because frames have run since it was first checked.
    if (live && LivingPage::ins) {
        j["viewers"] = LivingPage::ins->livingVisitorsCount;
        j["viewersBefore"] = popularity;
        j["streamMoney"] = LivingPage::ins->livingMoney;
        j["streamMoneyBefore"] = money;
    }
    // The list may already have closed on its own, so it is closed only if it is still open.
    if (list->IsOpen()) list->Close();
    return ConsoleResult::Answer(j);
}

ConsoleResult OpenProducer(engine::Engine& e) {
    if (!Computer::ins || !Computer::ins->IsOpen())
        return ConsoleResult::Error("no computer is open: tap a computer first");
    // A producer screen that is already open is reused, and the desktop icon is tapped only
    // otherwise. Either way the computer itself must be open first.
    if (!MusicProducerCanvas::ins || !MusicProducerCanvas::ins->IsOpen()) {
        engine::GameObject* icon = Computer::ins->desktop->Find("sw_music");
        auto* b = icon ? icon->GetComponent<engine::Button>() : nullptr;
        if (!b || !b->CanReceiveInput())
            return ConsoleResult::Error("this computer shows no 声屿音乐人");
        Tap(e, b->Id());
    }
    if (!MusicProducerCanvas::ins || !MusicProducerCanvas::ins->IsOpen())
        return ConsoleResult::Error("the producer screen did not open");
    Frames(e, 1);  // its rows come a frame after it shows
    return ConsoleResult::Answer(Json::object());
}

// These figures come from the controller and the player's property, not from the screen: `balance`
// is what the music platform still holds, `money` what the player has.
Json ProducerJson() {
    Json list = Json::array();
    for (const auto& [key, m] : PlayerMusicController::ins->allMusic)
        list.push_back(SongJson(key, m));
    return Json{{"songs", std::move(list)},
                {"totalDownloads", PlayerMusicController::ins->TotalDownloads()},
                {"balance", PlayerMusicController::ins->mpSave},
                {"money", Money()}};
}

ConsoleResult Sell(engine::Engine& e, const std::vector<std::string>& args) {
    if (args.size() != 2) return ConsoleResult::Error("usage: song.sell NAME PRICE");
    if (!PlayerMusicController::ins) return NoGame();
    auto* song = PlayerMusicController::ins->FindByName(args[0]);
    if (!song) return ConsoleResult::Error("no song \"" + args[0] + "\"");
    const std::string key = song->first;
    if (auto r = OpenProducer(e); !r.error.empty()) return r;
    MusicProducerCanvas::Row* row = MusicProducerCanvas::ins->FindRow(key);
    if (!row) return ConsoleResult::Error("the producer screen lists no row for " + args[0]);
    const MusicProducerMusic* s = PlayerMusicController::ins->Sale(key);
    // The price goes in as raw text without being parsed here, so the screen's own handling
    // decides what counts as a valid price.
    Type(e, row->priceField->Id(), args[1]);
    const std::size_t before = WarningController::Recent().size();
    // `s` points at the live sale record and shows the new price after the tap, so the old one has
    // to be copied for the comparison below.
    const int price = s->price;
    // A song already on sale gets its price changed; one that is not is put on the shelf. The flag
    // is read before the tap, which may change it.
    Tap(e, (s->ifShelf ? row->priceBtn : row->shelfBtn)->Id());
    Json j = SongJson(key, song->second);
    // Refused means the song is still not on sale, or its price stayed the same and a new warning
    // appeared. Entering 10 for a song already at 10 without a warning is therefore no refusal.
    if (!s->ifShelf || (s->price == price && LastWarning(before) != ""))
        j["refused"] = LastWarning(before);
    return ConsoleResult::Answer(j);
}

ConsoleResult Producer(engine::Engine& e, const std::vector<std::string>& args) {
    if (!args.empty()) return ConsoleResult::Error("usage: producer");
    if (!PlayerMusicController::ins) return NoGame();
    if (auto r = OpenProducer(e); !r.error.empty()) return r;
    Json j = ProducerJson();
    // The texts as displayed are added next to the computed figures, so the two can be compared.
    j["shownTotal"] = MusicProducerCanvas::ins->totalText->Text();
    j["shownBalance"] = MusicProducerCanvas::ins->balanceText->Text();
    return ConsoleResult::Answer(j);
}

ConsoleResult Withdraw(engine::Engine& e, const std::vector<std::string>& args) {
    if (!args.empty()) return ConsoleResult::Error("usage: producer.withdraw");
    if (!PlayerMusicController::ins) return NoGame();
    if (auto r = OpenProducer(e); !r.error.empty()) return r;
    // Taken after the screen is open, so money that changes while it opens does not count as paid.
    // 500 before and 620 after the tap give 120; a withdrawal that pays nothing gives 0.
    const int before = Money();
    Tap(e, MusicProducerCanvas::ins->withdrawBtn->Id());
    Json j = ProducerJson();
    j["paid"] = Money() - before;
    return ConsoleResult::Answer(j);
}

}  // namespace

// The handlers that tap widgets hold a reference to the engine, which must therefore outlive the
// console's commands. `fragments` and `songs` only read the library and need no engine.
void RegisterMusicConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("fragments", "fragments", [](const auto& a) { return Fragments(a); });
    console.Register("song.write", "song.write STEP",
                     [&engine](const auto& a) { return Write(engine, a); });
    console.Register("song.compose", "song.compose F1 F2 F3 F4 \"NAME\"",
                     [&engine](const auto& a) { return Compose(engine, a); });
    console.Register("songs", "songs", [](const auto& a) { return Songs(a); });
    console.Register("song.sing", "song.sing NAME restaurant|live",
                     [&engine](const auto& a) { return Sing(engine, a); });
    console.Register("song.sell", "song.sell NAME PRICE",
                     [&engine](const auto& a) { return Sell(engine, a); });
    console.Register("producer", "producer",
                     [&engine](const auto& a) { return Producer(engine, a); });
    console.Register("producer.withdraw", "producer.withdraw",
                     [&engine](const auto& a) { return Withdraw(engine, a); });
}

}  // namespace lifesim
