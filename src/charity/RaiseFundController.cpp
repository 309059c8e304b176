// The fundraising orders: making them, the daily filling, donating, and their file.
#include "charity/RaiseFundController.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "charity/RaiseFundData.h"
#include "core/MyMath.h"
#include "core/PropertyController.h"
#include "core/TickOrder.h"
#include "engine/Engine.h"
#include "engine/Kvs.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Subsystem.h"
#include "save/KvsOperation.h"
#include "ui/WarningController.h"

namespace lifesim {

// Keeps the fundraising orders of a slot and moves them on each day. LoadFromSlot restores the
// saved list, or starts one order if nothing usable is there, and subscribes to the daily tick.
// Each tick adds random gifts to every order, removes those that reach their target and appends a
// new one. Donate adds the player's own gift and can finish an order too. Create must run before
// LoadFromSlot, and listeners learn of orders added or removed through `changed`.
RaiseFundController* RaiseFundController::ins = nullptr;

namespace {

// Shared by loading and saving; Destroy drops it together with the orders.
std::unique_ptr<engine::KvsFile> g_raiseFundFile;

// A random integer in [a, b); a when b <= a.
int FundRange(long long a, long long b) {
    // Callers may pass doubled amounts in 64 bits; both ends are clamped to int before the draw,
    // so they cannot wrap.
    return engine::Random::Global().Range(ClampToInt(a), ClampToInt(b));
}

int FundListSize(const RaiseFundSo& so, int which) {
    // The numbers 0, 1 and 2 follow the positions in RaiseFund::story, and StoryText reads the
    // lists in the same order.
    const auto& l = which == 0 ? so.storys : which == 1 ? so.storys_suffix : so.storys_suffix2;
    return static_cast<int>(l.size());
}

engine::Json FundJson(const RaiseFund& f) {
    return engine::Json{{"story", {f.story[0], f.story[1], f.story[2]}},
                        {"getFund", f.getFund},
                        {"fullFund", f.fullFund},
                        {"pCount", f.pCount},
                        {"playerFund", f.playerFund}};
}

// A missing or fractional value is refused, while a whole number beyond the int range is clamped
// and accepted.
bool FundInt(const engine::Json& j, const char* key, int& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    out = ClampToInt(it->get<long long>());
    return true;
}

// One saved order; null (with the reason) when it cannot stand. Fixable damage is mended and
// noted in `mended`.
std::shared_ptr<RaiseFund> FundRead(const engine::Json& j, const RaiseFundSo* so,
                                    std::string& problem, std::string& mended) {
    if (!j.is_object()) {
        problem = "not an order";
        return nullptr;
    }
    auto f = std::make_shared<RaiseFund>();
    const auto st = j.find("story");
    if (!FundInt(j, "getFund", f->getFund) || !FundInt(j, "fullFund", f->fullFund) ||
        !FundInt(j, "pCount", f->pCount) || !FundInt(j, "playerFund", f->playerFund) ||
        st == j.end() || !st->is_array() || st->size() != 3) {
        problem = "a field is missing or not a whole number";
        return nullptr;
    }
    if (f->fullFund <= 0) {
        problem = "the target is not positive";
        return nullptr;
    }
    // Orders leave the list on reaching their target, so a saved one that is full has no place in
    // it.
    if (f->getFund >= f->fullFund) {
        problem = "the order is complete already";
        return nullptr;
    }
    // fullFund is known to be positive by now, so raising a negative getFund to 0 cannot complete
    // the order.
    if (f->getFund < 0 || f->pCount < 0 || f->playerFund < 0) {
        f->getFund = std::max(0, f->getFund);
        f->pCount = std::max(0, f->pCount);
        f->playerFund = std::max(0, f->playerFund);
        mended = "negative amounts set to 0";
    }
    for (int i = 0; i < 3; ++i) {
        const auto& v = (*st)[static_cast<std::size_t>(i)];
        // If a list shrank to 6 entries, a saved index of 8 is drawn anew from 0 to 5. Without
        // settings the size is 0 and each fragment becomes 0.
        const int size = so ? FundListSize(*so, i) : 0;
        const bool ok = v.is_number_integer() && v.get<long long>() >= 0 &&
                        v.get<long long>() < static_cast<long long>(size);
        f->story[static_cast<std::size_t>(i)] =
            ok ? static_cast<int>(v.get<long long>()) : FundRange(0, size);
        if (!ok) mended = "a story fragment that no longer exists was drawn anew";
    }
    return f;
}

}  // namespace

void RaiseFundController::Create(engine::Engine& e) {
    if (ins) return;
    auto& obj = engine::CreateKeptObject(e, "RaiseFundController");
    ins = &obj.AddComponent<RaiseFundController>();
}

void RaiseFundController::LoadFromSlot() {
    if (!ins) return;
    // Set before the list is read, because both FundRead and NewOrder work from it.
    ins->so = RaiseFundSo::ins;
    ins->orders.clear();
    const std::string path = KvsOperation::KvsRaiseFundFile();
    KvsOperation::InitCacheFile(g_raiseFundFile, path);
    const engine::Json* list = g_raiseFundFile->Find(saveKey);
    if (list && !list->is_array()) {
        engine::Log::Error(path + ": " + saveKey + ": not a list of orders; a new order starts");
        list = nullptr;
    } else if (list) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            std::string problem, mended;
            auto f = FundRead((*list)[i], ins->so, problem, mended);
            const std::string where = path + ": " + saveKey + "[" + std::to_string(i) + "]: ";
            if (!f) {
                engine::Log::Error(where + problem + "; the order is dropped");
                continue;
            }
            if (!mended.empty()) engine::Log::Error(where + mended);
            ins->orders.push_back(std::move(f));
        }
        // Nothing of a damaged list survived: start as a new game does.
        if (ins->orders.empty() && !list->empty()) list = nullptr;
    }
    // A null list stands for a missing key, a wrong type or a list with no usable order. A list
    // saved empty is not null and stays empty.
    if (!list) ins->NewOrder();
    ins->daily_ = TickOrder::Daily(DailyWork::fundraising).Add([] {
        if (ins) ins->DailyUpdate();
    });
}

bool RaiseFundController::Save() {
    if (!ins) return true;
    const std::string path = KvsOperation::KvsRaiseFundFile();
    KvsOperation::InitCacheFile(g_raiseFundFile, path);
    engine::Json list = engine::Json::array();
    for (const auto& f : ins->orders) list.push_back(FundJson(*f));
    g_raiseFundFile->SaveJson(saveKey, std::move(list));
    return KvsOperation::Save(g_raiseFundFile, path);
}

void RaiseFundController::Destroy() {
    if (ins) {
        // Unsubscribes first, so the old controller gets no more days. The object itself is not
        // destroyed here; clearing ins lets the next Create make a new one.
        ins->daily_.Reset();
        ins->orders.clear();
        ins->changed.Clear();
    }
    ins = nullptr;
    g_raiseFundFile.reset();
}

void RaiseFundController::OnDestroy() {
    daily_.Reset();
    if (ins == this) ins = nullptr;
}

// Matches by address and raises `changed` only if something was removed. The list may hold the
// last reference, so the caller must not use the order afterwards.
void RaiseFundController::DeleteRaiseFund(const RaiseFund* order) {
    const auto before = orders.size();
    std::erase_if(orders, [order](const auto& f) { return f.get() == order; });
    if (orders.size() != before) changed.Raise();
}

RaiseFund& RaiseFundController::NewOrder() {
    auto f = std::make_shared<RaiseFund>();
    if (so) {
        f->fullFund = FundRange(so->randomFundAreaX, so->randomFundAreaY);
        // The starting sum is drawn below half the target. A target of 10000 and a draw of 2000
        // with an average gift of 100 make per 20, so 10 to 39 donors.
        f->getFund = FundRange(1, f->fullFund / 2);
        const int per = f->getFund / so->averageRaise;
        f->pCount = FundRange(per / 2, static_cast<long long>(per) * 2);
        for (int i = 0; i < 3; ++i)
            f->story[static_cast<std::size_t>(i)] = FundRange(0, FundListSize(*so, i));
    }
    orders.push_back(f);
    changed.Raise();
    return *orders.back();
}

void RaiseFundController::DailyUpdate() {
    if (!so) return;
    try {
        // The index moves on only when the order stays, since erasing shifts the next order into
        // the same position.
        for (std::size_t i = 0; i < orders.size();) {
            RaiseFund& f = *orders[i];
            const long long left = static_cast<long long>(f.fullFund) - f.getFund;
            // The day's gifts average about what is missing: with 1000 left the draw is 1 to 1999,
            // so roughly every second day finishes the order. With 1 left it is always 1.
            const int a = FundRange(1, 2 * left);
            const int per = a / so->averageRaise;
            f.pCount = ClampToInt(static_cast<long long>(f.pCount) +
                                  FundRange(per / 2, static_cast<long long>(per) * 2));
            f.getFund = ClampToInt(static_cast<long long>(f.getFund) + a);
            if (f.getFund >= f.fullFund) {
                // Set before the erase, so that anyone still sharing the order sees it exactly
                // full; `f` must not be used after the erase.
                f.getFund = f.fullFund;
                orders.erase(orders.begin() + static_cast<std::ptrdiff_t>(i));
                changed.Raise();
                continue;
            }
            ++i;
        }
    } catch (const std::exception& e) {
        // The day stops without a new order, and orders already handled keep their new amounts.
        engine::Log::Error(std::string("fundraising: the daily update stopped: ") + e.what());
        return;
    }
    // Comes after the loop, so the new order gets no gifts on its first day. It also raises
    // `changed`, which tells listeners about the new amounts of the others.
    NewOrder();
}

std::string RaiseFundController::StoryText(const RaiseFund& f, const RaiseFundSo& so) {
    // An index outside its list gives an empty fragment, and the punctuation around it stays.
    auto pick = [](const std::vector<std::string>& l, int i) -> std::string {
        return i >= 0 && static_cast<std::size_t>(i) < l.size() ? l[static_cast<std::size_t>(i)]
                                                                : std::string();
    };
    return pick(so.storys, f.story[0]) + "！" + pick(so.storys_suffix, f.story[1]) + "！" +
           pick(so.storys_suffix2, f.story[2]) + "！";
}

// Takes the difference of two truncated totals, so splitting a gift changes nothing: if the curve
// gives 1.6 at 100 and 3.2 at 200, two gifts of 100 earn 1 and 2, and one gift of 200 earns 3.
int RaiseFundController::PopFor(const RaiseFundSo& so, long long given, long long amount) {
    const auto at = [&so](long long x) {
        return std::trunc(static_cast<double>(so.fundPopData.Evaluate(static_cast<float>(x))));
    };
    return ClampToInt(static_cast<long long>(at(given + amount) - at(given)));
}

DonateResult RaiseFundController::Donate(RaiseFund& f, long long amount) {
    // Zero and negative amounts end here without a message, before any money or order is touched.
    if (amount <= 0) return DonateResult::nothing;
    if (amount > f.Remaining()) {
        WarningController::Warn("超过可捐款最大值");
        return DonateResult::tooMuch;
    }
    const int gift = ClampToInt(amount);
    if (!PropertyController::JudgeIfHaveEnoughMoney(gift)) return DonateResult::noMoney;
    // Worked out before playerFund grows, because PopFor needs the total from before this gift.
    const int pop = so ? PopFor(*so, f.playerFund, gift) : 0;
    PropertyController::SetMoney(-gift);
    f.playerFund = ClampToInt(static_cast<long long>(f.playerFund) + gift);
    f.getFund = ClampToInt(static_cast<long long>(f.getFund) + gift);
    if (auto* pc = PropertyController::Property)
        PropertyController::Set(pop, pc->Popularity, BaseDataValueEnum::基础值);
    if (f.getFund >= f.fullFund) {
        f.getFund = f.fullFund;
        // May free the order, so `f` is not used after this call.
        DeleteRaiseFund(&f);
    }
    WarningController::Info("感谢您的捐款！");
    return DonateResult::done;
}

}  // namespace lifesim
