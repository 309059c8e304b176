// Console commands of the guilds: they tap the guild screens' own widgets, as a player does.
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "guild/GuildController.h"
#include "guild/GuildPanels.h"
#include "guild/GuildText.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;
using engine::drive::Frames;

// Gives the console commands to inspect guilds, join one, negotiate a withdrawal and leave. The
// acting commands open the real screen, wait some frames, tap its widgets and then read the result
// from the panel or from JoinedGuild, so the screens' own rules apply. Screens turns whatever is
// open into JSON and serves several commands as their answer. When a tap to join or withdraw is
// turned down, the newest warning is given as the reason.
std::string LastWarning() {
    auto recent = WarningController::Recent();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (it->style == MessageStyle::Warn) return it->text;
    return {};
}

void Tap(engine::Engine& e, const engine::Widget& w) {
    engine::drive::Tap(e, w.Id());
}

// Shared by the commands that need GuildController; they must ask before touching guild state.
ConsoleResult NeedGame() {
    return ConsoleResult::Error("no game is running");
}

Json DescribeGuild(const Guild& g) {
    const auto& s = g.liveSave;
    // The live save supplies most values. A guild without data still gets an entry, with an empty
    // name and a needed popularity of 0.
    return Json{{"id", s.id},
                {"gname", g.data ? g.data->gname : ""},
                {"joined", s.ifJoin},
                {"feeling", s.feeling},
                {"popRate", guildtext::RoundTo(g.PopRate(), 2)},
                {"stayTime", s.stayTime},
                {"money", s.money},
                {"allMoney", s.allMoney},
                {"weeklyTimer", s.weeklyTimer},
                {"liveMinutesWeekly", s.liveTimeWeekly},
                {"lowPerformanceWeekly", s.completeLowPerformanceWeeklyCount},
                {"needPopularity", g.data ? g.data->NeedPopVal : 0}};
}

Json Screens() {
    // Only open panels add a key, so with all of them closed the answer is an empty object and not
    // an error.
    Json out = Json::object();
    if (auto* l = GuildCanvas::ins; l && l->IsOpen()) {
        Json names = Json::array();
        for (std::size_t i = 0; i < l->entries.size(); ++i)
            if (l->entries[i]->gameObject().ActiveSelf()) names.push_back(l->entries[i]->Text());
        out["list"] = names;
    }
    if (auto* p = GuildInfoPanel::ins; p && p->IsOpen())
        out["info"] = Json{{"gname", p->gname->Text()},       {"needPop", p->needPop->Text()},
                           {"popularity", p->curPop->Text()}, {"popRange", p->popRange->Text()},
                           {"popRate", p->popRate->Text()},   {"weekly", p->weekly->Text()},
                           {"face", p->face->Text()},         {"low", p->lowCount->Text()}};
    if (auto* p = GuildDetailPanelInLive::ins; p && p->IsOpen())
        out["detail"] = Json{{"gname", p->gname->Text()},
                             {"popRange", p->popRange->Text()},
                             {"feeling", p->feeling->Text()},
                             {"money", p->money->Text()},
                             {"day", p->day->Text()},
                             {"hours", p->weekHours->Text()},
                             {"extraHours", p->weekExtra->Text()},
                             {"low", p->lowCount->Text()},
                             {"face", p->faceBadge->gameObject().ActiveSelf()},
                             {"tip", p->tip->Text()}};
    if (auto* p = GuildLiveWithDrawPanel::ins; p && p->IsOpen())
        out["withdraw"] = Json{{"option", p->option},
                               {"share", p->share->Text()},
                               {"chance", p->chance->Text()},
                               {"expected", p->expected->Text()},
                               {"pending", p->pending->Text()}};
    // The two button states tell which way of leaving is open right now, which is the same test
    // guild.quit uses to pick its button.
    if (auto* p = GuildQuitPanel::ins; p && p->IsOpen())
        out["quit"] = Json{{"days", p->days->Text()},
                           {"canQuit", p->quitBtn->Interactable()},
                           {"canForceQuit", p->forceQuitBtn->Interactable()},
                           {"forceText", p->forceText->Text()}};
    return out;
}

// Opens the list and waits for its entries.
bool OpenList(engine::Engine& e) {
    GuildCanvas::Open();
    // Runs at most five frames and stops as soon as the entries are ready. A list that is still
    // not ready counts as not opened.
    for (int i = 0; i < 5 && GuildCanvas::ins && !GuildCanvas::ins->Ready(); ++i) Frames(e, 1);
    return GuildCanvas::ins && GuildCanvas::ins->Ready();
}

bool OpenDetail(engine::Engine& e) {
    GuildDetailPanelInLive::Open();
    // Stops waiting early if the panel is ready or is not open, since further frames are then of
    // no use.
    for (int i = 0; i < 5 && GuildDetailPanelInLive::ins && GuildDetailPanelInLive::ins->IsOpen() &&
                    !GuildDetailPanelInLive::ins->Ready();
         ++i)
        Frames(e, 1);
    // Tells whether the panel is open, not whether it became ready within the five frames.
    return GuildDetailPanelInLive::ins && GuildDetailPanelInLive::ins->IsOpen();
}

}  // namespace

void RegisterGuildConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    console.Register("guilds", "guilds", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("guilds takes no arguments");
        if (!GuildController::ins) return NeedGame();
        Json list = Json::array();
        for (const auto& g : GuildController::ins->guilds) list.push_back(DescribeGuild(*g));
        Guild* j = GuildController::JoinedGuild;
        // With no guild joined, "joined" is null and not an empty string, so a reader can tell the
        // two apart.
        return ConsoleResult::Answer(
            Json{{"guilds", std::move(list)},
                 {"joined", j ? Json(j->liveSave.id) : Json(nullptr)},
                 {"popRate", guildtext::RoundTo(GuildController::GetPopRate(), 2)}});
    });
    console.Register("guild", "guild", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("guild takes no arguments");
        // Needs no running game: it reads just the panels, and closed or absent ones are passed
        // over.
        return ConsoleResult::Answer(Screens());
    });
    console.Register("guild.open", "guild.open", [&engine](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("guild.open takes no arguments");
        if (!GuildController::ins) return NeedGame();
        if (!OpenList(engine)) return ConsoleResult::Error("the guild list did not open");
        return ConsoleResult::Answer(Screens());
    });
    console.Register("guild.detail", "guild.detail",
                     [&engine](const std::vector<std::string>& args) {
                         if (!args.empty())
                             return ConsoleResult::Error("guild.detail takes no arguments");
                         if (!GuildController::ins) return NeedGame();
                         // The detail panel is about the joined guild, so this is checked before
                         // it is opened.
                         if (!GuildController::JoinedGuild)
                             return ConsoleResult::Error("no guild is joined");
                         OpenDetail(engine);
                         return ConsoleResult::Answer(Screens());
                     });
    console.Register(
        "guild.join", "guild.join ID", [&engine](const std::vector<std::string>& args) {
            if (args.size() != 1) return ConsoleResult::Error("usage: guild.join ID");
            if (!GuildController::ins) return NeedGame();
            // An ID is tried first. If it matches nothing, the argument is compared with the shown
            // names, and where two guilds share a name the later one is taken.
            Guild* g = GuildController::ins->Find(args[0]);
            if (!g) {
                for (const auto& o : GuildController::ins->guilds)
                    if (o->data && o->data->gname == args[0]) g = o.get();
            }
            if (!g) return ConsoleResult::Error("there is no guild \"" + args[0] + "\"");
            if (!OpenList(engine)) return ConsoleResult::Error("the guild list did not open");
            GuildCanvas& list = *GuildCanvas::ins;
            // entries and entryGuilds run in parallel: the widget at index i belongs to the guild
            // at index i, and that pairing finds the right one to tap.
            for (std::size_t i = 0; i < list.entries.size(); ++i)
                if (list.entryGuilds[i] == g) Tap(engine, *list.entries[i]);
            // The tap above may have found no entry or had no effect, so the information panel is
            // checked before its join button is used.
            if (!GuildInfoPanel::ins || !GuildInfoPanel::ins->IsOpen())
                return ConsoleResult::Error("the guild's information did not open");
            Tap(engine, *GuildInfoPanel::ins->joinBtn);
            // Joining counts only if the controller's joined guild and the guild's own save flag
            // agree. Otherwise the answer is a refusal with the newest warning, not a console
            // error.
            if (GuildController::JoinedGuild != g || !g->liveSave.ifJoin)
                return ConsoleResult::Answer(Json{{"refused", LastWarning()}});
            return ConsoleResult::Answer(
                Json{{"joined", g->liveSave.id},
                     {"gname", g->data->gname},
                     {"popRate", guildtext::RoundTo(GuildController::GetPopRate(), 2)}});
        });
    console.Register(
        "guild.withdraw", "guild.withdraw OPTION", [&engine](const std::vector<std::string>& args) {
            int option = 0;
            if (args.size() != 1 || !engine::ParseArg(args[0], option))
                return ConsoleResult::Error("usage: guild.withdraw OPTION");
            if (!GuildController::ins) return NeedGame();
            const auto* d = GuildController::GetData();
            // The choices are the price shares: with 3 of them, options 0 to 2 are valid. Without
            // data the count is 0 and no option passes.
            const int n = d ? static_cast<int>(d->priceShares.size()) : 0;
            if (option < 0 || option >= n)
                return ConsoleResult::Error("OPTION is a number from 0 to " +
                                            std::to_string(n - 1));
            if (!GuildController::JoinedGuild) return ConsoleResult::Error("no guild is joined");
            OpenDetail(engine);
            Tap(engine, *GuildDetailPanelInLive::ins->withdrawBtn);
            auto* w = GuildLiveWithDrawPanel::ins;
            // The detail panel may refuse to open the withdrawal window; that is answered as a
            // refusal with its warning.
            if (!w || !w->IsOpen()) return ConsoleResult::Answer(Json{{"refused", LastWarning()}});
            // The option is chosen on the slider, as a player would, so the panel's texts belong
            // to it when they are read next.
            engine::drive::Slide(engine, w->optionSlider->Id(), static_cast<float>(option));
            // Taken after the slide and before the negotiation, so "offered" holds the terms as
            // they stood when the player would decide.
            const Json before = Screens()["withdraw"];
            Tap(engine, *w->negotiateBtn);
            // done says whether the negotiation took place, success whether it was won. A lost
            // negotiation is still a normal answer.
            if (!w->last.done) return ConsoleResult::Error("the negotiation did not run");
            return ConsoleResult::Answer(Json{{"option", option},
                                              {"offered", before},
                                              {"success", w->last.success},
                                              {"share", guildtext::Plain(w->last.share)},
                                              {"amount", w->last.amount},
                                              {"chat", w->last.chat}});
        });
    console.Register("guild.quit", "guild.quit", [&engine](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("guild.quit takes no arguments");
        if (!GuildController::ins) return NeedGame();
        if (!GuildController::JoinedGuild) return ConsoleResult::Error("no guild is joined");
        OpenDetail(engine);
        Tap(engine, *GuildDetailPanelInLive::ins->quitBtn);
        auto* q = GuildQuitPanel::ins;
        if (!q || !q->IsOpen()) return ConsoleResult::Error("the quit panel did not open");
        // Uses the ordinary way out when its button is enabled and the forced one otherwise;
        // "early" and "paid" in the answer show what leaving came to.
        Tap(engine, q->quitBtn->Interactable() ? *q->quitBtn : *q->forceQuitBtn);
        // The answer is built from the panel's own record of the leaving, so that record has to be
        // complete first.
        if (!q->last.done) return ConsoleResult::Error("leaving did not run");
        return ConsoleResult::Answer(
            Json{{"quit", q->last.id}, {"early", q->last.early}, {"paid", q->last.paid}});
    });
}

}  // namespace lifesim
