// Reading and checking the guilds.
#include "guild/GuildData.h"

#include <filesystem>
#include <memory>
#include <set>

namespace lifesim {

// Null until content is in place, which is why the guild code tests it before use.
GuildControllerSoData* GuildControllerSoData::ins = nullptr;

// Returns a pointer into the list, or null for an unknown id; the saved-record reader uses that
// null to drop guilds that are no longer authored.
const GuildSoData* GuildControllerSoData::Find(const std::string& id) const {
    for (const auto& g : guildSoDatas)
        if (g.id == id) return &g;
    return nullptr;
}

namespace {

// The path shown in error messages; the file itself is opened under the content directory handed
// to the catalogue.
const char* const kShown = "data/guild/guilds.json";
// Bound to ins, so reading can fill a staged copy while the rest of the game keeps using ins.
engine::LoadedContent<GuildControllerSoData> g_loaded(GuildControllerSoData::ins);

void ReadGuild(engine::JsonReader& r, GuildSoData& g) {
    r.Get("id", g.id);
    r.Get("gname", g.gname);
    r.Get("popRateForFeelingRange", g.popRateForFeelingRange);
    r.Get("popRateForFeelingRate", g.popRateForFeelingRate);
    r.Get("NeedPopVal", g.NeedPopVal);
    r.Get("needWeeklyLiveTime", g.needWeeklyLiveTime);
    r.Get("needWeeklyLiveTime_Extra", g.needWeeklyLiveTime_Extra);
    r.Get("ifNeedFace", g.ifNeedFace);
    r.Get("lowPerformanceWeeklyCount", g.lowPerformanceWeeklyCount);
    r.Finish();
}

}  // namespace

// Deals with the shape of the document only; value ranges and repeated ids are left to
// CheckGuildData. Problems are collected in errors rather than stopping at the first, so one pass
// can report several.
void ReadGuildData(const engine::Json& doc, const std::string& file, GuildControllerSoData& d,
                   engine::DataErrors& errors) {
    engine::JsonReader r(doc, file, "", errors);
    if (!r.IsObject()) return;
    // The keys read with Opt are the ones whose members have a default in GuildControllerSoData;
    // the curve and the texts have none and use Get.
    r.Opt("initPopRate_player", d.initPopRate_player);
    r.Opt("withDrawLimit", d.withDrawLimit);
    r.Get("NegotiateTalkRate", d.NegotiateTalkRate);
    r.Opt("needStayTime", d.needStayTime);
    r.Opt("forceQuitForFeeling", d.forceQuitForFeeling);
    r.Opt("forceQuitMoneyRate", d.forceQuitMoneyRate);
    r.Get("AlreadyJoinedWarn", d.AlreadyJoinedWarn);
    r.Get("negotiateChat_succ", d.negotiateChat_succ);
    r.Get("negotiateChat_fail", d.negotiateChat_fail);
    r.Get("ForceQuitStr", d.ForceQuitStr);
    r.Get("weeklyRuleTip", d.weeklyRuleTip);
    r.Opt("weeklyLiveTimeComReward_Base", d.weeklyLiveTimeComReward_Base);
    r.Opt("weeklyLiveTimeComReward_Extra", d.weeklyLiveTimeComReward_Extra);
    r.Opt("weeklyLiveTimeComPunish", d.weeklyLiveTimeComPunish);
    r.Opt("LowPerformanceReward", d.LowPerformanceReward);
    r.Opt("LowPerformancePunish", d.LowPerformancePunish);
    if (const engine::Json* shares = r.Raw("priceShares")) {
        if (!shares->is_array()) {
            r.Fail("priceShares", "expected a list of withdrawal options");
        } else {
            // The position in this list is the option number that Negotiate and GetPriceShareRate
            // take, so reordering the entries changes what each option means, and the first is the
            // fallback.
            for (std::size_t i = 0; i < shares->size(); ++i) {
                // The index goes into the path, so an error in the third entry is reported under
                // priceShares[2].
                engine::JsonReader sr((*shares)[i], file, "priceShares[" + std::to_string(i) + "]",
                                      errors);
                if (!sr.IsObject()) continue;
                GuildPriceShare s;
                sr.Get("priceShare", s.priceShare);
                sr.Get("feelingRate", s.feelingRate);
                sr.Finish();
                d.priceShares.push_back(std::move(s));
            }
        }
    } else {
        r.Fail("priceShares", "is missing");
    }
    if (const engine::Json* guilds = r.Raw("guildSoDatas")) {
        if (!guilds->is_array()) {
            r.Fail("guildSoDatas", "expected a list of guilds");
        } else {
            for (std::size_t i = 0; i < guilds->size(); ++i) {
                const engine::Json& rec = (*guilds)[i];
                engine::JsonReader gr(rec, file, engine::RecordPath(rec, "guildSoDatas", i),
                                      errors);
                if (!gr.IsObject()) continue;
                GuildSoData g;
                ReadGuild(gr, g);
                // Kept in file order, which LoadFromSlot follows when it builds the live guilds.
                d.guildSoDatas.push_back(std::move(g));
            }
        }
    } else {
        r.Fail("guildSoDatas", "is missing");
    }
    r.Finish();
}

void CheckGuildData(const GuildControllerSoData& d, const std::string& file,
                    engine::DataErrors& errors) {
    auto fail = [&](const std::string& path, const std::string& problem) {
        errors.Add(file, path, problem);
    };
    if (d.guildSoDatas.empty()) fail("guildSoDatas", "needs at least one guild");
    // Negotiate pays the share of option 0 when the draw is lost, so an empty list would leave it
    // nothing to pay by.
    if (d.priceShares.empty()) fail("priceShares", "needs at least the fallback option 0");
    // Written as a negated range so that NaN, for which every comparison is false, is rejected
    // too. A share of 1 passes and 0 does not.
    for (std::size_t i = 0; i < d.priceShares.size(); ++i)
        if (!(d.priceShares[i].priceShare > 0.0f && d.priceShares[i].priceShare <= 1.0f))
            fail("priceShares[" + std::to_string(i) + "].priceShare",
                 "must be above 0 and at most 1");
    if (d.withDrawLimit < 0) fail("withDrawLimit", "must be 0 or more");
    // With 0 a guild can be left freely from the day it is signed.
    if (d.needStayTime < 0) fail("needStayTime", "must be 0 or more");
    // Negated for NaN as above, as is the next check.
    if (!(d.initPopRate_player >= 0.0f)) fail("initPopRate_player", "must be 0 or more");
    if (!(d.forceQuitMoneyRate >= 0.0f)) fail("forceQuitMoneyRate", "must be 0 or more");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < d.guildSoDatas.size(); ++i) {
        const GuildSoData& g = d.guildSoDatas[i];
        const std::string path = "guildSoDatas[" + std::to_string(i) + "]";
        // Emptiness is tested first, so several guilds without an id are each reported as empty
        // and not as repeats of one another. Ids must be unique because saved records are matched
        // to guilds by id alone.
        if (g.id.empty())
            fail(path + ".id", "is empty");
        else if (!seen.insert(g.id).second)
            fail(path + ".id", "公会：" + g.id + "重复！");
        if (g.NeedPopVal < 0) fail(path + ".NeedPopVal", "must be 0 or more");
        if (g.needWeeklyLiveTime < 0) fail(path + ".needWeeklyLiveTime", "must be 0 or more");
        // Keeps the weekly settlement consistent: whoever reaches the extra hours has also met the
        // basic ones, so the extra reward never comes together with the punishment. Equal values
        // are allowed and grant both rewards at once.
        if (g.needWeeklyLiveTime_Extra < g.needWeeklyLiveTime)
            fail(path + ".needWeeklyLiveTime_Extra", "must be at least needWeeklyLiveTime");
        if (g.lowPerformanceWeeklyCount < 0)
            fail(path + ".lowPerformanceWeeklyCount", "must be 0 or more");
    }
}

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. The callbacks capture nothing and reach the data through g_loaded.
const engine::Catalogue& GuildCatalogue() {
    static const engine::Catalogue catalogue = engine::ContentCatalogue(
        "guild", g_loaded,
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // The staged object is filled here instead of ins, so a file with errors does not
            // disturb the data in use while it is being read.
            auto& d = g_loaded.Stage();
            auto doc = engine::ReadJsonFile(
                (std::filesystem::path(contentDir) / "guild" / "guilds.json").string(), kShown,
                errors);
            // Without a parsed document the staged data keeps its defaults.
            if (doc) ReadGuildData(*doc, kShown, d, errors);
        },
        nullptr,
        [](engine::DataErrors& errors) {
            // Checks the staged data, and does nothing if there is none.
            if (auto* d = g_loaded.Staged()) CheckGuildData(*d, kShown, errors);
        });
    return catalogue;
}

}  // namespace lifesim
