// The computer screen: opening by machine type, software icons by flags, the clock text, the
// learning-video window; the café seat's quarter-hour charge; and their scene factories.
#include "behaviours/Computer.h"

#include <algorithm>
#include <map>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourUi.h"
#include "core/GameTime.h"
#include "core/MyMath.h"
#include "core/Operation.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "core/TimeStopIcon.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Ui.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// Runs the in-game computer: a full-screen panel with software icons, a clock and a drawn list of
// videos, and café seats that charge while it is open. Open stores the machine type and raises an
// event on which the icons show or hide themselves. A tapped icon opens a window by name, either
// the video list or one that other code registered. Close raises the event that ends a paid visit.
// Registered windows and hooks live in function statics, apart from the screen, so they can be set
// before it is built.
Computer* Computer::ins = nullptr;

namespace {

// Pads to two digits: 7 gives "07", 12 stays "12", and a negative value is left as it is.
std::string D2(int v) {
    std::string s = std::to_string(v);
    // Inserted rather than `"0" + s`, which GCC 12 misreads as an overlapping copy.
    if (v >= 0 && v < 10) s.insert(s.begin(), '0');
    return s;
}

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty, since an empty string matches at every position.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

using ui::AddPanel;

// A static inside a function is built on first use, so the setters work whatever the order in
// which other files initialise.
Computer::VideoSiteListed& SiteListed() {
    static Computer::VideoSiteListed listed;
    return listed;
}

std::pair<std::string, std::function<void()>>& SiteButton() {
    static std::pair<std::string, std::function<void()>> button;
    return button;
}

std::map<std::string, std::function<void()>>& Windows() {
    static std::map<std::string, std::function<void()>> windows;
    return windows;
}

// The first value of the change or condition of `prop` in a step list, if the record has one.
template <class List>
int* FirstValue(List& list, const char* prop) {
    // The pointer leads into the record itself, so a write through it changes the record for
    // whoever reads it next.
    for (auto& p : list)
        if (p.propertyId == prop && !p.values.empty()) return &p.values.front();
    return nullptr;
}

}  // namespace

// ---- Computer ----

std::vector<BulidInVideoBehaviorData*> Computer::DrawVideos(
    const std::vector<BulidInVideoBehaviorData*>& videos, int count) {
    // Negative rates count as 0 here and in the running sum below; the two must agree or the odds
    // shift.
    long long total = 0;
    for (const auto* v : videos) total += std::max(0, v->rate);
    std::vector<BulidInVideoBehaviorData*> listed;
    // With no video of positive rate there is nothing to draw, and the list comes back empty.
    if (total <= 0) return listed;
    engine::Random& rng = engine::Random::Global();
    for (int k = 0; k < count; ++k) {
        // A weighted draw: the first video whose running sum exceeds r wins. With rates 1 and 3
        // the total is 4, so r = 0.5 takes the first and r = 1 the second. A rate of 0 adds
        // nothing to the sum and so cannot win.
        const double r = rng.Range(0.0f, static_cast<float>(total));
        long long sum = 0;
        BulidInVideoBehaviorData* drawn = nullptr;
        for (auto* v : videos) {
            sum += std::max(0, v->rate);
            if (static_cast<double>(sum) > r) {
                drawn = v;
                break;
            }
        }
        if (!drawn) continue;  // r fell on the total itself
        // A drawn video's length sets its first step: the time, the stamina it costs and needs,
        // and the fatigue it brings.
        const int lo = drawn->minVideoLengthForBuildin;
        // Raised to the minimum when the record's maximum is smaller, so the range is never
        // reversed.
        const int hi = std::max(lo, drawn->maxVideoLengthForBuildin);
        const int length = rng.Range(lo, hi + 1);
        // Integer division drops the remainder. A length of 45 gives an Action change of -7, a
        // Tire change of 4 and an Action condition of 7, so the cost and the need match. A record
        // without such a step is left without it.
        if (int* a = FirstValue(drawn->allP, "Action")) *a = length / -6;
        if (int* t = FirstValue(drawn->allP, "Tire")) *t = length / 10;
        if (int* c = FirstValue(drawn->allC, "Action")) *c = length / 6;
        if (drawn->time.empty())
            drawn->time.push_back(length);
        else
            drawn->time.front() = length;
        // Draws are independent, so one record can be listed twice; both entries then share it and
        // show the length drawn last.
        listed.push_back(drawn);
    }
    return listed;
}

void Computer::Awake() {
    if (!ins) ins = this;
    // Esc closes the screen when it is the top panel; an open window inside it goes first.
    if (auto* stop = gameObject().GetComponent<UIStopPlayer>()) stop->close = [this] { Close(); };
}

void Computer::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void Computer::OnEnable() {
    // Fills in the clock at once, as the listener added next covers just the later events and the
    // text may date from the last showing.
    SetGametime();
    ListenWhileEnabled(GameTime::Event1.Add([this] { SetGametime(); }));
}

bool Computer::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

void Computer::Open(ComputerType type) {
    Type = type;
    gameObject().SetActive(true);
    if (desktop) desktop->SetActive(true);
    SetGametime();
    // Raised after Type is set, because the icons compare their flags with the owner's Type when
    // they hear it.
    OpenEvent.Raise();
}

void Computer::Close() {
    // Closing a hidden screen raises neither event, so a visit is not ended by a stray call.
    if (!IsOpen()) return;
    // Both events go out while the screen is still active, so a listener that asks IsOpen gets
    // true.
    CloseEvent.Raise();
    CloseAction.Raise();
    gameObject().SetActive(false);
}

void Computer::SetGametime() {
    if (!TimeT) return;
    // Works on a copy, keeping the placeholders for the next refresh. "{0}/{1} {3}:{4}" on day 5
    // of month 3 at 8:05 becomes "3/5 08:05": hour and minute are padded, month and day are not.
    std::string text = TimeStr;
    ReplaceAll(text, "{0}", std::to_string(GameTime::month));
    ReplaceAll(text, "{1}", std::to_string(GameTime::day));
    ReplaceAll(text, "{2}", GameTime::dayOfWeek);
    ReplaceAll(text, "{3}", D2(GameTime::hour));
    ReplaceAll(text, "{4}", D2(GameTime::minute));
    TimeT->SetText(text);
}

void Computer::RegisterWindow(std::string name, std::function<void()> open) {
    // Registering a name again replaces its handler. A handler under "videos" would not be
    // reached, since OpenWindow deals with that name itself.
    Windows()[std::move(name)] = std::move(open);
}

void Computer::SetVideoSiteListed(VideoSiteListed listed) {
    SiteListed() = std::move(listed);
}

void Computer::SetVideoSiteButton(std::string text, std::function<void()> open) {
    SiteButton() = {std::move(text), std::move(open)};
}

bool Computer::HasWindow(const std::string& name) {
    // Tells whether the name is known, not whether opening will work: OpenWindow still returns
    // false for an empty handler or before the video window is built.
    return name == "videos" || Windows().contains(name);
}

bool Computer::OpenWindow(const std::string& name) {
    if (name != "videos") {
        auto it = Windows().find(name);
        if (it == Windows().end() || !it->second) return false;
        it->second();
        return true;
    }
    if (!videoWindow) return false;
    engine::GameObject* list = videoWindow->Find("List");
    // Every showing is a new listing, and a new listing starts unwatched.
    if (list && BehaviourCatalog::ins) {
        // The old entries live until the frame ends: renamed, they leave their ids to the new.
        for (auto& ch : list->Children()) ch->SetName("_gone");
        list->DestroyChildren();
        // The draw also writes each video's length into its record, so it has to finish before
        // Initial reads the times below.
        const std::vector<BulidInVideoBehaviorData*> listed = DrawVideos(
            BehaviourCatalog::ins->videos, BehaviourCatalog::ins->computer.MaxVideoCount);
        int i = 0;
        for (BulidInVideoBehaviorData* v : listed) {
            auto& entry = BuildInVideo::Create(*list, "Video" + std::to_string(i++));
            entry.Initial(v);
        }
        // The hook gets the drawn records once their entries are built, in the order shown.
        if (SiteListed()) SiteListed()(listed);
    }
    if (engine::GameObject* mine = videoWindow->Find("Header/Mine")) {
        // The button shows only if a handler is set. Text and handler are read again at each
        // opening, so a button set after the screen was built still appears.
        mine->SetActive(static_cast<bool>(SiteButton().second));
        if (auto* b = mine->GetComponent<engine::Button>()) b->SetText(SiteButton().first);
    }
    videoWindow->SetActive(true);
    return true;
}

Computer& Computer::Ensure(engine::Engine& engine) {
    // Building the canvas also builds the screen, whose component sets ins as it awakes.
    if (!ins) CreateBehaviourUi(engine);
    return *ins;
}

Computer& Computer::Create(engine::GameObject& canvas) {
    auto& root = canvas.CreateChild("Computer");
    auto& screen = root.AddComponent<engine::Panel>();
    screen.SetStyleClass("fullscreen computer");
    screen.SetAnchor("full");
    screen.SetLayout("column");
    // Added before the Computer component, whose Awake looks for it to tie Esc to Close.
    root.AddComponent<UIStopPlayer>();
    auto& c = root.AddComponent<Computer>();
    const ComputerSo defaults;
    const ComputerSo& so = BehaviourCatalog::ins ? BehaviourCatalog::ins->computer : defaults;
    c.TimeStr = so.TimeStr;

    auto& top = AddPanel(root, "Top", "row", "hud");
    auto& title = top.CreateChild("Title").AddComponent<engine::Text>();
    title.SetStyleClass("title");
    title.SetText(so.title);
    c.TimeT = &top.CreateChild("TimeT").AddComponent<engine::Text>();
    auto& off = top.CreateChild("Close").AddComponent<engine::Button>();
    off.SetText("关机");
    off.SetIcon("close");
    Computer* self = &c;
    off.onClick.AddForever([self] { self->Close(); });

    c.desktop = &AddPanel(root, "Desktop", "grid 4");
    for (const auto& sw : so.software) {
        auto& icon = c.desktop->CreateChild(sw.ID);
        auto& b = icon.AddComponent<engine::Button>();
        b.SetLayout("column");
        if (!sw.icon.empty()) b.SetIcon(sw.icon);
        auto& s = icon.AddComponent<ComputerSoftware>();
        s.data = &sw;
        s.nameText = &icon.CreateChild("Name").AddComponent<engine::Text>();
        s.nameText->SetText(sw.csName);
        s.owner = &c;
        ComputerSoftware* sp = &s;
        // The handlers hold plain pointers to the icon's component, so icons must live as long as
        // the screen whose event calls them.
        b.onClick.AddForever([sp] { sp->OnTap(); });
        // The icon re-checks on every opening, shown or hidden.
        c.OpenEvent.AddForever([sp] { sp->Refresh(); });
    }

    c.videoWindow = &AddPanel(root, "Videos", "column", "card");
    // This component makes the window forget it was open when the whole screen closes.
    c.videoWindow->AddComponent<ComputerWindow>();
    c.videoWindow->AddComponent<UIStopPlayer>();
    auto& header = AddPanel(*c.videoWindow, "Header", "row");
    auto& vt = header.CreateChild("Title").AddComponent<engine::Text>();
    vt.SetStyleClass("title");
    vt.SetText("片刻视频 · 学习专区");
    auto& mine = header.CreateChild("Mine").AddComponent<engine::Button>();
    mine.onClick.AddForever([] {
        // Looked up at the tap, not when the screen is built, so the handler set last is the one
        // that runs.
        if (SiteButton().second) SiteButton().second();
    });
    mine.gameObject().SetActive(false);
    auto& back = header.CreateChild("Back").AddComponent<engine::Button>();
    back.SetText("返回");
    back.SetIcon("back");
    engine::GameObject* window = c.videoWindow;
    back.onClick.AddForever([window] { window->SetActive(false); });
    auto& list = c.videoWindow->CreateChild("List");
    list.AddComponent<engine::ScrollList>().SetLayout("column");
    c.videoWindow->SetActive(false);

    root.SetActive(false);
    // A full-screen panel stops the clock while shown; added once hidden, so that building the
    // screen counts nothing.
    root.AddComponent<TimeStopIcon>();
    return c;
}

// ---- ComputerSoftware / ComputerWindow ----

bool ComputerSoftware::RunsOn(int softwareFlags, ComputerType machine) {
    const int m = ComputerFlags(machine);
    // Passes when each bit of the machine is among the software's bits: flags 6 run on machine 2
    // or 4 but not on 1. A machine without bits passes for any software.
    return (m & ~softwareFlags) == 0;
}

void ComputerSoftware::Refresh() {
    if (!data || !owner) return;
    gameObject().SetActive(RunsOn(data->computerType, owner->Type));
}

void ComputerSoftware::OnTap() {
    if (!data || !owner) return;
    // A window whose subsystem is not in this build falls back to the icon's tip.
    if (!data->window.empty() && owner->OpenWindow(data->window)) return;
    if (!data->tip.empty()) WarningController::Tip(data->tip);
}

void ComputerWindow::OnDisable() {
    // Closing the screen disables this window through its parent but leaves its own flag on.
    // Switching that off keeps the window from coming back over the desktop at the next opening.
    gameObject().SetActive(false);
}

// ---- ComputerBehavior ----

void ComputerBehavior::Open() {
    Computer::Ensure(engine()).Open(Type);
}

bool ComputerBehavior::OffersTip() const {
    // Gives way on a café seat, where NetBarComputer has its own tip text and opens the screen as
    // part of a paid visit.
    return !gameObject().GetComponent<NetBarComputer>();
}

// ---- NetBarComputer ----

void NetBarComputer::Start() {
    // References already set are kept; the lookups here just fill the gaps.
    if (!computerBehavior) computerBehavior = gameObject().GetComponent<ComputerBehavior>();
    if (!computerUseInfoText) {
        engine::GameObject* canvas = BehaviourUiCanvas();
        if (!canvas) canvas = &CreateBehaviourUi(engine());
        if (auto* info = canvas->Find("NetBar/Info"))
            computerUseInfoText = info->GetComponent<engine::Text>();
    }
}

void NetBarComputer::OnDestroy() {
    // A seat destroyed in mid-visit must let go of its listeners, as they call back into this
    // object.
    if (visiting_) EndVisit();
}

std::string NetBarComputer::InfoText() const {
    return "累计使用时长：" + std::to_string(allConsumeTimer) + "分   累计消费金额：" +
           std::to_string(costPriceThisTime);
}

void NetBarComputer::ShowInfo() {
    if (computerUseInfoText) computerUseInfoText->SetText(InfoText());
}

void NetBarComputer::OpenComputer() {
    // One visit at a time: a second call would charge the entry coin again and reset the running
    // totals.
    if (visiting_) return;
    auto* pc = PropertyController::Property;
    // Checked before anything opens, so a player without the one coin for entry sees neither the
    // screen nor the seat's info.
    if (!pc || !PropertyController::JudgeIfHaveEnoughValue(pc->Money, 1, true)) return;
    if (computerBehavior)
        computerBehavior->Open();
    else
        Computer::Ensure(engine()).Open(ComputerType::none);
    visiting_ = true;
    if (engine::GameObject* canvas = BehaviourUiCanvas())
        if (auto* panel = canvas->Find("NetBar")) panel->SetActive(true);
    // Totals start over with each visit, then the coin taken for entry is counted as the first
    // cost.
    costPriceThisTime = timer = allConsumeTimer = 0;
    PropertyController::SetMoney(-1);
    costPriceThisTime = 1;
    minute_ = TickOrder::Minute(MinuteWork::internetCafe).Add([this](int m) { Minutes(m); });
    // Lets the charge for a coming stretch of minutes be asked in advance; the long long result is
    // clamped to fit an int.
    charge_ = AdvanceCharges::Add([this](int m) { return ClampToInt(ChargeFor(m)); });
    ShowInfo();
    // Closing the screen by any route through Close, such as the off button, Esc or running out of
    // money, ends the visit here.
    if (Computer::ins) close_ = Computer::ins->CloseEvent.Add([this] { EndVisit(); });
}

// Forecasts without changing the timer. Minutes already run count towards the next period and the
// division comes before the price, so only full periods cost: with a period of 15, a price of 3
// and timer at 10, 20 more minutes give 30 / 15 * 3 = 6.
long long NetBarComputer::ChargeFor(int minutes) const {
    if (priceTimeTimer <= 0 || minutes <= 0) return 0;
    return (static_cast<long long>(timer) + minutes) / priceTimeTimer * pricePerTime;
}

void NetBarComputer::Minutes(int m) {
    timer += m;
    allConsumeTimer += m;
    if (priceTimeTimer > 0 && timer >= priceTimeTimer) {
        // One tick may cover several periods. With a period of 15, timer 10 and m 25 make 35: two
        // periods are charged and 5 minutes carry over.
        const int n = timer / priceTimeTimer;
        timer %= priceTimeTimer;
        const int cost = n * pricePerTime;
        costPriceThisTime += cost;
        if (PropertyController::JudgeIfHaveEnoughMoney(cost)) {
            PropertyController::SetMoney(-cost);
        } else if (Computer::ins) {
            Computer::ins->Close();  // ends the visit
        }
    }
    ShowInfo();
}

void NetBarComputer::EndVisit() {
    // Drops the minute tick, the close listener and the advance charge together, so a finished
    // visit costs nothing more. The totals remain until the next visit resets them.
    visiting_ = false;
    minute_.Reset();
    close_.Reset();
    charge_.Reset();
    if (engine::GameObject* canvas = BehaviourUiCanvas())
        if (auto* panel = canvas->Find("NetBar")) panel->SetActive(false);
}

// ---- BuildInVideo ----

void BuildInVideo::Initial(BulidInVideoBehaviorData* d) {
    data = d;
    // A new listing makes an entry unwatched even if the same video was watched in an earlier one.
    ifWatched = false;
    if (!d) return;
    if (NameText) NameText->SetText(d->behName);
    if (videoBG) videoBG->SetIcon(d->Icon);
    // A record without a time shows 0 minutes.
    if (TimeText) TimeText->SetText(std::to_string(d->time.empty() ? 0 : d->time.front()) + "分");
}

void BuildInVideo::OpenBehavior() {
    if (!data) return;
    if (ifWatched) {
        WarningController::Warn(WatchedWarn);
        return;
    }
    // The entry may be gone by the time the behaviour is confirmed.
    ObjRef self(&gameObject());
    // Hooked up before the panel opens, so the mark is in place when the behaviour is confirmed;
    // opening the entry alone does not make it watched.
    Behavior::OtherBehavior.AddForever([self](int) {
        if (auto* o = self.Get())
            if (auto* v = o->GetComponent<BuildInVideo>()) v->ifWatched = true;
    });
    // The panel may not exist yet, so the canvas is built on demand; if there is still no panel,
    // nothing opens.
    if (!Behavior::ins) CreateBehaviourUi(engine());
    if (Behavior::ins) Behavior::ins->RenewBehaviorDataAndUI(data, true, nullptr);
}

BuildInVideo& BuildInVideo::Create(engine::GameObject& list, const std::string& name) {
    auto& row = list.CreateChild(name);
    auto& b = row.AddComponent<engine::Button>();
    b.SetLayout("row");
    b.SetStyleClass("card");
    auto& v = row.AddComponent<BuildInVideo>();
    v.videoBG = &row.CreateChild("videoBG").AddComponent<engine::Image>();
    v.NameText = &row.CreateChild("NameText").AddComponent<engine::Text>();
    v.TimeText = &row.CreateChild("TimeText").AddComponent<engine::Text>();
    v.TimeText->SetStyleClass("small");
    BuildInVideo* vp = &v;
    // The row stays blank until Initial gives it a record, and a tap before that does nothing.
    b.onClick.AddForever([vp] { vp->OpenBehavior(); });
    return v;
}

// ---- scene factories ----

void RegisterComputerComponents(engine::ComponentRegistry& registry) {
    registry.Register("ComputerBehavior", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<ComputerBehavior>();
        if (const engine::Json* t = r.Raw("Type")) {
            int flags = 0;
            // A machine is exactly one type or none, so combined flags such as 3, which software
            // may carry, are refused here.
            if (!ParseComputerType(*t, flags) ||
                (flags != 0 && flags != 1 && flags != 2 && flags != 4))
                r.Fail("Type", "expected one of none, 初级电脑, 中级电脑, 高级电脑");
            c.Type = static_cast<ComputerType>(flags);
        }
        r.Opt("tipText", c.tipText);
    });
    registry.Register("NetBarComputer", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& n = obj.AddComponent<NetBarComputer>();
        // A price of 0 is allowed and makes the minutes free, leaving just the coin for entry.
        if (r.Opt("pricePerTime", n.pricePerTime) && n.pricePerTime < 0)
            r.Fail("pricePerTime", "must be 0 or more");
        // The period is a divisor in ChargeFor and Minutes, so 0 is refused on loading.
        if (r.Opt("priceTimeTimer", n.priceTimeTimer) && n.priceTimeTimer < 1)
            r.Fail("priceTimeTimer", "must be at least 1 minute");
        r.Opt("tipText", n.tipText);
    });
}

}  // namespace lifesim
