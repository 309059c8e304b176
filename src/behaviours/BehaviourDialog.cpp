// The behaviours' dialog window: lines with a Continue button, menus of options, and the queue
// that lets a flowchart start another (the TV's menu starting its news).
#include "behaviours/BehaviourDialog.h"

#include "behaviours/BehaviourCatalog.h"
#include "behaviours/TV.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/WarningController.h"

namespace lifesim {

// Shows one dialogue at a time in a shared window, driven by an engine runner. Run and RunChart
// pack a request that starts at once or, while a runner is busy, joins a queue. StartNow makes a
// fresh runner and subscribes to its events: those events fill the widgets, and the buttons feed
// Continue and Choose back into it. Its end event lands in Ended, which starts the next queued
// request or hides the window.
BehaviourDialog* BehaviourDialog::ins = nullptr;

void BehaviourDialog::OnDestroy() {
    if (ins == this) ins = nullptr;
    // The subscriptions go before the runner is stopped: an end event raised by Stop would
    // otherwise reach Ended and could start a queued dialogue on an object being destroyed.
    subs_.clear();
    if (runner_) runner_->Stop();
    pending_.clear();
}

void BehaviourDialog::Update(float) {
    retired_.clear();
}

bool BehaviourDialog::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

bool BehaviourDialog::Run(const std::string& chart, Prepare prepare, std::string title) {
    const BehaviourCatalog* cat = BehaviourCatalog::ins;
    // A missing catalogue and an unknown chart name take the same path: one log line, false, and
    // nothing joins the queue.
    if (!cat || !cat->dialogues.Find(chart)) {
        engine::Log::Error("behaviour dialogue \"" + chart + "\" is not defined");
        return false;
    }
    return RunChart(*cat->dialogues.Find(chart), Operations(), std::move(prepare),
                    std::move(title));
}

bool BehaviourDialog::RunChart(const engine::Flowchart& chart,
                               const engine::DialogueOperations& ops, Prepare prepare,
                               std::string title) {
    // The request holds the chart and operations as bare pointers, so both must stay alive while
    // it waits as well as while it plays.
    Pending p{&chart, &ops, std::move(prepare), std::move(title)};
    if (runner_ && runner_->Running()) {
        // True here means accepted, not started: the chart may still fail to start when its turn
        // comes, and the caller is not told.
        pending_.push_back(std::move(p));
        return true;
    }
    return StartNow(p);
}

bool BehaviourDialog::StartNow(const Pending& p) {
    if (!p.chart) return false;
    // The old runner may still be on the call stack, since its own end event leads here through
    // Ended. It is parked for Update to free instead of being destroyed under its own feet.
    if (runner_) retired_.push_back(std::move(runner_));
    // Listeners on the old runner go before the new one is made, so that the window follows a
    // single runner.
    subs_.clear();
    runner_ = std::make_unique<engine::DialogueRunner>(*p.chart, p.ops);
    // Subscribed before Start, because a chart can raise its first line or menu while starting,
    // and that would be missed.
    subs_.push_back(runner_->OnSay().Add(
        [this](const std::string& w, const std::string& text) { ShowSay(w, text); }));
    subs_.push_back(runner_->OnMenu().Add(
        [this](const std::vector<engine::DialogueOption>& o) { ShowMenu(o); }));
    subs_.push_back(runner_->OnEnd().Add([this] { Ended(); }));
    // Texts and options are adjusted after the runner exists but before its first step can use
    // them.
    if (p.prepare) p.prepare(*runner_);
    if (who) {
        who->SetText(p.title);
        who->gameObject().SetActive(!p.title.empty());
    }
    // Clears the previous dialogue's last line, which would otherwise show above a chart that
    // opens with a menu.
    if (say) say->SetText("");
    gameObject().SetActive(true);
    // A chart that cannot start is treated as ended, so the queue moves on or the window hides.
    // The result is false for this chart even if another one is now playing.
    if (!runner_->Start()) {
        Ended();
        return false;
    }
    return true;
}

void BehaviourDialog::ShowSay(const std::string& speaker, const std::string& text) {
    gameObject().SetActive(true);
    if (who) {
        who->SetText(speaker);
        who->gameObject().SetActive(!speaker.empty());
    }
    if (say) say->SetText(text);
    if (next) next->gameObject().SetActive(true);
    if (options) options->SetActive(false);
}

void BehaviourDialog::ShowMenu(const std::vector<engine::DialogueOption>& opts) {
    gameObject().SetActive(true);
    if (next) next->gameObject().SetActive(false);
    if (!options) return;
    options->SetActive(true);
    // Rows are reused: surplus ones go, missing ones are made, then all are refilled.
    std::vector<engine::GameObject*> rows;
    // Matching on the name prefix skips children already renamed "_gone", which are still in the
    // list until the frame ends.
    for (auto& ch : options->Children())
        if (ch->Name().rfind("Option", 0) == 0) rows.push_back(ch.get());
    // Trimmed from the back so the remaining names stay in sequence: with four rows and two
    // options, Option3 goes first, then Option2.
    while (rows.size() > opts.size()) {
        rows.back()->SetName("_gone");  // it lives until the frame ends
        rows.back()->Destroy();
        rows.pop_back();
    }
    while (rows.size() < opts.size()) {
        auto& row = options->CreateChild("Option" + std::to_string(rows.size()));
        row.AddComponent<engine::Button>();
        rows.push_back(&row);
    }
    for (std::size_t i = 0; i < opts.size(); ++i) {
        auto* b = rows[i]->GetComponent<engine::Button>();
        b->SetText(opts[i].text);
        b->SetInteractable(opts[i].enabled);
        // A reused row still carries the handler of the previous menu; without clearing it, one
        // tap would make two choices.
        b->onClick.Clear();
        // The option's own item number is copied, as the runner is answered with that and not with
        // the row index, and opts may be gone by the time of the tap.
        const int item = opts[i].item;
        b->onClick.AddForever([this, item] { Choose(item); });
    }
}

void BehaviourDialog::Continue() {
    // A tap that comes when the runner is not waiting on a line, for instance while a menu is up,
    // is ignored.
    if (runner_ && runner_->WaitingForContinue()) runner_->Continue();
}

void BehaviourDialog::Choose(int item) {
    if (runner_ && runner_->MenuOpen()) runner_->Choose(item);
}

void BehaviourDialog::Ended() {
    if (!pending_.empty()) {
        // The request is taken out of the queue before it starts. StartNow calls Ended again on
        // failure, and an entry still queued would then be tried over and over.
        Pending p = std::move(pending_.front());
        pending_.erase(pending_.begin());
        StartNow(p);
        return;
    }
    gameObject().SetActive(false);
}

void BehaviourDialog::StopAll() {
    // Emptied first, so that an end event raised by Stop finds nothing to start and just hides the
    // window.
    pending_.clear();
    if (runner_ && runner_->Running()) runner_->Stop();
    gameObject().SetActive(false);
}

BehaviourDialog& BehaviourDialog::Create(engine::GameObject& canvas) {
    auto& root = canvas.CreateChild("Dialog");
    auto& card = root.AddComponent<engine::Panel>();
    card.SetStyleClass("card dialog");
    card.SetAnchor("bottom");
    card.SetLayout("column");
    auto& d = root.AddComponent<BehaviourDialog>();
    if (!ins) ins = &d;
    // Esc ends the dialogue (the TV's channel menu and every other) when it is the top panel.
    root.AddComponent<UIStopPlayer>().close = [&d] { d.StopAll(); };
    d.who = &root.CreateChild("Who").AddComponent<engine::Text>();
    d.who->SetStyleClass("title");
    d.say = &root.CreateChild("Say").AddComponent<engine::Text>();
    d.next = &root.CreateChild("Next").AddComponent<engine::Button>();
    d.next->SetText("继续");
    d.next->SetStyleClass("primary");
    d.next->onClick.AddForever([&d] { d.Continue(); });
    d.options = &root.CreateChild("Options");
    d.options->AddComponent<engine::Panel>().SetLayout("column");
    root.SetActive(false);
    return d;
}

engine::DialogueOperations& BehaviourDialog::Operations() {
    // Built once, on the first call, and then shared, so the pointers kept in waiting requests
    // stay valid.
    static engine::DialogueOperations ops = [] {
        engine::DialogueOperations o;
        // Takes the first argument if it is a string, or a bare string: ["a", "b"] gives "a",
        // while a number or an empty list gives "".
        auto text = [](const engine::Json& args) -> std::string {
            if (args.is_array() && !args.empty() && args[0].is_string())
                return args[0].get<std::string>();
            if (args.is_string()) return args.get<std::string>();
            return {};
        };
        o.Add("info", [text](const engine::Json& a) { WarningController::Info(text(a)); });
        o.Add("tip", [text](const engine::Json& a) { WarningController::Tip(text(a)); });
        o.Add("warn", [text](const engine::Json& a) { WarningController::Warn(text(a)); });
        // Applies a record without the panel, as dialogue does, and says what it did.
        o.Add("behaviour", [text](const engine::Json& a) {
            const BehaviorData* d =
                BehaviourCatalog::ins ? BehaviourCatalog::ins->Find(text(a)) : nullptr;
            if (!d) {
                engine::Log::Error("dialogue operation \"behaviour\": no record \"" + text(a) +
                                   "\"");
                return;
            }
            // The summary is made before Do runs, so it describes the record as it stood before
            // being applied.
            std::string summary = d->ReturnAllPropertyStr(0, ":", " ");
            d->Do(0);
            if (!summary.empty()) WarningController::Info(d->behName + "（" + summary + "）");
        });
        // The TV's menu: each channel speaks its news.
        o.Add("tv.game", [](const engine::Json&) {
            if (TV::current) TV::current->ShowGame();
        });
        o.Add("tv.finance", [](const engine::Json&) {
            if (TV::current) TV::current->ShowFinance();
        });
        o.Add("tv.house", [](const engine::Json&) {
            if (TV::current) TV::current->ShowHouse();
        });
        return o;
    }();
    return ops;
}

}  // namespace lifesim
