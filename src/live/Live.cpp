/*
 * Runs the player's live streams, from the start page through the stream itself to the saved
 * totals. The start page hands the current guild, the totals record and the popularity rate to the
 * stream page, whose tick then moves viewers, comments and small tips along. Talking and games end
 * in one scoring step that turns a score into viewers, popularity and tips, while a low
 * performance changes viewers directly. Closing a stream updates the best result and reopens the
 * start page, which writes the totals whenever it is disabled with no stream running.
 */
#include "live/Live.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourUi.h"
#include "behaviours/Computer.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Subsystem.h"
#include "games/BuildInGameController.h"
#include "games/GamePanels.h"
#include "guild/GuildController.h"
#include "guild/GuildPanels.h"
#include "live/LiveData.h"
#include "save/KvsOperation.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

namespace {

// Halves to even, as every rounding of the stream does.
long long Nearest(double x) {
    // Infinity and NaN become 0, and the clamp keeps the value inside long long, since converting
    // a double outside that range is undefined. 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(x)) return 0;
    x = std::clamp(x, -9.0e18, 9.0e18);
    return static_cast<long long>(std::nearbyint(x));
}

// A missing property counts as 0, so callers can pass on a null pointer.
int Final(Property* p) {
    return p ? p->finalValue : 0;
}

PropertyController* Props() {
    return PropertyController::Property;
}

engine::Random& Rng() {
    return engine::Random::Global();
}

// 0.1, 1.35, 2: up to two decimals, no trailing zeros.
std::string PlainNumber(double v) {
    // Works in whole hundredths: 1.35 becomes 135, split into 1 and 35; 1.05 needs the padded zero
    // to avoid reading 1.5. For -0.5 the whole part is 0 and would lose its sign, hence the "-0"
    // case.
    const long long c = Nearest(v * 100.0);
    std::string s = std::to_string(c / 100);
    if (c < 0 && c / 100 == 0) s = "-0";
    long long frac = std::llabs(c % 100);
    if (frac == 0) return s;
    std::string f = frac < 10 ? "0" + std::to_string(frac) : std::to_string(frac);
    if (f.back() == '0') f.pop_back();
    return s + "." + f;
}

// trunc(F × score) for the face rate F of two decimals, in whole hundredths: 1.3 × 100 is 130,
// where the binary 1.3 would show 129.
long long EffectShown(double faceRate, int score) {
    // Multiplies before dividing, so the cut happens once at the end: 1.35 with a score of 55 is
    // 135 × 55 = 7425, shown as 74.
    return Nearest(faceRate * 100.0) * score / 100;
}

}  // namespace

// ---- Live ----

engine::Json Live::ToJson() const {
    return {
        {"AllMoney", AllMoney}, {"AllTime", AllTime}, {"MaxInComeInOneLive", MaxInComeInOneLive}};
}

// Reads into a local record and copies it out only when all fields passed, so one bad field leaves
// the default record rather than a half-read one. The returns use the comma operator: the problem
// text is set, then false is returned.
bool Live::FromJson(const engine::Json& j, Live& out, std::string& problem) {
    out = Live{};
    if (!j.is_object()) return problem = "expected a record", false;
    Live read;
    for (auto [key, field] :
         {std::pair{"AllMoney", &read.AllMoney}, std::pair{"AllTime", &read.AllTime},
          std::pair{"MaxInComeInOneLive", &read.MaxInComeInOneLive}}) {
        // An absent key is no error and keeps its default. The range is checked before the value
        // is narrowed to int.
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (!it->is_number_integer() || it->get<long long>() < std::numeric_limits<int>::min() ||
            it->get<long long>() > std::numeric_limits<int>::max())
            return problem = std::string(key) + ": expected a whole number", false;
        *field = it->get<int>();
    }
    out = read;
    return true;
}

LiveController* LiveController::ins = nullptr;

void LiveController::Load() {
    const std::string path = KvsOperation::KvsLiveFile();
    // The check handed over here reads into a throwaway record; only its problem text matters, and
    // it is noted against the file.
    KvsOperation::InitCacheFile(file_Live, path, [](const engine::KvsFile& f) {
        const engine::Json* j = f.Find(Live::Key);
        Live probe;
        std::string problem;
        if (j && !Live::FromJson(*j, probe, problem)) f.NoteDamage(Live::Key, problem);
    });
    // The totals are reset before the early returns, so a missing file or record never leaves
    // those of an earlier load in place.
    live = Live{};
    if (!file_Live) return;
    const engine::Json* j = file_Live->Find(Live::Key);
    if (!j) return;
    std::string problem;
    if (!Live::FromJson(*j, live, problem))
        file_Live->NoteDamage(Live::Key, problem + " (the totals start from zero)");
}

bool LiveController::Save() {
    const std::string path = KvsOperation::KvsLiveFile();
    KvsOperation::InitCacheFile(file_Live, path);
    file_Live->SaveJson(Live::Key, live.ToJson());
    return KvsOperation::Save(file_Live, path);
}

// Clears the pointer only if it still names this object, so a newer controller is not unhooked by
// an older one's end.
void LiveController::OnDestroy() {
    if (ins == this) ins = nullptr;
}

// ---- LivingComment ----

LivingComment& LivingComment::Create(engine::GameObject& list, const std::string& name) {
    auto& obj = ui::AddPanel(list, name, "row", "live-comment");
    auto& c = obj.AddComponent<LivingComment>();
    c.statusIcon = &obj.CreateChild("Status").AddComponent<engine::Image>();
    c.statusIcon->SetStyleClass("live-comment-status");
    c.text = &ui::AddText(obj, "Text", "", "small live-comment-text");
    c.replyBtn = &ui::AddButton(obj, "Reply", "回复", "small live-comment-reply");
    LivingComment* self = &c;
    c.replyBtn->onClick.AddForever([self] { self->Talk(); });
    return c;
}

void LivingComment::Init(const std::string& content, const std::string& color, bool ifSystem) {
    system = ifSystem;
    text->SetText(content);
    gameObject().GetComponent<engine::Panel>()->SetColor(color);
    // System notices get no reply button. The status icon stays hidden until a reply has been
    // decided.
    replyBtn->gameObject().SetActive(!ifSystem);
    statusIcon->gameObject().SetActive(false);
}

// A comment can be answered once. The Talk value is looked up on a curve and the reply wins when
// the result is at least the random draw: a curve value of 0.6 wins against 0.45 and loses against
// 0.7. The outcome moves viewers and popularity by 1 either way.
void LivingComment::Talk() {
    if (system || replied || !LivingPage::ins || !LiveSo::ins) return;
    replied = true;
    const float c = LiveSo::ins->commentTalkData.Evaluate(
        static_cast<float>(Final(Props() ? Props()->Talk : nullptr)));
    won = c >= Rng().Value();
    LivingPage::ins->finalVisitorChange(won ? 1 : -1);
    replyBtn->SetInteractable(false);
    statusIcon->gameObject().SetActive(true);
    statusIcon->SetIcon(won ? "check" : "close");
    statusIcon->SetColor(won ? LiveSo::ins->goodColor : LiveSo::ins->badColor);
}

// ---- LivingPage ----

LivingPage* LivingPage::ins = nullptr;

// Steps outside 1 to 4 count as 1.0, so step 0 scores plain Talk. With Talk 40, step 2 gives a
// score of 80.
float LivingPage::TalkRate(int step) {
    switch (step) {
        case 1:
            return 1.5f;
        case 2:
            return 2.0f;
        case 3:
            return 2.5f;
        case 4:
            return 3.0f;
        default:
            return 1.0f;
    }
}

// Builds the whole page once and leaves it inactive until StartLive. The button callbacks keep a
// pointer to the page, which owns the buttons as children of its object.
LivingPage& LivingPage::Create(engine::GameObject& canvas) {
    auto& obj = canvas.CreateChild("Living");
    obj.AddComponent<engine::Panel>().SetLayout("column");
    obj.GetComponent<engine::Panel>()->SetStyleClass("fullscreen live-page");
    auto& p = obj.AddComponent<LivingPage>();
    LivingPage* self = &p;
    obj.AddComponent<UIStopPlayer>().close = [self] { self->CloseLiving(); };

    auto& top = ui::AddPanel(obj, "Top", "row", "live-top");
    p.timeT = &ui::AddText(top, "Time", "0分", "live-stat");
    p.moneyT = &ui::AddText(top, "Money", "0元", "live-stat");
    auto& viewers = ui::AddPanel(top, "Viewers", "row", "live-viewers");
    ui::AddText(viewers, "Label", "观看", "small");
    p.visitorT = &ui::AddText(viewers, "Count", "0", "live-stat live-count");
    p.trendIcon = &viewers.CreateChild("Trend").AddComponent<engine::Image>();
    p.trendIcon->SetStyleClass("live-trend");
    p.trendIcon->gameObject().SetActive(false);
    p.floatT = &ui::AddText(viewers, "Float", "", "small live-float");
    p.floatT->gameObject().SetActive(false);
    p.popRateT = &ui::AddText(top, "PopRate", "", "small live-rate");
    p.faceRateT = &ui::AddText(top, "FaceRate", "", "small live-rate");
    auto& face = top.CreateChild("Face");
    p.faceToggle = &face.AddComponent<engine::Toggle>();
    p.faceToggle->SetText("露脸");
    p.faceToggle->SetStyleClass("small");
    p.faceToggle->onValueChanged.AddForever([self](bool on) { self->ToggleIfFace(on); });

    auto& list = obj.CreateChild("Comments");
    list.AddComponent<engine::ScrollList>().SetLayout("column");
    list.GetComponent<engine::ScrollList>()->SetStyleClass("live-comments");
    p.commentList = &list;

    auto& btns = ui::AddPanel(obj, "Buttons", "row", "live-buttons");
    p.talkBtn = &ui::AddButton(btns, "Talk", "聊天", "primary small");
    p.lowBtn = &ui::AddButton(btns, "Low", "低俗表演", "small");
    p.gameBtn = &ui::AddButton(btns, "Game", "玩游戏", "small");
    p.singBtn = &ui::AddButton(btns, "Sing", "唱歌", "small");
    p.singBtn->onClick.AddForever([self] { self->OpenSing(); });
    // The sing action may have been set before this page existed, so its presence is checked here
    // as well as in SetSingAction.
    p.singBtn->gameObject().SetActive(HasSingAction());
    p.closeBtn = &ui::AddButton(btns, "Close", "下播", "small");
    p.talkBtn->onClick.AddForever([self] { self->OpenTalk(); });
    p.lowBtn->onClick.AddForever([self] { self->OpenLow(); });
    p.closeBtn->onClick.AddForever([self] { self->CloseLiving(); });
    p.gameBtn->onClick.AddForever([self] { self->OpenGameListPanel(); });
    obj.SetActive(false);
    ins = &p;
    return p;
}

// Does nothing while a stream is running. The record pointer is kept for the length of the stream
// and written to directly, so its owner must outlive the stream.
void LivingPage::StartLive(Guild* joined, Live* record, float rate) {
    if (living_) return;
    guild = joined;
    const bool needFace = joined && joined->NeedFace();
    live = record;
    popRate = rate;
    // A guild that needs the face shown forces the toggle on and disables it. The ifFace flag has
    // to be set before the face bonus is written below, because FaceRate reads it.
    faceLocked = needFace;
    faceToggle->SetIsOn(needFace, false);
    faceToggle->SetInteractable(!needFace);
    ifFace = needFace;
    // The container holds plain pointers, so the comment objects are destroyed before it is
    // cleared. Numbering restarts at 0 with it.
    for (LivingComment* c : comments) c->gameObject().Destroy();
    comments.clear();
    recent_.clear();
    commentCount = 0;
    popRateT->SetText("人气转化率：" + PlainNumber(popRate));
    faceRateT->SetText("颜值加成：" + PlainNumber(FaceRate()));
    trend_ = 0;
    trendDelay_ = -1;
    trendIcon->gameObject().SetActive(false);
    floatT->gameObject().SetActive(false);
    gameObject().SetActive(true);
    living_ = true;
    // The counters reset on the next frame, as the opening sequence waits one.
    opening_ = true;
}

void LivingPage::Talk(int step) {
    HandleFinalScore(
        static_cast<int>(Nearest(TalkRate(step) * Final(Props() ? Props()->Talk : nullptr))));
}

// The step has no influence here. One random count changes viewers and popularity alike, and a
// signed streamer's guild is told of the performance. No score is made, so no tip follows.
void LivingPage::LowPerformance(int /*step*/) {
    if (!LiveSo::ins) return;
    const int n =
        Rng().Range(LiveSo::ins->lowPerformanceFanCount.x, LiveSo::ins->lowPerformanceFanCount.y);
    finalVisitorChange(n);
    AddComment(LiveSo::ins->LowPerformanceText(n), true);
    if (guild) guild->AddLowPerformance();
}

void LivingPage::CalulateLiveAfterGame(BuildInGame& game, int step) {
    const int talk = Final(Props() ? Props()->Talk : nullptr);
    // Scores once more than the step number: step 0 gives one round, step 2 gives three. The hot
    // rate and proficiency are read again in each round, while Talk is read once. Proficiency
    // weighs 0.4 and Talk 0.6.
    for (int i = 0; i <= step; ++i) {
        const double hotRate = game.GetHotRate();
        const int weight = BuildInGame::ScoreWeight(static_cast<float>(game.proficiency), 0.4f,
                                                    static_cast<float>(talk), 0.6f);
        HandleFinalScore(static_cast<int>(Nearest(hotRate * weight)));
    }
}

void LivingPage::OpenGameListPanel() {
    const LiveSo* so = LiveSo::ins;
    if (!living_ || !so || !so->playBehaviour) return;
    // The game list lives on the computer's screen: it comes back over the stream while a game
    // is chosen, and steps aside again once the list is gone.
    if (hiddenScreen) {
        hiddenScreen->SetActive(true);
        if (Computer::ins && Computer::ins->desktop) Computer::ins->desktop->SetActive(false);
    }
    // Tells Tick to watch for the end of the list and hide the computer's screen again.
    listShown_ = true;
    LivingPage* self = this;
    GameListPanel::Open(
        [self](BuildInGame& g, int step) {
            // A game may finish after the stream was closed; its result is then dropped.
            if (self->living_) self->CalulateLiveAfterGame(g, step);
        },
        so->playBehaviour, true);
}

std::function<void()> LivingPage::singAction_;

// The action is static and outlasts any single page. Setting an empty function hides the button
// again.
void LivingPage::SetSingAction(std::function<void()> action) {
    singAction_ = std::move(action);
    if (ins && ins->singBtn) ins->singBtn->gameObject().SetActive(HasSingAction());
}

void LivingPage::OpenSing() {
    if (living_ && singAction_) singAction_();
}

float LivingPage::TimeEffect() const {
    return GlobalData::EffectByTime();
}

// Rounded to two decimals before it is used, so the bonus shown on the page is the one the tips
// are reckoned with: 1.347 counts as 1.35.
float LivingPage::FaceRate() const {
    const double f = GlobalData::GetGlobalCharmRate(ifFace);
    return static_cast<float>(std::nearbyint(f * 100.0) / 100.0);
}

// Turns one score into viewers and a tip. Popularity and the viewer count are read at the start,
// so both draws rest on the state before this round changes anything.
void LivingPage::HandleFinalScore(int score) {
    const LiveSo* so = LiveSo::ins;
    if (!so) return;
    const long long P = Final(Props() ? Props()->Popularity : nullptr);
    const long long V = livingVisitorsCount;
    const double T = TimeEffect();
    const double R = popRate;
    const double F = FaceRate();
    const long long target =
        Nearest(so->scoreToPopularityCurve.Evaluate(static_cast<float>(score)));
    // The average gain is a share of the distance between the popularity the score is worth and
    // the present one. With a factor of 0.1, a target of 300 and popularity 100 it is 20, drawn
    // with a spread of 10 between 0 and 40.
    const long long mean = Nearest(static_cast<double>(so->maxExtraPopularityFactor) *
                                   static_cast<double>(target - P));
    const auto fm = static_cast<float>(mean);
    const long long gain = Nearest(MyMath::NextGaussian(fm, 0.5f * fm, 0.0f, 2.0f * fm));
    // Satisfaction compares the target with present popularity; below 1 the target itself is used,
    // which avoids dividing by zero. 300 against 100 gives 3, while 300 against 40 gives 7.5 and
    // is held at 5.
    double satisfaction =
        P >= 1 ? static_cast<double>(target) / static_cast<double>(P) : static_cast<double>(target);
    satisfaction = std::clamp(satisfaction, 0.0, 5.0);
    // The expected tip: satisfaction 3, a price of 20 from the viewer curve and a face bonus of
    // 1.35 make 81. The draw around it then has a spread of 40, and a negative result becomes 0.
    const long long base =
        Nearest(satisfaction * so->popularityToPriceCurve.Evaluate(static_cast<float>(V)) * F);
    const auto fb = static_cast<float>(base);
    const long long tip = std::max<long long>(
        0, Nearest(MyMath::NextGaussian(fb, std::trunc(fb / 2.0f), so->priceFloatArea.x * fb,
                                        so->priceFloatArea.y * fb)));
    // The time of day and the popularity rate scale the drawn gain only; the small random extra is
    // added afterwards and is not scaled.
    long long added = Nearest(static_cast<double>(gain) * T * R) + Rng().Range(0, 3);
    // A loss is cut to the viewers present: with 10 watching, -25 becomes -10. Popularity and the
    // notice below get the same cut figure.
    if (added + V <= 0) added = -V;
    finalVisitorChange(ClampToInt(added));
    CreditTip(tip);
    AddComment("系统提示：\n直播效果：" + std::to_string(EffectShown(F, score)) +
                   "\n观看人数增加：" + std::to_string(added) + "\n" + "获得打赏：" +
                   std::to_string(tip),
               true);
}

// The tip counts towards this stream and the lifetime total in either case, but is paid out only
// once: to the guild when signed, otherwise straight to the player's money. The lifetime total
// stops at the int limits.
void LivingPage::CreditTip(long long tip) {
    livingMoney += tip;
    if (live) live->AllMoney = ClampToInt(static_cast<long long>(live->AllMoney) + tip);
    // A signed streamer's tips wait in the guild's balance.
    if (guild)
        guild->AddIncome(tip);
    else if (Props() && Props()->Money)
        Props()->Money->SetBasicValue(ClampToInt(tip));
}

void LivingPage::finalVisitorChange(int delta) {
    // The count never goes below 0, so the powers of the tip and comment draws stay real.
    livingVisitorsCount =
        ClampToInt(std::max<long long>(0, static_cast<long long>(livingVisitorsCount) + delta));
    // The change is shown a second later by Tick. Another change within that second overwrites
    // this one and restarts the wait, so only the latest figure appears.
    trendDelta_ = delta;
    trendDelay_ = 1.0f;
    // Popularity is handed the whole change even where the viewer count stopped at 0: a lost reply
    // with nobody watching still passes on -1.
    if (Props() && Props()->Popularity) Props()->Popularity->SetBasicValue(delta);
}

// With the face locked on, switching it off is undone and the bonus stays as it was. Otherwise the
// new choice counts from the next score.
void LivingPage::ToggleIfFace(bool on) {
    if (faceLocked && !on) {
        faceToggle->SetIsOn(true, false);
        return;
    }
    ifFace = on;
    faceRateT->SetText("颜值加成：" + PlainNumber(FaceRate()));
}

// Closing twice is harmless to the record, as the second call returns at once. The best result is
// updated while the record and this stream's money are still at hand.
void LivingPage::CloseLiving() {
    if (!living_) return;
    if (live)
        live->MaxInComeInOneLive = std::max(live->MaxInComeInOneLive, ClampToInt(livingMoney));
    // Ends the per-minute callback, so no more streaming time is counted for the record or the
    // guild.
    minute_.Reset();
    living_ = false;
    opening_ = false;
    guild = nullptr;
    listShown_ = false;
    ramping_ = false;
    rampPending_ = 0;
    gameObject().SetActive(false);
    // Must come last: the start page's Open returns without doing anything while living_ is still
    // set.
    if (onClosed) onClosed();
}

// Adds the same minutes to this stream, the lifetime record and, when signed, the guild.
void LivingPage::RunLiveTime(int minutes) {
    livingTime = ClampToInt(static_cast<long long>(livingTime) + minutes);
    if (live) live->AllTime = ClampToInt(static_cast<long long>(live->AllTime) + minutes);
    if (guild) guild->AddLiveMinutes(minutes);
}

// More viewers mean shorter waits between comments. With 0 viewers a is 1000 / 50 + 3 = 23, so the
// wait is drawn between 11.5 and 24 seconds; with 1000 viewers a is about 8.7 and the wait lies
// between about 4.3 and 9.7.
void LivingPage::RecomputeInterval() {
    const double a =
        1000.0 / (std::pow(static_cast<double>(livingVisitorsCount), 0.7) + 50.0) + 3.0;
    insNormalCommentInterval =
        Rng().Range(static_cast<float>(0.5 * a), static_cast<float>(a + 1.0));
}

// With no game clock at all the time counts as stopped.
bool LivingPage::ClockRunning() const {
    return GameTime::TimeForTheGame && GameTime::TimeForTheGame->ifRunTime;
}

LivingComment& LivingPage::AddComment(const std::string& content, bool ifSystem) {
    const LiveSo* so = LiveSo::ins;
    // The running number gives each row of a stream its own name, even after older rows were
    // removed.
    LivingComment& c = LivingComment::Create(*commentList, "C" + std::to_string(commentCount++));
    c.Init(content, so ? (ifSystem ? so->systemCommentColor : so->normalCommentColor) : "#ffffff",
           ifSystem);
    comments.push_back(&c);
    recent_.push_back(content);
    if (recent_.size() > kShownComments) recent_.erase(recent_.begin());
    // Drops the oldest rows from the front. The object is destroyed through the pointer before the
    // pointer is removed.
    while (comments.size() > kShownComments) {
        comments.front()->gameObject().Destroy();
        comments.pop_front();
    }
    return c;
}

// Called from Update with the frame's seconds. The order matters: the list check comes first, the
// opening frame sets up and returns, and only later frames run the ramp, the trend display,
// comments and tips.
void LivingPage::Tick(float dt) {
    if (!living_) return;
    // Choosing a game leads from the list to other panels, so the list counts as gone only when
    // none of the three is open. The desktop is then switched back on before the screen is hidden,
    // ready for its next showing.
    if (listShown_ && !(GameListPanel::ins && GameListPanel::ins->IsOpen()) &&
        !(GameInfoPanel::ins && GameInfoPanel::ins->IsOpen()) &&
        !(Behavior::ins && Behavior::ins->IsOpen())) {
        listShown_ = false;
        if (hiddenScreen) {
            if (Computer::ins && Computer::ins->desktop) Computer::ins->desktop->SetActive(true);
            hiddenScreen->SetActive(false);
        }
    }
    if (opening_) {
        opening_ = false;
        livingTime = 0;
        livingMoney = 0;
        livingVisitorsCount = 0;
        insNormalCommentTimer = 0;
        normalRewardTimer = 0;
        RecomputeInterval();
        const long long P = Final(Props() ? Props()->Popularity : nullptr);
        // Existing popularity brings a first audience. With popularity 100 the draw lies between
        // 80 and 101 and is scaled by the time of day. These viewers wait in rampPending_ and
        // arrive in steps; with no popularity the stream starts empty.
        if (P > 0) {
            const float lo = static_cast<float>(Nearest(0.8 * static_cast<double>(P)));
            rampPending_ = Nearest(Rng().Range(lo, static_cast<float>(P + 1)) * TimeEffect());
            rampRate_ = 0.01f;
            rampTimer_ = 0;
            ramping_ = rampPending_ != 0;
        }
        // Subscribed only now, after the counters were reset, and ended in CloseLiving or
        // OnDestroy.
        minute_ = TickOrder::Minute(MinuteWork::streaming).Add([this](int m) { RunLiveTime(m); });
        Show();
        return;
    }
    if (ramping_) {
        rampTimer_ += dt;
        // A long frame can cover several half-second steps. Steps that fall while the clock stands
        // still are used up without bringing anyone in.
        while (ramping_ && rampTimer_ >= 0.5f) {
            rampTimer_ -= 0.5f;
            if (!ClockRunning()) continue;
            // The share grows from 0.015 by half each step and reaches 1 at the twelfth, after
            // about six seconds of running clock. A share of 1 takes all who are left, so the ramp
            // is sure to end even when earlier steps rounded to 0.
            rampRate_ = std::min(1.5f * rampRate_, 1.0f);
            const long long a =
                Nearest(static_cast<double>(rampRate_) * static_cast<double>(rampPending_));
            rampPending_ -= a;
            // These arrivals bypass finalVisitorChange: they come from popularity already earned,
            // so they neither raise it nor show a trend.
            livingVisitorsCount = ClampToInt(std::max<long long>(0, livingVisitorsCount + a));
            RecomputeInterval();
            ramping_ = rampPending_ != 0;
        }
    }
    // A negative delay means nothing is waiting. The display fires once, in the frame where the
    // delay drops below 0.
    if (trendDelay_ >= 0) {
        trendDelay_ -= dt;
        if (trendDelay_ < 0) {
            trend_ = trendDelta_ > 0 ? 1 : trendDelta_ < 0 ? -1 : 0;
            floatT->SetText(MyMath::SymbolNumber(trendDelta_));
            floatT->SetColor(trend_ > 0   ? GlobalData::GetUpColor()
                             : trend_ < 0 ? GlobalData::GetDownColor()
                                          : GlobalData::GetEqualColor());
            floatT->gameObject().SetActive(true);
            floatT->SetMotion("fadeUp", 1.0f);
            // A change of 0 shows its number in the neutral colour but no arrow.
            trendIcon->gameObject().SetActive(trend_ != 0);
            trendIcon->SetIcon(trend_ > 0 ? "rise" : "fall");
            trendIcon->SetColor(trend_ > 0 ? GlobalData::GetUpColor() : GlobalData::GetDownColor());
        }
    }
    Show();
    const LiveSo* so = LiveSo::ins;
    // Viewer comments need a running clock, at least one viewer and a text to choose from;
    // otherwise the timer keeps its value and goes on later.
    if (ClockRunning() && livingVisitorsCount != 0 && so && !so->LivingNormalCommet.empty()) {
        insNormalCommentTimer += dt;
        if (insNormalCommentTimer >= insNormalCommentInterval) {
            insNormalCommentTimer = 0;
            const int i = Rng().Range(0, static_cast<int>(so->LivingNormalCommet.size()));
            AddComment(so->LivingNormalCommet[static_cast<std::size_t>(i)], false);
            // A fresh wait is drawn after each comment, as the audience may have changed since the
            // last one.
            RecomputeInterval();
        }
    }
    normalRewardTimer += dt;
    if (normalRewardTimer >= 3.0f) {
        const double V = livingVisitorsCount;
        // Tried every three seconds. With 1000 viewers the chance is 0.006 to the power 0.4, about
        // 13 percent, and K is 10 to the power 0.3 plus 1, rounded to 3. K never falls below 1, so
        // the bounds of the draw stay in order.
        const double p = std::pow(V * 6e-6, 0.4);
        if (Rng().Value() <= p) {
            const int K = static_cast<int>(Nearest(std::pow(V * 0.01, 0.3) + 1.0));
            const int tip = Rng().Range(1, K);
            CreditTip(tip);
            AddComment("系统提示：获得打赏：" + std::to_string(tip), true);
        }
        normalRewardTimer = 0;
    }
    // Tips and minutes have gone straight into the record, so the start page's figures are
    // rewritten along with them.
    if (LiveStartPage::ins) LiveStartPage::ins->ShowTotalData();
}

void LivingPage::Show() {
    timeT->SetText(std::to_string(livingTime) + "分");
    moneyT->SetText(std::to_string(livingMoney) + "元");
    visitorT->SetText(std::to_string(livingVisitorsCount));
}

// The behaviour panel is created on demand, and the talk gives up quietly if there is still none.
void LivingPage::OpenTalk() {
    const LiveSo* so = LiveSo::ins;
    if (!so || !so->talkBehaviour) return;
    if (!Behavior::ins) CreateBehaviourUi(engine());
    if (!Behavior::ins) return;
    // The step is reported later, so the callback looks the page up again instead of keeping a
    // pointer to this one, and ignores the result when no stream is running.
    Behavior::OtherBehavior.AddForever([](int step) {
        if (LivingPage::ins && LivingPage::ins->Living()) LivingPage::ins->Talk(step);
    });
    Behavior::ins->RenewBehaviorDataAndUI(so->talkBehaviour, true);
}

void LivingPage::OpenLow() {
    const LiveSo* so = LiveSo::ins;
    if (!so || !so->lowBehaviour) return;
    if (!Behavior::ins) CreateBehaviourUi(engine());
    if (!Behavior::ins) return;
    // Hooked up before the panel is given its behaviour, in the same way as for talking; the
    // result goes to LowPerformance instead.
    Behavior::OtherBehavior.AddForever([](int step) {
        if (LivingPage::ins && LivingPage::ins->Living()) LivingPage::ins->LowPerformance(step);
    });
    Behavior::ins->RenewBehaviorDataAndUI(so->lowBehaviour, true);
}

void LivingPage::Update(float dt) {
    Tick(dt);
}

void LivingPage::OnDestroy() {
    // The minute callback holds a pointer to this page and must end before the page does.
    minute_.Reset();
    if (ins == this) ins = nullptr;
}

// ---- LiveStartPage ----

LiveStartPage* LiveStartPage::ins = nullptr;

// Returns the existing page when there is one. The stream page is made on the same canvas beside
// this one, not inside it, so hiding the start page leaves the stream visible.
LiveStartPage& LiveStartPage::Create(engine::Engine& engine) {
    if (ins) return *ins;
    auto& canvasObj = engine::CreateKeptObject(engine, std::string(LiveIds::Canvas));
    canvasObj.AddComponent<engine::Canvas>();
    auto& panelObj = canvasObj.CreateChild("LiveStart");
    panelObj.AddComponent<engine::Panel>();
    const SheetLayout sheet = SheetLayout::Build(panelObj, "live-start");
    auto& s = panelObj.AddComponent<LiveStartPage>();
    LiveStartPage* self = &s;
    panelObj.AddComponent<UIStopPlayer>().close = [self] { self->Close(); };
    ui::AddText(*sheet.header, "Title", "灯笼直播", "title");
    auto& close = ui::AddButton(*sheet.header, "Close", "关闭");
    close.SetIcon("close");
    close.onClick.AddForever([self] { self->Close(); });
    s.closeBtn = &close;
    auto& totals = SheetLayout::AddRowGroup(*sheet.rows, "Totals", "直播数据", 3);
    // Builds one labelled cell and returns its value text, which ShowTotalData fills in.
    auto stat = [&](const char* name, const char* label) {
        auto& cell = ui::AddPanel(totals, name, "column", "live-total");
        ui::AddText(cell, "Label", label, "small");
        return &ui::AddText(cell, "Val", "0", "live-total-val");
    };
    s.allMoneyT = stat("AllMoney", "累计打赏");
    s.allTimeT = stat("AllTime", "累计时长");
    s.maxT = stat("Max", "单场最高");
    auto& guild = SheetLayout::AddRowGroup(*sheet.rows, "Guild", "公会", 1);
    s.noGuildPanel = &ui::AddPanel(guild, "NoGuild", "row", "live-guild");
    ui::AddText(*s.noGuildPanel, "Tip", "暂未加入公会", "small");
    s.joinBtn = &ui::AddButton(*s.noGuildPanel, "Join", "加入公会", "small");
    s.joinBtn->onClick.AddForever([] { GuildCanvas::Open(); });
    s.guildPanel = &ui::AddPanel(guild, "Joined", "row", "live-guild");
    s.gname = &ui::AddText(*s.guildPanel, "Name", "", "");
    s.guildBtn = &ui::AddButton(*s.guildPanel, "Detail", "公会详情", "small");
    s.guildBtn->onClick.AddForever([] { GuildDetailPanelInLive::Open(); });
    s.popRateT = &ui::AddText(guild, "PopRate", "", "small");
    s.startBtn = &ui::AddButton(*sheet.buttons, "Start", "开始直播", "primary");
    s.startBtn->onClick.AddForever([self] { self->StartLive(); });
    s.living = &LivingPage::Create(canvasObj);
    // Brings the player back here when a stream closes.
    s.living->onClosed = [self] { self->Open(); };
    panelObj.SetActive(false);
    ins = &s;
    return s;
}

float LiveStartPage::PopRate() {
    return GuildController::GetPopRate();
}

void LiveStartPage::Open() {
    if (living && living->Living()) return;
    // After a stream, the computer's screen that StartLive put aside is shown again and forgotten,
    // so a later Open does not bring it back a second time.
    if (living && living->hiddenScreen) {
        living->hiddenScreen->SetActive(true);
        living->hiddenScreen = nullptr;
    }
    gameObject().SetActive(true);
    LiveStartPage* self = this;
    // Joining, a change of bond and leaving show here at once.
    if (GuildController::ins)
        joined_ = GuildController::ins->GuildJoined.Add([self](Guild*) { self->UI(); });
    UI();
    ShowTotalData();
}

void LiveStartPage::Close() {
    gameObject().SetActive(false);
}

bool LiveStartPage::IsOpen() const {
    return gameObject().ActiveInHierarchy();
}

// Drops the subscriptions to the previous guild before following the current one, so a guild the
// player has left no longer refreshes this page.
void LiveStartPage::UI() {
    Guild* g = GuildController::CurrentGuild();
    noGuildPanel->SetActive(!g);
    guildPanel->SetActive(g != nullptr);
    feeling_.Reset();
    left_.Reset();
    if (g) {
        gname->SetText(g->data ? g->data->gname : "");
        LiveStartPage* self = this;
        feeling_ = g->ChangeFeelingAction.Add([self] { self->UI(); });
        left_ = g->OutJoinLiveEvent.Add([self] { self->UI(); });
    }
    popRateT->SetText("人气转化率：" + PlainNumber(PopRate()));
}

// Without a controller the totals read as 0.
void LiveStartPage::ShowTotalData() {
    const Live* l = LiveController::ins ? &LiveController::ins->live : nullptr;
    allMoneyT->SetText(std::to_string(l ? l->AllMoney : 0));
    allTimeT->SetText(std::to_string(l ? l->AllTime : 0) + "分");
    maxT->SetText(std::to_string(l ? l->MaxInComeInOneLive : 0));
}

void LiveStartPage::StartLive() {
    if (!LiveController::ins) return;
    // Closing comes before the stream starts, so OnDisable still finds no stream running and
    // writes the totals.
    Close();
    // The computer's screen stops the clock; it steps aside while the stream runs, without
    // closing (an internet-café visit goes on and keeps charging).
    if (Computer::ins && Computer::ins->IsOpen()) {
        living->hiddenScreen = &Computer::ins->gameObject();
        living->hiddenScreen->SetActive(false);
    }
    // The popularity rate is taken once, here; a change of bond during the stream does not alter
    // it.
    living->StartLive(GuildController::CurrentGuild(), &LiveController::ins->live, PopRate());
}

// Also runs when the page is hidden by Close. The totals are not written while a stream runs; they
// follow at the next disabling after it has ended.
void LiveStartPage::OnDisable() {
    joined_.Reset();
    feeling_.Reset();
    left_.Reset();
    if (LiveController::ins && !(living && living->Living()))
        if (!LiveController::ins->Save())
            engine::Log::Error("Live.kvs: Live: the stream totals were not written");
}

void LiveStartPage::OnDestroy() {
    if (ins == this) ins = nullptr;
}

}  // namespace lifesim
