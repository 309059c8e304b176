// The music library: fragments, songs, performances and the producer job's daily sales.
#include "music/PlayerMusicController.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RichText.h"
#include "music/MusicData.h"
#include "save/KvsOperation.h"
#include "ui/WarningController.h"

namespace lifesim {

// Keeps the player's songs, fragments and producer sales, and settles the sales day by day. Load
// copies songs, sale records and the balance into memory, while fragments stay in their cached
// file and are parsed on request, so Save writes back the former and just stores the latter. The
// song key ties allMusic to allMusicProducerMusic: Load and AddMusic give a song its sale record,
// and DeleteMusic removes both. The daily tick that Load registers runs CalculateData on songs on
// sale and adds the income to mpSave, which WithDraw pays out as money.
PlayerMusicController* PlayerMusicController::ins = nullptr;

namespace {

// These keys share the music file with the songs, so NewMusicKey refuses them and Load keeps them
// out of the song listing. A new reserved key must be added in both places.
constexpr const char* kTmp = "tmp";
constexpr const char* kSales = "mpMusic";
constexpr const char* kBalance = "mpCon";
// The song keys in make order: the file itself keeps its keys sorted.
constexpr const char* kOrder = "order";

// Reads a whole number within lo and hi, both included. A missing key, a fraction or text fails
// and leaves out untouched; the value is read as long long so the range is checked before it is
// narrowed to int.
bool WholeField(const engine::Json& j, const char* key, int& out, long long lo, long long hi) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    const long long v = it->get<long long>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

bool TextField(const engine::Json& j, const char* key, std::string& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Replaces the first {0} and then the first {1}; 3 is the length of such a mark. A text without a
// mark stays as it is.
std::string Fill(std::string text, const std::string& a, const std::string& b) {
    auto put = [&](const char* key, const std::string& v) {
        const auto at = text.find(key);
        if (at != std::string::npos) text.replace(at, 3, v);
    };
    put("{0}", a);
    put("{1}", b);
    return text;
}

int ClampInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

MusicProducerMusic NewSale(const std::string& key) {
    MusicProducerMusic r;
    r.musicID = key;
    return r;
}

int FinalOf(const Property* p) {
    return p ? p->finalValue : 0;
}

const PropertyController* Props() {
    return PropertyController::Property;
}

}  // namespace

// ---- records ----

engine::Json MusicFragment::ToJson() const {
    return {{"musicType", musicType}, {"Score", Score}, {"MusicFragmentType", MusicFragmentType}};
}

// Fills a local record and copies it to out once the three fields have passed, so a damaged record
// never leaves out half written. Mood and section are both 0 to 3.
bool MusicFragment::FromJson(const engine::Json& j, MusicFragment& out) {
    if (!j.is_object()) return false;
    MusicFragment f;
    if (!WholeField(j, "musicType", f.musicType, 0, 3) ||
        !WholeField(j, "Score", f.Score, 0, INT_MAX) ||
        !WholeField(j, "MusicFragmentType", f.MusicFragmentType, 0, 3))
        return false;
    out = f;
    return true;
}

// Builds rich text with the mood in its colour, then the section name. A mood out of range gives
// an empty text, because it indexes the tables directly, while the section is clamped instead.
std::string ChangeNameColor(const MusicFragment& f) {
    const MusicSo* so = MusicSo::ins;
    if (!so || f.musicType < 0 || f.musicType >= MusicSo::kMoods) return "";
    const int s = std::clamp(f.MusicFragmentType, 0, MusicSo::kMoods - 1);
    return "<color=" + so->moodColors[f.musicType] + ">" + so->moodNames[f.musicType] +
           "</color>  " + so->sectionNames[s];
}

engine::Json Music::ToJson() const {
    return {{"name", name},
            {"score", score},
            {"restaurantPlayTime", restaurantPlayTime},
            {"restaurantPlayCount", restaurantPlayCount},
            {"livePlayTime", livePlayTime},
            {"livePlayCount", livePlayCount}};
}

// An empty name counts as damage, but the two play dates may be empty: that is how ResetDailyCount
// recognises a song with no recorded performance there.
bool Music::FromJson(const engine::Json& j, Music& out) {
    if (!j.is_object()) return false;
    Music m;
    if (!TextField(j, "name", m.name) || m.name.empty() ||
        !WholeField(j, "score", m.score, 0, INT_MAX) ||
        !TextField(j, "restaurantPlayTime", m.restaurantPlayTime) ||
        !WholeField(j, "restaurantPlayCount", m.restaurantPlayCount, 0, INT_MAX) ||
        !TextField(j, "livePlayTime", m.livePlayTime) ||
        !WholeField(j, "livePlayCount", m.livePlayCount, 0, INT_MAX))
        return false;
    out = std::move(m);
    return true;
}

// The cached score is left out on purpose of the record: CalculateData takes it from the song when
// it is not set.
engine::Json MusicProducerMusic::ToJson() const {
    return {{"musicID", musicID}, {"download", download},           {"price", price},
            {"fresh", fresh},     {"lastCheckTime", lastCheckTime}, {"ifShelf", ifShelf}};
}

bool MusicProducerMusic::FromJson(const engine::Json& j, MusicProducerMusic& out) {
    if (!j.is_object()) return false;
    MusicProducerMusic r;
    if (!TextField(j, "musicID", r.musicID) || !WholeField(j, "download", r.download, 0, INT_MAX) ||
        !WholeField(j, "price", r.price, 0, INT_MAX) ||
        !WholeField(j, "lastCheckTime", r.lastCheckTime, 0, INT_MAX))
        return false;
    const auto fresh = j.find("fresh");
    const auto shelf = j.find("ifShelf");
    if (fresh == j.end() || !fresh->is_number() || shelf == j.end() || !shelf->is_boolean())
        return false;
    r.fresh = fresh->get<float>();
    // Written as a negated range test so that NaN is refused too; fresh < 1 || fresh > 100 would
    // let it through. CalculateData keeps the value at 1 or above.
    if (!(r.fresh >= 1 && r.fresh <= 100)) return false;
    r.ifShelf = shelf->get<bool>();
    out = std::move(r);
    return true;
}

// ---- loading and saving ----

void PlayerMusicController::Load() {
    // Starts from empty lists, so loading again does not double the songs or their sales.
    allMusic.clear();
    allMusicProducerMusic.clear();
    mpSave = 0;
    const std::string musicPath = KvsOperation::KvsMusicFile();
    const std::string fragPath = KvsOperation::KvsMusicFragmentFile();
    KvsOperation::InitCacheFile(file_Music, musicPath);
    KvsOperation::InitCacheFile(file_MusicFragment, fragPath);
    for (const std::string& key :
         KvsOperation::KeysInMakeOrder(*file_Music, kOrder, {kTmp, kSales, kBalance})) {
        Music m;
        if (!Music::FromJson(*file_Music->Find(key), m)) {
            engine::Log::Error(musicPath + ": " + key + ": a damaged song record; it is dropped");
            // Dropping the song here also drops its sale record further down, since Find no longer
            // knows the key.
            file_Music->DeleteKey(key);
            continue;
        }
        allMusic.emplace_back(key, std::move(m));
    }
    if (const engine::Json* list = file_Music->Find(kSales)) {
        if (!list->is_array()) {
            engine::Log::Error(musicPath + ": " + kSales +
                               ": the sale list is damaged; every song starts off sale");
        } else {
            for (std::size_t i = 0; i < list->size(); ++i) {
                MusicProducerMusic r;
                const bool ok = MusicProducerMusic::FromJson((*list)[i], r);
                // Three cases are dropped: a damaged record, one whose song is not loaded, and a
                // second one for the same song. With two records for one key the first wins. Songs
                // must therefore be loaded before this list.
                if (!ok || !Find(r.musicID) || Sale(r.musicID)) {
                    engine::Log::Error(musicPath + ": " + kSales + "[" + std::to_string(i) + "]: " +
                                       (ok ? "a sale record of no song" : "a damaged sale record") +
                                       "; it is dropped");
                    continue;
                }
                allMusicProducerMusic.push_back(std::move(r));
            }
        }
    }
    // Songs without a usable record get a new one, so from here on each loaded song has exactly
    // one sale record, even when the stored list was damaged.
    for (const auto& [key, m] : allMusic)
        if (!Sale(key)) allMusicProducerMusic.push_back(NewSale(key));
    if (const engine::Json* bal = file_Music->Find(kBalance)) {
        if (!bal->is_object() || !WholeField(*bal, "withDraw", mpSave, 0, INT_MAX)) {
            mpSave = 0;
            engine::Log::Error(musicPath + ": " + kBalance +
                               ": a damaged producer balance; it starts at 0");
        }
    }
    file_Music->SaveJson(kTmp, 0);
    // Fragments are only checked here and the bad ones deleted; nothing is kept in memory, because
    // Fragments and Fragment parse the cached file when asked.
    for (const std::string& key : KvsOperation::KeysInMakeOrder(*file_MusicFragment, kOrder, {})) {
        MusicFragment f;
        if (!MusicFragment::FromJson(*file_MusicFragment->Find(key), f)) {
            engine::Log::Error(fragPath + ": " + key + ": a damaged fragment; it is dropped");
            file_MusicFragment->DeleteKey(key);
        }
    }
    // The callback holds this, so the registration is kept in daily_ and OnDestroy resets it
    // before the controller goes away.
    daily_ =
        TickOrder::Daily(DailyWork::musicSales).Add([this] { CalculateAllMPMusicForEveryDay(); });
}

bool PlayerMusicController::Save() {
    const std::string musicPath = KvsOperation::KvsMusicFile();
    const std::string fragPath = KvsOperation::KvsMusicFragmentFile();
    // Makes sure both caches are set up before they are written to, in case Save runs without an
    // earlier Load.
    KvsOperation::InitCacheFile(file_Music, musicPath);
    KvsOperation::InitCacheFile(file_MusicFragment, fragPath);
    engine::Json order = engine::Json::array();
    // Overwrites the keys of present songs but removes none, which is why DeleteMusic has to
    // delete its key from the file itself. The order list is rebuilt from allMusic, whose sequence
    // is the make order.
    for (const auto& [key, m] : allMusic) {
        file_Music->SaveJson(key, m.ToJson());
        order.push_back(key);
    }
    file_Music->SaveJson(kOrder, std::move(order));
    engine::Json sales = engine::Json::array();
    for (const auto& r : allMusicProducerMusic) sales.push_back(r.ToJson());
    file_Music->SaveJson(kSales, std::move(sales));
    file_Music->SaveJson(kBalance, engine::Json{{"withDraw", mpSave}});
    const bool music = KvsOperation::Save(file_Music, musicPath);
    // Both results are stored before they are combined; joining the two calls with && would skip
    // the fragment file when the music file fails.
    const bool frags = KvsOperation::Save(file_MusicFragment, fragPath);
    return music && frags;
}

void PlayerMusicController::OnDestroy() {
    daily_.Reset();
    if (ins == this) ins = nullptr;
}

// ---- lookups ----

Music* PlayerMusicController::Find(std::string_view key) {
    // The result points into allMusic, so do not hold on to it across AddMusic or DeleteMusic.
    for (auto& [k, m] : allMusic)
        if (k == key) return &m;
    return nullptr;
}

// Names need not be unique here: when two songs share one, the earlier in make order is returned.
std::pair<std::string, Music>* PlayerMusicController::FindByName(std::string_view name) {
    for (auto& e : allMusic)
        if (e.second.name == name) return &e;
    return nullptr;
}

MusicProducerMusic* PlayerMusicController::Sale(std::string_view key) {
    for (auto& r : allMusicProducerMusic)
        if (r.musicID == key) return &r;
    return nullptr;
}

// ---- fragments ----

std::vector<std::pair<std::string, MusicFragment>> PlayerMusicController::Fragments() const {
    std::vector<std::pair<std::string, MusicFragment>> out;
    if (!file_MusicFragment) return out;
    for (const std::string& key : KvsOperation::KeysInMakeOrder(*file_MusicFragment, kOrder, {})) {
        MusicFragment f;
        // An entry that does not parse is left out of the list without being deleted.
        if (MusicFragment::FromJson(*file_MusicFragment->Find(key), f)) out.emplace_back(key, f);
    }
    return out;
}

// Gives nothing when the file is not cached, the key is unknown or the record is damaged. The
// order key also gives nothing, as its value is an array and not an object.
std::optional<MusicFragment> PlayerMusicController::Fragment(std::string_view key) const {
    const engine::Json* j = file_MusicFragment ? file_MusicFragment->Find(key) : nullptr;
    MusicFragment f;
    if (!j || !MusicFragment::FromJson(*j, f)) return std::nullopt;
    return f;
}

void PlayerMusicController::DeleteFragment(std::string_view key) {
    if (file_MusicFragment) file_MusicFragment->DeleteKey(key);
}

// Joins two random numbers below the game's minute count into a string of digits. The lower limit
// of 1 keeps the range from being empty at minute 0. There is no separator, so 1 and 23 give the
// same key as 12 and 3.
std::string PlayerMusicController::NewKey() {
    auto& rng = engine::Random::Global();
    const int t = std::max(GameTime::AllMinute, 1);
    return std::to_string(rng.Range(0, t)) + std::to_string(rng.Range(0, t));
}

std::string PlayerMusicController::GetFragment(int step) {
    const int M = FinalOf(Props() ? Props()->Music : nullptr);
    auto& rng = engine::Random::Global();
    // The raw score lies between 30% and 70% of the music value: 100 gives 30 to 70, both included
    // thanks to the + 1. Taking the larger of hi and lo keeps the range from being empty when the
    // value is negative, where hi falls below lo.
    const int lo = static_cast<int>(std::trunc(0.3f * static_cast<float>(M)));
    const int hi = static_cast<int>(std::trunc(0.7 * static_cast<double>(M)));
    const int raw = rng.Range(lo, std::max(hi, lo) + 1);
    const float factor = MusicSo::ins ? MusicSo::ins->StepFactor(step) : 0.0f;
    MusicFragment f;
    f.musicType = rng.Range(0, 4);
    f.MusicFragmentType = rng.Range(0, 4);
    // The step's factor scales the raw score and the fraction is cut: factor 0.5 with raw 45 gives
    // 22. Without the music data the factor is 0, and so is the score.
    f.Score = static_cast<int>(std::trunc(factor * static_cast<float>(raw)));
    const std::string key = NewKey();
    if (!file_MusicFragment)
        KvsOperation::InitCacheFile(file_MusicFragment, KvsOperation::KvsMusicFragmentFile());
    file_MusicFragment->SaveJson(key, f.ToJson());
    // The fragment file sorts its keys too: the list keeps the order they were written in.
    engine::Json order = engine::Json::array();
    for (const std::string& k : KvsOperation::KeysInMakeOrder(*file_MusicFragment, kOrder, {}))
        order.push_back(k);
    file_MusicFragment->SaveJson(kOrder, std::move(order));
    if (MusicSo::ins)
        WarningController::Info(
            Fill(MusicSo::ins->GetInfoStr, ChangeNameColor(f), std::to_string(f.Score)));
    return key;
}

// ---- songs ----

int PlayerMusicController::PairTotal(const std::vector<MusicFragment>& fs) {
    // Each pair of fragments is counted once, the earlier pick choosing the relation's row and the
    // later one its column. With scores 20, 30 and 10 and a relation of 1 throughout, the pairs
    // give 50 + 30 + 40 = 120. Fewer than two fragments give 0.
    const MusicSo* so = MusicSo::ins;
    if (!so) return 0;
    long long total = 0;
    for (std::size_t i = 0; i < fs.size(); ++i)
        for (std::size_t j = i + 1; j < fs.size(); ++j) {
            const int a = std::clamp(fs[i].musicType, 0, 3), b = std::clamp(fs[j].musicType, 0, 3);
            // Added as long long, because two scores near INT_MAX would overflow an int. The
            // product is cut to a whole number per pair, not once at the end.
            const float sum = static_cast<float>(static_cast<long long>(fs[i].Score) + fs[j].Score);
            total += static_cast<long long>(std::trunc(so->relation[a][b] * sum));
        }
    return ClampInt(total);
}

int PlayerMusicController::ScoreRule(const std::vector<MusicFragment>& fs) {
    const float v = PropertyController::VoiceForMusic(PairTotal(fs));
    return ClampInt(static_cast<long long>(std::trunc(static_cast<double>(v))));
}

// Draws keys until one is neither reserved nor held by a song, since AddMusic would replace the
// song under a key already in use.
std::string PlayerMusicController::NewMusicKey() const {
    for (;;) {
        std::string key = NewKey();
        bool used = key == kTmp || key == kSales || key == kBalance || key == kOrder;
        for (const auto& e : allMusic) used = used || e.first == key;
        if (!used) return key;
    }
}

void PlayerMusicController::AddMusic(const std::string& key, Music music) {
    // The event is raised before the song is stored, so a listener that looks up a new key during
    // the call does not find it yet.
    AddMusicEvent.Raise(key);
    if (Music* old = Find(key)) {
        *old = std::move(music);
    } else {
        allMusic.emplace_back(key, std::move(music));
    }
    // A song replaced under its old key keeps its sale record, with its price, downloads and shelf
    // state.
    if (!Sale(key)) allMusicProducerMusic.push_back(NewSale(key));
}

void PlayerMusicController::DeleteMusic(const std::string& key) {
    if (file_Music) file_Music->DeleteKey(key);
    std::erase_if(allMusicProducerMusic, [&](const auto& r) { return r.musicID == key; });
    std::erase_if(allMusic, [&](const auto& e) { return e.first == key; });
}

// ---- performing ----

int PlayerMusicController::DayNumber(const std::string& date) {
    // Turns a date into a number with 360 days a year and 30 a month: year 2, month 3, day 5 gives
    // 720 + 90 + 5 = 815. ResetDailyCount uses the same formula for today and only tests for
    // equality, so the two must stay alike.
    int y = 0, m = 0, d = 0;
    GameTime::ReturnTime(date, y, m, d);
    return y * 360 + m * 30 + d;
}

// Clears the place's count when its last performance was on another day. It has to run before that
// count is used or raised, as RecordRestaurant and RecordLive do not look at the date. Places
// other than these two keep no count.
void PlayerMusicController::ResetDailyCount(Music& m, PlayMusicPlace place) {
    const int today = GameTime::year * 360 + GameTime::month * 30 + GameTime::day;
    if (place == PlayMusicPlace::餐厅) {
        if (!m.restaurantPlayTime.empty() && DayNumber(m.restaurantPlayTime) != today)
            m.restaurantPlayCount = 0;
    } else if (place == PlayMusicPlace::直播) {
        if (!m.livePlayTime.empty() && DayNumber(m.livePlayTime) != today) m.livePlayCount = 0;
    }
}

void PlayerMusicController::RecordRestaurant(Music& m) {
    m.restaurantPlayTime = GameTime::TimeFormatYMD_Current();
    m.restaurantPlayCount = ClampInt(static_cast<long long>(m.restaurantPlayCount) + 1);
}

int PlayerMusicController::LiveScore(int songScore, int earlierToday) {
    const float base = PropertyController::VoiceForMusic(songScore);
    // Each earlier live performance that day divides the result by 4: a base of 80 gives 80, 20, 5
    // and then 1, the fraction being cut. Negative counts are treated as 0.
    const float div = std::pow(4.0f, static_cast<float>(std::max(earlierToday, 0)));
    return ClampInt(static_cast<long long>(std::trunc(static_cast<double>(base / div))));
}

int PlayerMusicController::RecordLive(Music& m) {
    // Scored before the count goes up, so the first performance of the day is divided by 1 and not
    // by 4.
    const int score = LiveScore(m.score, m.livePlayCount);
    m.livePlayTime = GameTime::TimeFormatYMD_Current();
    m.livePlayCount = ClampInt(static_cast<long long>(m.livePlayCount) + 1);
    return score;
}

// ---- the producer job ----

void PlayerMusicController::SetIfShelf(MusicProducerMusic& r, bool on) {
    r.ifShelf = on;
    // Going on sale starts the clock at the present minute, so hours spent off sale do not count
    // towards the next CalculateData.
    r.lastCheckTime = on ? GameTime::AllMinute : 0;
}

// An empty result has two meanings, told apart by problem: left empty, nothing was typed; filled,
// the text was refused and problem holds the warning to show.
std::optional<int> PlayerMusicController::ParsePrice(std::string_view text, std::string& problem) {
    problem.clear();
    while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    const int maxPrice = MusicSo::ins ? MusicSo::ins->producer.maxPrice : 100000;
    const std::string range = "价格须为0到" + std::to_string(maxPrice) + "之间的整数！";
    bool digits = true;
    // Only plain digits pass, so a sign, a decimal point or a space inside the text is refused.
    // Leading zeros are fine: 007 gives 7.
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
        problem = text.front() == '-' ? "价格不能为负数！" : range;
        return std::nullopt;
    }
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A run of digits too long for long long is reported through ec and leaves v at 0, so the
    // limit test alone would accept it as a price of 0.
    if (ec != std::errc() || end != text.data() + text.size() || v > maxPrice) {
        problem = range;
        return std::nullopt;
    }
    return static_cast<int>(v);
}

int PlayerMusicController::WithDraw() {
    if (mpSave <= 0) return 0;
    const Property* money =
        PropertyController::Property ? PropertyController::Property->Money : nullptr;
    // What 金钱 cannot take stays in the balance for a later withdrawal.
    const int paid = money ? std::min(mpSave, money->RoomForGain()) : 0;
    if (paid <= 0) return 0;
    PropertyController::SetMoney(paid);
    mpSave -= paid;
    return paid;
}

long long PlayerMusicController::TotalDownloads() const {
    // Summed as long long because a single song's downloads can already reach INT_MAX.
    long long total = 0;
    for (const auto& r : allMusicProducerMusic) total += r.download;
    return total;
}

void PlayerMusicController::CalculateAllMPMusicForEveryDay() {
    for (auto& r : allMusicProducerMusic) {
        if (!r.ifShelf) continue;
        const long long income = CalculateData(r);
        // Added as long long and held to 0 through INT_MAX, the same range that Load accepts for
        // the balance.
        mpSave = ClampInt(std::clamp<long long>(mpSave + income, 0, INT_MAX));
    }
}

// Settles one song for the time since its last check: it updates popularity, freshness, downloads
// and the check time, and returns the income. The caller adds that to the balance.
long long PlayerMusicController::CalculateData(MusicProducerMusic& r) {
    const MusicSo* so = MusicSo::ins;
    if (!so) return 0;
    const MusicProducerSO& p = so->producer;
    if (!r.score) {
        const Music* m = Find(r.musicID);
        r.score = m ? m->score : 0;
    }
    auto& rng = engine::Random::Global();
    const float S = static_cast<float>(*r.score);
    const float expected = std::pow(p.expectPriceParm1 * S, p.expectPriceParm2);
    // A price of 0 is replaced by 0.5 to avoid dividing by zero; the satisfaction is then clamped
    // like any other. Such a song still gains downloads but earns nothing, as the income is
    // multiplied by the real price.
    const float divisor = r.price > 0 ? static_cast<float>(r.price) : 0.5f;
    const float sat =
        std::clamp(expected / divisor, p.PriceSatisfactionArea.x, p.PriceSatisfactionArea.y);
    const int now = GameTime::AllMinute;
    // Whole hours only: 1439 minutes count as 23. A check time later than now gives 0 hours
    // instead of a negative span.
    const float H = static_cast<float>(std::max(now - r.lastCheckTime, 0) / 60);
    Property* pop = Props() ? Props()->Popularity : nullptr;
    const float P = static_cast<float>(FinalOf(pop));
    const auto rr = p.randomRange_common;

    // Basic downloads grow with satisfaction, popularity and hours. Satisfaction 1, popularity
    // 200, a basic rate of 100 and 24 hours give 48, which the random range then spreads.
    const float B = std::trunc(sat * (P / p.basicDownloadRate) * H);
    const long long c =
        rng.Range(static_cast<int>(std::trunc(rr.x * B)), static_cast<int>(std::trunc(rr.y * B)));
    const float deserved = std::pow(p.tmpPforSParm1 * S, p.tmpPforSParm2);
    // The gap between the popularity the song deserves and what the player has. A positive gap
    // raises popularity and a negative one lowers it.
    const float v = std::trunc(sat * deserved) - P;
    const float e =
        v >= 0 ? std::pow(p.extraPopularityPerHourParm1 * v, p.extraPopularityPerHourParm2)
               : -std::pow(-p.extraPopularityPerHourParm1 * v, p.extraPopularityPerHourParm2);
    const float f = std::trunc(rng.Range(rr.x * e * H, rr.y * e * H));
    const float g = f * p.ExtraDownloadRate;
    const long long h = rng.Range(static_cast<int>(std::trunc(rr.x * g)),
                                  static_cast<int>(std::trunc(rr.y * g)) + 1);
    // The old freshness is kept for the popularity and download sums below, so this settlement's
    // wear only affects the next one. The loss is set per day and scaled by the hours: 12 hours
    // take half of it.
    const float F = r.fresh;
    const float loss =
        rng.Range(H / 24.0f * p.DecreaseFreshArea.x, H / 24.0f * p.DecreaseFreshArea.y);
    r.fresh = std::max(F - loss, 1.0f);
    const long long popGain = static_cast<long long>(std::trunc(F / 100.0f * f));
    if (pop && popGain != 0) pop->SetBasicValue(ClampInt(popGain));
    // Extra downloads below 0, which follow from a popularity loss, are ignored so they cannot eat
    // into the basic ones. Freshness then scales the sum: at 50, 40 basic and 10 extra downloads
    // give 25.
    const long long l = static_cast<long long>(
        std::trunc(F / 100.0f * static_cast<float>(c + std::max<long long>(h, 0))));
    r.download =
        ClampInt(std::clamp<long long>(static_cast<long long>(r.download) + l, 0, INT_MAX));
    r.lastCheckTime = now;
    return l * static_cast<long long>(r.price);
}

}  // namespace lifesim
