// The TV's channel menu and its three kinds of news, played through the behaviour dialog.
#include "behaviours/TV.h"

#include "behaviours/BehaviourDialog.h"
#include "behaviours/BehaviourUi.h"
#include "engine/Dialogue.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace lifesim {

// Plays the TV in two steps through the shared behaviour dialog. Open runs the menu flowchart, and
// JudgeChannelTime labels and enables its three channels; the Show methods then compose a news
// line and Say plays it through a second flowchart. Open also records the TV in `current`, which
// is how the dialogue's operations reach it. Texts and probabilities come from the catalogue's
// channel data, while finance and house news also ask the running game's markets and fall back to
// a fixed line without them.
TV* TV::current = nullptr;

namespace {

// Returns a reference into the list, or to a static empty string, so callers may keep a pointer to
// the result. An empty list costs no draw, and the index relies on Range leaving out its upper
// bound.
const std::string& Pick(const std::vector<std::string>& list) {
    static const std::string empty;
    if (list.empty()) return empty;
    return list[static_cast<std::size_t>(
        engine::Random::Global().Range(0, static_cast<int>(list.size())))];
}

// A draw that comes out true with probability `rate`.
bool Chance(float rate) {
    return engine::Random::Global().Value() < rate;
}

}  // namespace

void TV::Awake() {
    // Data set at registration is kept; this serves a TV added without it.
    if (!tVShowSO && BehaviourCatalog::ins) tVShowSO = &BehaviourCatalog::ins->tv;
}

void TV::OnDestroy() {
    // Another TV may have been opened since, and its pointer must survive this one's destruction.
    if (current == this) current = nullptr;
}

std::string TV::ChannelText(const std::string& name, const ObjectShowTime& hours) {
    const ObjectShowTime::Day* today = hours.GetDay();
    std::string text = name;
    if (!today) return text;
    int x = 0, y = 24;
    // An all-day channel keeps 0 and 24 and reads "0:00~24:00", even if ranges are listed.
    // Otherwise the first range counts: (9, 15) gives "9:00~15:00". A day with neither shows the
    // bare name.
    if (!today->if24h && !today->sceneOpenHour.empty()) {
        x = today->sceneOpenHour.front().first;
        y = today->sceneOpenHour.front().second;
    } else if (!today->if24h) {
        return text;
    }
    return text + " " + std::to_string(x) + ":00~" + std::to_string(y) + ":00";
}

void TV::JudgeChannelTime(engine::DialogueRunner& menu) const {
    if (!tVShowSO) return;
    const TVShowSO& so = *tVShowSO;
    struct Channel {
        int item;
        const std::string& name;
        const ObjectShowTime& hours;
    };
    for (const Channel& c : {Channel{GameMenuID, so.GameChannelName, so.Game},
                             Channel{FinanceMenuID, so.FinanceChannelName, so.Finance},
                             Channel{HouseMenuID, so.HouseChannelName, so.House}}) {
        // The item numbers must match the options of the menu flowchart named by mcc_main.
        menu.SetOptionText(c.item, ChannelText(c.name, c.hours));
        menu.SetOptionEnabled(c.item, c.hours.JudgeShow());
    }
}

void TV::Open() {
    if (!tVShowSO) {
        engine::Log::Error("TV on \"" + gameObject().Path() + "\" has no channel data");
        return;
    }
    // The dialog is built on first use; the second check covers a build that left none.
    if (!BehaviourDialog::ins) CreateBehaviourUi(engine());
    if (!BehaviourDialog::ins) return;
    // Set before the flowchart runs, so that an operation it triggers finds this TV.
    current = this;
    BehaviourDialog::ins->Run(
        mcc_main, [this](engine::DialogueRunner& r) { JudgeChannelTime(r); }, tVShowSO->menuTitle);
}

std::string TV::GameNews() const {
    if (!tVShowSO) return {};
    return tVShowSO->gameInitialNewsStr + Pick(tVShowSO->GameNewsStr);
}

std::string TV::FinanceNews() const {
    if (!tVShowSO) return {};
    const TVShowSO& so = *tVShowSO;
    const StockNewsSource* stockMarket = GameServices::Current().stockMarket;
    // A market without stocks is treated like no market, so the draw below has at least one index
    // to choose from.
    if (!stockMarket || stockMarket->StockCount() <= 0) return so.noMarketStr;
    const int index = engine::Random::Global().Range(0, stockMarket->StockCount());
    const std::string* entry = nullptr;
    // With a rate of 0.7, about seven in ten reports follow the stock's coming move. The others
    // use the default list and never ask the market for it.
    if (Chance(so.FinanceCorrectNewsRate)) {
        entry = &Pick(stockMarket->NextAboveCurrent(index) ? so.CompanyGoodNewsStr
                                                           : so.CompanyBadNewsStr);
    } else {
        entry = &Pick(so.CompanyDefaultNewsStr);
    }
    return so.financeInitialNewsStr + "<color=#" + so.NameTColor + ">" +
           stockMarket->StockName(index) + "</color>" + *entry;
}

std::string TV::HouseNews() const {
    if (!tVShowSO) return {};
    const TVShowSO& so = *tVShowSO;
    const HouseNewsSource* houseMarket = GameServices::Current().houseMarket;
    if (!houseMarket) return so.noMarketStr;
    const std::string* entry = nullptr;
    if (Chance(so.HouseCorrectNewsRate)) {
        // Only a rise picks the good list; a change of exactly zero goes with the falls.
        entry = &Pick(houseMarket->NextChange() > 0 ? so.HouseGoodNewsStr : so.HouseBadNewsStr);
    } else {
        entry = &Pick(so.HouseDefaultNewsStr);
    }
    return so.HouseInitialNewsStr + *entry;
}

void TV::Say(const std::string& news) {
    // Unlike Open, this builds no dialog: without one the news is dropped.
    if (!BehaviourDialog::ins) return;
    // The news replaces the line of the news flowchart, which is then played.
    BehaviourDialog::ins->Run(
        mcc_finalSay, [news](engine::DialogueRunner& r) { r.SetSayOverride(news); },
        tVShowSO ? tVShowSO->menuTitle : std::string());
}

void TV::ShowGame() {
    Say(GameNews());
}
void TV::ShowFinance() {
    Say(FinanceNews());
}
void TV::ShowHouse() {
    Say(HouseNews());
}

void RegisterTvComponents(engine::ComponentRegistry& registry) {
    registry.Register("TV", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& tv = obj.AddComponent<TV>();
        r.Opt("mcc_main", tv.mcc_main);
        r.Opt("mcc_finalSay", tv.mcc_finalSay);
        r.Opt("GameMenuID", tv.GameMenuID);
        r.Opt("FinanceMenuID", tv.FinanceMenuID);
        r.Opt("HouseMenuID", tv.HouseMenuID);
        r.Opt("finalSayID", tv.finalSayID);
        r.Opt("tipText", tv.tipText);
        const BehaviourCatalog* cat = BehaviourCatalog::ins;
        // The catalogue has to be loaded before any scene with a TV; the return also protects the
        // lookups below.
        if (!cat) {
            r.Fail("mcc_main", "the behaviour data is not loaded");
            return;
        }
        tv.tVShowSO = &cat->tv;
        // Both flowchart names are checked while loading, so a misspelt one is reported under its
        // own key instead of surfacing when the player turns the TV on.
        for (auto [key, name] :
             {std::pair{"mcc_main", &tv.mcc_main}, std::pair{"mcc_finalSay", &tv.mcc_finalSay}})
            if (!cat->dialogues.Find(*name))
                r.Fail(key, "dialogue \"" + *name + "\" is not defined");
    });
}

}  // namespace lifesim
