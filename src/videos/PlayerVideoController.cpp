// The own videos and their fragments, kept per slot, and the steps of making and publishing one.
#include "videos/PlayerVideoController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "apps/SensitiveCheck.h"
#include "core/GameTime.h"
#include "core/GlobalData.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "games/BuildInGameController.h"
#include "save/KvsOperation.h"
#include "ui/WarningController.h"

namespace lifesim {

// Keeps the player's videos in memory in insertion order and carries each from creation to payout.
// Load fills the list from the slot's two files, and Save writes the video records back, while
// fragment records go to their own file as soon as they change. An unpublished video gathers
// fragments that add to its score, passes through post-production until the edited minutes cover
// its length, and is then published. From then on the daily tick turns score, popularity and
// freshness into views, income and popularity. ChangedEvent tells shown lists to redraw after such
// changes.
PlayerVideoController* PlayerVideoController::ins = nullptr;

namespace {

constexpr const char* kTmpKey = "tmp";
// The video keys in make order: the file itself keeps its keys sorted.
constexpr const char* kOrderKey = "order";

// Takes a pointer to member so that one null check on the property store serves every property.
// Callers must still test the result, which is null while no store exists.
Property* Prop(Property* PropertyController::*field) {
    auto* pc = PropertyController::Property;
    return pc ? pc->*field : nullptr;
}

// Adds in long long, because two ints near the limit would overflow before they could be clamped.
int AddClamped(int a, long long b) {
    return ClampToInt(static_cast<long long>(a) + b);
}

}  // namespace

// ---- records ----

engine::Json VideoFragmentKvs::ToJson() const {
    return {{"fragmentName", fragmentName},
            {"Quality", static_cast<int>(Quality)},
            {"score", score},
            {"length", length},
            {"whichVideoKey", whichVideoKey}};
}

// Everything is read into a local record and assigned only at the end, so a bad field leaves this
// object as it was. One missing, mistyped or out-of-range field rejects the whole fragment.
bool VideoFragmentKvs::FromJson(const engine::Json& j) {
    if (!j.is_object()) return false;
    auto str = [&](const char* k, std::string& out) {
        auto it = j.find(k);
        if (it == j.end() || !it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    // Compares as long long before narrowing, so a number too big for int is refused instead of
    // wrapping into the range.
    auto whole = [&](const char* k, int& out, long long lo, long long hi) {
        auto it = j.find(k);
        if (it == j.end() || !it->is_number_integer()) return false;
        const long long v = it->get<long long>();
        if (v < lo || v > hi) return false;
        out = static_cast<int>(v);
        return true;
    };
    VideoFragmentKvs f;
    int q = 0;
    if (!str("fragmentName", f.fragmentName) || !str("whichVideoKey", f.whichVideoKey) ||
        !whole("Quality", q, 0, 3) || !whole("score", f.score, -1'000'000'000, 1'000'000'000) ||
        !whole("length", f.length, 0, 100'000))
        return false;
    // The 0 to 3 check above is what makes this cast land on a real quality.
    f.Quality = static_cast<VideoFragmentQuality>(q);
    *this = std::move(f);
    return true;
}

// ppReached is left out, so a loaded video does not count as finished until ApplyProgress has
// measured it again.
engine::Json PlayerVideoKvs::ToJson() const {
    return {{"name", name},
            {"whichGameKey", whichGameKey},
            {"score", score},
            {"playAmount", playAmount},
            {"playAmountBeforeIncome", playAmountBeforeIncome},
            {"totalReward", totalReward},
            {"notCashOutReward", notCashOutReward},
            {"lastCheckTime", lastCheckTime},
            {"fresh", fresh},
            {"publishTime", publishTime},
            {"relateVideoFragmentKeys", relateVideoFragmentKeys},
            {"ifPubilshed", ifPubilshed},
            {"currentProgress", static_cast<int>(currentProgress)},
            {"ppProgress", ppProgress},
            {"ifInPostProduction", ifInPostProduction},
            {"ifFace", ifFace},
            {"PopularizeCount", PopularizeCount},
            {"popularityGained", popularityGained}};
}

// Resets the object first, so even a failed read leaves defaults rather than the old values. Only
// the name and the game are essential; any other damaged field costs just itself.
bool PlayerVideoKvs::FromJson(const engine::Json& j, std::vector<std::string>& defaulted) {
    *this = PlayerVideoKvs{};
    if (!j.is_object()) return false;
    // An empty string counts as missing here, so a record with a blank name is refused as well.
    auto text = [&](const char* k, std::string& out) {
        auto it = j.find(k);
        if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) return false;
        out = it->get<std::string>();
        return true;
    };
    if (!text("name", name) || !text("whichGameKey", whichGameKey)) return false;
    // A missing, mistyped or out-of-range number becomes 0 and its key is noted for the log in
    // Load.
    auto whole = [&](const char* k, int& out, long long lo) {
        auto it = j.find(k);
        if (it != j.end() && it->is_number_integer()) {
            const long long v = it->get<long long>();
            if (v >= lo && v <= 2'147'483'647LL) {
                out = static_cast<int>(v);
                return;
            }
        }
        out = 0;
        defaulted.emplace_back(k);
    };
    auto flag = [&](const char* k, bool& out) {
        auto it = j.find(k);
        if (it != j.end() && it->is_boolean()) {
            out = it->get<bool>();
            return;
        }
        out = false;
        defaulted.emplace_back(k);
    };
    whole("score", score, -2'147'483'647LL);
    whole("playAmount", playAmount, 0);
    whole("playAmountBeforeIncome", playAmountBeforeIncome, 0);
    whole("totalReward", totalReward, 0);
    whole("notCashOutReward", notCashOutReward, 0);
    whole("lastCheckTime", lastCheckTime, 0);
    whole("publishTime", publishTime, 0);
    whole("ppProgress", ppProgress, 0);
    whole("PopularizeCount", PopularizeCount, 0);
    // Older records did not keep it.
    if (auto it = j.find("popularityGained"); it != j.end()) {
        // A missing key keeps the 0 from the reset and is not reported; only a present but
        // unusable value is.
        if (it->is_number_integer() && it->get<long long>() >= -2'147'483'647LL &&
            it->get<long long>() <= 2'147'483'647LL)
            popularityGained = static_cast<int>(it->get<long long>());
        else
            defaulted.emplace_back("popularityGained");
    }
    int progress = 0;
    whole("currentProgress", progress, 0);
    // Only 0 and 1 exist in the enum. A value already defaulted by the reader is 0 here, so the
    // key is not reported twice.
    if (progress > 1) {
        progress = 0;
        defaulted.emplace_back("currentProgress");
    }
    currentProgress = static_cast<PlayerVideoProgress>(progress);
    flag("ifPubilshed", ifPubilshed);
    flag("ifInPostProduction", ifInPostProduction);
    flag("ifFace", ifFace);
    auto fr = j.find("fresh");
    // The lower bound of 1 matches the floor the daily update keeps, and 100 is the value given on
    // publishing and promotion.
    if (fr != j.end() && fr->is_number() && fr->get<double>() >= 1 && fr->get<double>() <= 100) {
        fresh = fr->get<float>();
    } else {
        fresh = 100;
        defaulted.emplace_back("fresh");
    }
    auto keys = j.find("relateVideoFragmentKeys");
    // The list is taken whole or not at all: a single element that is not a string empties it.
    bool keysOk = keys != j.end() && keys->is_array();
    if (keysOk)
        for (const auto& k : *keys) keysOk = keysOk && k.is_string();
    if (keysOk)
        relateVideoFragmentKeys = keys->get<std::vector<std::string>>();
    else
        defaulted.emplace_back("relateVideoFragmentKeys");
    return true;
}

// ---- the store ----

PlayerVideoKvs* PlayerVideoController::Find(std::string_view key) const {
    for (const auto& [k, v] : videos)
        if (k == key) return v.get();
    return nullptr;
}

// Joins the game minute with the seconds since the first call, the point turned into a space.
// Minute 1440 and 12.345678 seconds give "144012 345678".
std::string PlayerVideoController::NewKey() const {
    static const auto start = std::chrono::steady_clock::now();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The seconds start near zero again in each run, so a loaded video may already hold the key.
    // Each retry adds a microsecond until the key is free and is neither of the two reserved ones.
    for (int bump = 0;; ++bump) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6f", seconds + bump * 1e-6);
        std::string s = buf;
        std::replace(s.begin(), s.end(), '.', ' ');
        std::string key = std::to_string(GameTime::AllMinute) + s;
        if (!Find(key) && key != kTmpKey && key != kOrderKey) return key;
    }
}

// notCashOutReward is not a parameter and starts at 0, whatever totalReward is. The returned
// pointer stays valid while the list grows, since the list owns records through unique_ptr, but
// ends with DeleteVideo, Load or OnDestroy.
std::pair<std::string, PlayerVideoKvs*> PlayerVideoController::NewVideo(
    const std::string& name, const std::string& whichGameKey, int score, int playAmount,
    int playAmountBeforeIncome, int totalReward, int lastCheckTime, float fresh, int publishTime,
    bool ifPubilshed) {
    auto v = std::make_unique<PlayerVideoKvs>();
    v->name = name;
    v->whichGameKey = whichGameKey;
    v->score = score;
    v->playAmount = playAmount;
    v->playAmountBeforeIncome = playAmountBeforeIncome;
    v->totalReward = totalReward;
    v->lastCheckTime = lastCheckTime;
    v->fresh = fresh;
    v->publishTime = publishTime;
    v->ifPubilshed = ifPubilshed;
    std::string key = NewKey();
    PlayerVideoKvs* p = v.get();
    videos.emplace_back(key, std::move(v));
    return {key, p};
}

// Removes the record from both the file and the list, so a later Load does not bring it back.
// Fragments are not touched; Delete removes those first.
void PlayerVideoController::DeleteVideo(const std::string& key) {
    if (file_) file_->DeleteKey(key);
    std::erase_if(videos, [&](const auto& e) { return e.first == key; });
}

// Both files must be open before the loop, because checking a video's fragment keys reads the
// fragment file.
void PlayerVideoController::Load() {
    videos.clear();
    const std::string path = KvsOperation::KvsVideoFile();
    KvsOperation::InitCacheFile(file_, path);
    KvsOperation::InitCacheFile(fragmentFile_, KvsOperation::KvsVideoFragmentFile());
    for (const std::string& key : KvsOperation::KeysInMakeOrder(*file_, kOrderKey, {kTmpKey})) {
        auto v = std::make_unique<PlayerVideoKvs>();
        std::vector<std::string> defaulted;
        if (!v->FromJson(*file_->Find(key), defaulted)) {
            engine::Log::Error(path + ": " + key + ": a damaged video record without its name " +
                               "or game; the video is dropped");
            file_->DeleteKey(key);
            continue;
        }
        for (const auto& f : defaulted)
            engine::Log::Error(path + ": " + key + "." + f + ": damaged; set to its default");
        // Fragments that cannot be read leave the video; one still in production then scores
        // what its remaining fragments do, not what the lost one added.
        const std::size_t had = v->relateVideoFragmentKeys.size();
        std::erase_if(v->relateVideoFragmentKeys, [&](const std::string& fk) {
            if (Fragment(fk)) return false;
            engine::Log::Error(KvsOperation::KvsVideoFragmentFile() + ": " + fk +
                               ": a missing or damaged fragment of video " + key + "; dropped");
            return true;
        });
        // A published score is final and its fragments are gone, so only an unpublished one is
        // summed again. If fragments of 30, 20 and 10 lose the last, the score becomes 50. The
        // lost score cannot simply be subtracted, as it can no longer be read.
        if (!v->ifPubilshed && v->relateVideoFragmentKeys.size() != had) {
            long long sum = 0;
            for (const auto& fk : v->relateVideoFragmentKeys) sum += Fragment(fk)->score;
            v->score = ClampToInt(sum);
        }
        videos.emplace_back(key, std::move(v));
    }
    file_->SaveJson(kTmpKey, 0);
    // The handler captures this, so the subscription is held in daily_ and dropped in OnDestroy.
    daily_ =
        TickOrder::Daily(DailyWork::videos).Add([this] { CalculateAllVideoDataForEveryDay(); });
}

// Writes the videos only; fragments reach their file at the time they change. The order array is
// rebuilt from the list each time, so deleted videos drop out of it.
bool PlayerVideoController::Save() {
    const std::string path = KvsOperation::KvsVideoFile();
    KvsOperation::InitCacheFile(file_, path);
    engine::Json order = engine::Json::array();
    for (const auto& [k, v] : videos) {
        file_->SaveJson(k, v->ToJson());
        order.push_back(k);
    }
    file_->SaveJson(kOrderKey, std::move(order));
    return KvsOperation::Save(file_, path);
}

// A failed write is only logged, so callers carry on with the state in memory.
void PlayerVideoController::SaveFragmentFile() {
    const std::string path = KvsOperation::KvsVideoFragmentFile();
    KvsOperation::InitCacheFile(fragmentFile_, path);
    if (!KvsOperation::Save(fragmentFile_, path))
        engine::Log::Error(path + ": the fragments could not be written");
}

// ---- daily growth ----

void PlayerVideoController::CalculateAllVideoDataForEveryDay() {
    // The videos run in insertion order, and each may move Popularity, so a later one can be
    // calculated from a value an earlier one changed.
    for (const auto& [k, v] : videos)
        if (v->ifPubilshed) CalculateVideoData(*v);
    ChangedEvent.Raise();
}

void PlayerVideoController::CalculateVideoData(PlayerVideoKvs& v) {
    engine::Random& rnd = engine::Random::Global();
    const long long now = GameTime::AllMinute;
    // Whole hours since the last update drive the growth, so a gap of several days is handled in
    // one call. D, the age in days, matters only for the popularity loss below.
    const int H = static_cast<int>(std::llabs(now - v.lastCheckTime) / 60);
    const int D = static_cast<int>(std::llabs(now - v.publishTime) / 60 / 24);
    const int P = PropertyController::FinalValue(&PropertyController::Popularity);

    // Base views from popularity alone: 400 popularity over 24 hours gives 400 / 40 * 24 = 240,
    // then varied by about a tenth to between 216 and 264.
    const int B = ClampToInt(static_cast<double>(static_cast<float>(P) / 40.0f * H));
    const int c = rnd.Range(static_cast<int>(0.9 * B), static_cast<int>(1.1 * B));

    // A tenth of the score is set against popularity. Score 5000 with popularity 400 gives d = 100
    // and e = 3 to the power 0.45, about 1.64 per hour.
    const long long d = static_cast<long long>(v.score / 10) - P;
    // A negative base with a fractional exponent yields NaN, so the sign is taken out before pow
    // and put back after it.
    float e = d >= 0 ? std::pow(0.03f * static_cast<float>(d), 0.45f)
                     : -std::pow(-0.03f * static_cast<float>(d), 0.45f);
    // From its 20th day a video weaker than the player's popularity no longer pulls that
    // popularity down.
    if (e < 0 && D >= 20) e = 0;
    const float lo = 0.8f * e * H, hi = 1.2f * e * H;
    // With a negative e the 0.8 bound is the larger one, so the two are sorted before the draw.
    const int g = ClampToInt(static_cast<double>(rnd.Range(std::min(lo, hi), std::max(lo, hi))));

    const long long g3 = 3LL * g;
    const int m = rnd.Range(ClampToInt(static_cast<double>(0.9 * g3)),
                            ClampToInt(static_cast<long long>(1.1 * g3) + 1));
    // The popularity change brings about three times its size in extra views. A negative one adds
    // none, so a poor video can cost popularity but not take views back.
    const long long V = static_cast<long long>(c) + std::max(m, 0);

    const BuildInGame* game =
        BuildInGameController::ins ? BuildInGameController::ins->Find(v.whichGameKey) : nullptr;
    // Without a known game the rate is 0, so the video gains neither views nor popularity, though
    // it still ages.
    const float h = game ? game->GetHotRate() : 0.0f;
    const float f = v.fresh;

    // With V = 360, a hot rate of 1.5 and freshness 80, this is 0.8 * 540 = 432 views. Freshness
    // is the value from before today's drop.
    const int t = ClampToInt(static_cast<double>(
        f / 100.0f * static_cast<float>(ClampToInt(static_cast<double>(h * V)))));
    const int pop = ClampToInt(static_cast<double>(
        f / 100.0f * static_cast<float>(ClampToInt(static_cast<double>(h * g)))));

    // Freshness falls by 6 to 14 points per 24 hours, in proportion to H, and stops at 1 so that
    // growth never dies out through it alone.
    const float drop = rnd.Range(6.0f * H / 24.0f, 14.0f * H / 24.0f);
    v.fresh = std::max(f - drop, 1.0f);
    if (pop != 0)
        if (Property* p = Prop(&PropertyController::Popularity)) p->SetBasicValue(pop);
    v.popularityGained = AddClamped(v.popularityGained, pop);

    AddViews(v, t, GetData() ? GetData()->viewToPayIncome : 50);
    // Moved only after H has been used; leaving it would count the same hours again on the next
    // day.
    v.lastCheckTime = static_cast<int>(now);
}

// With 50 views per yuan, 432 new views and 30 carried make 462: 9 yuan are earned and 12 views
// carried on. Income goes to both the lifetime total and the part still to withdraw, and
// withdrawals lower only the latter.
void PlayerVideoController::AddViews(PlayerVideoKvs& v, long long views, int perYuan) {
    // Guards the division and the remainder below against zero.
    perYuan = std::max(perYuan, 1);
    views = std::max(views, 0LL);
    const long long n = views + v.playAmountBeforeIncome;
    const long long income = n / perYuan;
    v.totalReward = AddClamped(v.totalReward, income);
    v.notCashOutReward = AddClamped(v.notCashOutReward, income);
    v.playAmount = AddClamped(v.playAmount, views);
    v.playAmountBeforeIncome = static_cast<int>(n % perYuan);
}

// Summed in long long, since many int rows together can exceed int.
long long PlayerVideoController::WithdrawableMoney() const {
    long long sum = 0;
    for (const auto& [k, v] : videos) sum += v->notCashOutReward;
    return sum;
}

long long PlayerVideoController::AllMoney() const {
    long long sum = 0;
    for (const auto& [k, v] : videos) sum += v->totalReward;
    return sum;
}

long long PlayerVideoController::WithDraw() {
    // Summed now, not when the list was drawn: income of a day that passed meanwhile is paid too.
    if (WithdrawableMoney() == 0) return 0;
    Property* money = Prop(&PropertyController::Money);
    if (!money) return 0;
    // Row by row while 金钱 has room; what does not fit stays on its row.
    const long long room = money->RoomForGain();
    long long paid = 0;
    for (const auto& [k, v] : videos) {
        // With room for 100 and rows of 70, 50 and 20, the rows pay 70, 30 and nothing; 20 stays
        // on the second and 20 on the third.
        const long long take = std::min<long long>(v->notCashOutReward, room - paid);
        if (take <= 0) continue;
        v->notCashOutReward -= static_cast<int>(take);
        paid += take;
    }
    if (paid > 0) money->SetBasicValue(static_cast<int>(paid));
    ChangedEvent.Raise();
    return paid;
}

// Nothing is deducted and no event raised when 金钱 is full; otherwise what does not fit stays on
// the row.
long long PlayerVideoController::WithDrawOne(const std::string& key) {
    PlayerVideoKvs* v = Find(key);
    Property* money = Prop(&PropertyController::Money);
    if (!v || !money || v->notCashOutReward <= 0) return 0;
    const int paid = std::min(v->notCashOutReward, money->RoomForGain());
    if (paid <= 0) return 0;
    money->SetBasicValue(paid);
    v->notCashOutReward -= paid;
    ChangedEvent.Raise();
    return paid;
}

// The price depends on how many promotions the video has already had. Without price data it is 0.
int PlayerVideoController::PopularizePrice(const PlayerVideoKvs& v) const {
    if (!GetData() || GetData()->PopularizeMoneyData.Empty()) return 0;
    return std::max(0, ClampToInt(static_cast<double>(GetData()->PopularizeMoneyData.Evaluate(
                           static_cast<float>(v.PopularizeCount)))));
}

// The price is fixed before the count goes up, so the increase affects the next promotion.
// Freshness returns to 100 at once, and the next daily update scales its views by that.
bool PlayerVideoController::Popularize(const std::string& key) {
    PlayerVideoKvs* v = Find(key);
    if (!v || !v->ifPubilshed) return false;
    const int price = PopularizePrice(*v);
    Property* money = Prop(&PropertyController::Money);
    if (!money || !PropertyController::JudgeIfHaveEnoughValue(money, price, true)) return false;
    PropertyController::SetMoney(-price);
    v->fresh = 100;
    v->PopularizeCount = AddClamped(v->PopularizeCount, 1);
    WarningController::Info(promotedInfo);
    ChangedEvent.Raise();
    return true;
}

void PlayerVideoController::Delete(const std::string& key) {
    PlayerVideoKvs* v = Find(key);
    if (!v) return;
    // Fragments go first: their keys are listed in the record that DeleteVideo destroys, and v
    // must not be used after that call.
    for (const auto& fk : v->relateVideoFragmentKeys) fragmentFile_->DeleteKey(fk);
    if (!v->relateVideoFragmentKeys.empty()) SaveFragmentFile();
    DeleteVideo(key);
    WarningController::Info(deletedInfo);
    ChangedEvent.Raise();
}

// ---- production ----

int PlayerVideoController::ReturnScoreByQuality(int score, VideoFragmentQuality quality) {
    switch (quality) {
        case VideoFragmentQuality::完美:
            return static_cast<int>(score * 1.5f);
        case VideoFragmentQuality::有趣:
            return score;
        case VideoFragmentQuality::无趣:
            return static_cast<int>(score * 0.5f);
        case VideoFragmentQuality::劣质:
            return static_cast<int>(score * 0.3f);
    }
    return score;
}

// With weights 10, 30 and 60, r = 9.5 picks index 0 and r = 10 picks index 1, because the sum must
// exceed r. An r equal to the total, or an empty list, gives -1. A kind of weight 0 is not picked
// for r of 0 or more.
int PlayerVideoController::PickFragmentKind(const std::vector<VideoFragmentData>& kinds, float r) {
    long long sum = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        sum += kinds[i].rate;
        if (static_cast<float>(sum) > r) return static_cast<int>(i);
    }
    return -1;
}

std::string PlayerVideoController::CreateNewVideo(const std::string& name,
                                                  const std::string& gameKey) {
    if (name.empty()) {
        WarningController::Warn(emptyNameWarn);
        return "";
    }
    if (SensitiveCheck::Check(name)) {
        WarningController::Warn(SensitiveCheck::waringStr);
        return "";
    }
    // Unlike a refused name, a missing game is turned down without a warning.
    if (gameKey.empty()) return "";
    auto [key, v] = NewVideo(name, gameKey, 0, 0, 0, 0, 0, 100, 0, false);
    ChangedEvent.Raise();
    return key;
}

// Parses the stored record anew on each call and returns a copy, so edits to it count only after
// SaveFragment. A closed file, an absent key and a damaged record all give nullopt.
std::optional<VideoFragmentKvs> PlayerVideoController::Fragment(const std::string& key) const {
    const engine::Json* j = fragmentFile_ ? fragmentFile_->Find(key) : nullptr;
    VideoFragmentKvs f;
    if (!j || !f.FromJson(*j)) return std::nullopt;
    return f;
}

void PlayerVideoController::SaveFragment(const std::string& key, const VideoFragmentKvs& f) {
    if (!fragmentFile_) return;
    fragmentFile_->SaveJson(key, f.ToJson());
    SaveFragmentFile();
}

// Unreadable fragments are skipped, so the result can be shorter than the video's key list.
std::vector<std::pair<std::string, VideoFragmentKvs>> PlayerVideoController::Fragments(
    const PlayerVideoKvs& v) const {
    std::vector<std::pair<std::string, VideoFragmentKvs>> out;
    for (const auto& k : v.relateVideoFragmentKeys)
        if (auto f = Fragment(k)) out.emplace_back(k, std::move(*f));
    return out;
}

int PlayerVideoController::VideoLength(const PlayerVideoKvs& v) const {
    long long sum = 0;
    for (const auto& [k, f] : Fragments(v)) sum += f.length;
    return ClampToInt(sum);
}

// Only an unpublished video can take a fragment. Its score grows by the fragment's score here, and
// DeleteFragment takes the same amount off again.
std::string PlayerVideoController::GetGameVideoFragment(const std::string& videoKey) {
    PlayerVideoKvs* v = Find(videoKey);
    const VideoGlobalData* data = GetData();
    if (!v || v->ifPubilshed || !data) return "";
    engine::Random& rnd = engine::Random::Global();
    const int kind = PickFragmentKind(data->allVideoFragmentData,
                                      rnd.Range(0.0f, static_cast<float>(data->totalRate)));
    // No kind was picked, so nothing is stored, but listeners are still told that the recording
    // ended.
    if (kind < 0) {
        ChangedEvent.Raise();
        return "";
    }
    const VideoFragmentData& k = data->allVideoFragmentData[kind];
    const BuildInGame* game =
        BuildInGameController::ins ? BuildInGameController::ins->Find(v->whichGameKey) : nullptr;
    const int p = game ? game->proficiency : 0;
    // The draw starts at the game's proficiency and reaches about twice that: 50 gives roughly 50
    // to 100. A draw of 80 with Talk 60 makes 0.4 * 80 + 0.6 * 60 = 68, which the best quality
    // raises to 102.
    int s = rnd.Range(p, ClampToInt(2LL * p + 1));
    s = static_cast<int>(0.4f * s +
                         0.6f * PropertyController::FinalValue(&PropertyController::Talk));
    s = ReturnScoreByQuality(s, k.quality);
    VideoFragmentKvs f{k.Vname, k.quality, s, rnd.Range(2, 15), videoKey};
    std::string key = std::to_string(GameTime::AllMinute);
    // The recording moves the clock, so keys differ; a second take in one minute keeps both.
    for (int n = 1; fragmentFile_->KeyExists(key); ++n)
        key = std::to_string(GameTime::AllMinute) + "_" + std::to_string(n);
    SaveFragment(key, f);
    v->relateVideoFragmentKeys.push_back(key);
    v->score = AddClamped(v->score, s);
    ChangedEvent.Raise();
    return key;
}

void PlayerVideoController::DeleteFragment(const std::string& videoKey,
                                           const std::string& fragmentKey) {
    PlayerVideoKvs* v = Find(videoKey);
    if (!v) return;
    auto it = std::find(v->relateVideoFragmentKeys.begin(), v->relateVideoFragmentKeys.end(),
                        fragmentKey);
    if (it == v->relateVideoFragmentKeys.end()) return;
    // Read before the record is deleted, because its score is needed below. If it cannot be read,
    // the key is still removed but the score stays.
    const auto f = Fragment(fragmentKey);
    fragmentFile_->DeleteKey(fragmentKey);
    SaveFragmentFile();
    v->relateVideoFragmentKeys.erase(it);
    if (f) v->score = AddClamped(v->score, -static_cast<long long>(f->score));
    // Nothing left to edit: post-production ends rather than measuring against no length.
    if (v->relateVideoFragmentKeys.empty() && v->ifInPostProduction) {
        v->ifInPostProduction = false;
        v->ppProgress = 0;
        v->ppReached = false;
    }
    ChangedEvent.Raise();
}

float PlayerVideoController::CharmFactor(const PlayerVideoKvs& v) {
    return GlobalData::GetGlobalCharmRate(v.ifFace);
}

// The charm factor is already part of a published score, so applying it again would count it
// twice. Before publishing, the shown value follows the current face choice.
int PlayerVideoController::ShownScore(const PlayerVideoKvs& v) {
    if (v.ifPubilshed) return v.score;
    return ClampToInt(static_cast<double>(CharmFactor(v) * static_cast<float>(v.score)));
}

int PlayerVideoController::Ability(ComputerType type) {
    float factor = 0;
    switch (type) {
        case ComputerType::初级电脑:
            factor = 0.5f;
            break;
        case ComputerType::中级电脑:
            factor = 1.0f;
            break;
        case ComputerType::高级电脑:
            factor = 1.5f;
            break;
        default:
            factor = 0;
            break;
    }
    // A negative skill would make pow return NaN, so it counts as 0. Skill 100 gives about 6.3,
    // hence abilities of 3, 6 and 9 on the three computers from lowest to highest.
    const int clip = std::max(PropertyController::FinalValue(&PropertyController::VideoClip), 0);
    return static_cast<int>(factor * std::pow(static_cast<float>(clip), 0.4f));
}

// Steps of a fifth each, cut to whole numbers: an ability of 9 gives 1, 3, 5, 7 and 9.
std::vector<int> PlayerVideoController::AbilityRow(int a) {
    return {static_cast<int>(0.2f * a), static_cast<int>(0.4f * a), static_cast<int>(0.6f * a),
            static_cast<int>(0.8f * a), a};
}

bool PlayerVideoController::EnterPostProduction(const std::string& videoKey) {
    PlayerVideoKvs* v = Find(videoKey);
    if (!v || v->ifPubilshed) return false;
    if (Fragments(*v).empty()) {
        WarningController::Warn(noFragmentWarn);
        return false;
    }
    v->ifInPostProduction = true;
    // The flag has to be set first, as ApplyProgress refuses without it. Zero minutes keeps
    // earlier progress and only measures it against the present length, which also restores
    // ppReached after a load.
    ApplyProgress(videoKey, 0);
    return true;
}

// Both tests are needed. After a deletion the old progress may exceed the new length while
// ppReached is still false; after a new recording ppReached may still be true while the progress
// falls short.
bool PlayerVideoController::Finished(const PlayerVideoKvs& v) const {
    const int length = VideoLength(v);
    return length > 0 && v.ifInPostProduction && v.ppReached && v.ppProgress >= length;
}

bool PlayerVideoController::ApplyProgress(const std::string& videoKey, int minutes) {
    PlayerVideoKvs* v = Find(videoKey);
    if (!v || !v->ifInPostProduction) return false;
    const int length = VideoLength(*v);
    // Negative minutes count as none. At 15 of 20 minutes, adding 8 gives 23, which is then cut
    // back to 20.
    v->ppProgress = AddClamped(v->ppProgress, std::max(minutes, 0));
    v->ppReached = length > 0 && v->ppProgress >= length;
    if (v->ppReached) v->ppProgress = length;
    ChangedEvent.Raise();
    return v->ppReached;
}

// Only the editing progress is lost; the fragments and the score stay, so post-production can
// start again from zero.
void PlayerVideoController::Abandonpostproduction(const std::string& videoKey) {
    PlayerVideoKvs* v = Find(videoKey);
    if (!v) return;
    v->ifInPostProduction = false;
    v->ppProgress = 0;
    v->ppReached = false;
    ChangedEvent.Raise();
}

bool PlayerVideoController::FinishVideo(const std::string& videoKey) {
    PlayerVideoKvs* v = Find(videoKey);
    if (!v || v->ifPubilshed) return false;
    if (Fragments(*v).empty()) {
        WarningController::Warn(noFragmentWarn);
        return false;
    }
    // Must come before the fragments are deleted, since the length it tests is summed from them.
    if (!Finished(*v)) return false;
    for (const auto& fk : v->relateVideoFragmentKeys) fragmentFile_->DeleteKey(fk);
    SaveFragmentFile();
    v->relateVideoFragmentKeys.clear();
    // Must run before ifPubilshed is set, because ShownScore then returns the bare score and the
    // charm factor would be left out for good.
    v->score = ShownScore(*v);  // the face choice in force now
    v->ifPubilshed = true;
    v->fresh = 100;
    // Both clocks start now, so the first daily update counts only the hours since publishing and
    // not those since minute 0.
    v->lastCheckTime = v->publishTime = GameTime::AllMinute;
    v->ifInPostProduction = false;
    WarningController::Warn(publishedWarn);
    ChangedEvent.Raise();
    return true;
}

void PlayerVideoController::OnDestroy() {
    // Ends the daily callback before the list it walks is cleared.
    daily_.Reset();
    videos.clear();
    // Cleared only if it still points here, so a newer controller that has taken its place stays
    // registered.
    if (ins == this) ins = nullptr;
}

}  // namespace lifesim
