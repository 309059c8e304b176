// Reading and checking the effect recipes and the tunes.
#include "settings/AudioData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace lifesim {

namespace {

// Reads the effect and tune files into a staged bank, checks the references between them there,
// and copies the result over the global bank only when the catalogue's last callback is told to
// install. Problems are collected in the error list with the path of the offending key, and
// reading goes on with the next effect or tune, so one load can report many of them. The
// catalogue's callbacks share the staged bank, so reading has to come before checking, and
// checking before the install step that releases it.
const char* const kEffects = "data/audio/effects.json";
const char* const kTunes = "data/audio/tunes.json";
// Filled by the catalogue's read callback and reset by its install callback; null at other times,
// which the callbacks test before using it.
std::unique_ptr<AudioBankData> g_stagedAudio;

bool IsWave(const std::string& w) {
    return w == "sine" || w == "square" || w == "triangle" || w == "sawtooth" || w == "noise";
}

bool IsFilter(const std::string& f) {
    return f == "lowpass" || f == "highpass" || f == "bandpass";
}

// Both bounds are inclusive. The type test comes first, so a string or null is refused before get
// would try to convert it.
bool Number(const engine::Json& v, double lo, double hi) {
    return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= lo &&
           v.get<double>() <= hi;
}

// One voice of an effect; returns the second it ends at (negative when it is refused).
double CheckVoice(const engine::Json& v, const std::string& path, engine::DataErrors& errors) {
    // The -1 it returns is the refusal mark that ReadEffects tests for. An empty key reports the
    // voice itself rather than one of its members.
    auto fail = [&](const std::string& key, const std::string& problem) {
        errors.Add(kEffects, path + (key.empty() ? "" : "." + key), problem);
        return -1.0;
    };
    if (!v.is_object()) return fail("", "must be a voice object");
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "wave" && it.key() != "f" && it.key() != "at" && it.key() != "dur" &&
            it.key() != "gain" && it.key() != "filter")
            return fail(it.key(), "unknown key");
    // The order of the tests matters: the key must exist before it is indexed in a const document,
    // and must be a string before it is read as one.
    if (!v.contains("wave") || !v["wave"].is_string() || !IsWave(v["wave"].get<std::string>()))
        return fail("wave", "must be sine, square, triangle, sawtooth or noise");
    const engine::Json* f = v.contains("f") ? &v["f"] : nullptr;
    if (!f || !f->is_array() || f->size() != 2 || !Number((*f)[0], 20, 20000) ||
        !Number((*f)[1], 20, 20000))
        return fail("f", "must be [start, end] frequencies from 20 to 20000 Hz");
    if (!v.contains("dur") || !Number(v["dur"], 0.005, 4))
        return fail("dur", "must be 0.005 to 4 seconds");
    if (!v.contains("gain") || !Number(v["gain"], 0.0001, 1)) return fail("gain", "must be 0 to 1");
    if (v.contains("at") && !Number(v["at"], 0, 4)) return fail("at", "must be 0 to 4 seconds");
    if (v.contains("filter") &&
        (!v["filter"].is_string() || !IsFilter(v["filter"].get<std::string>())))
        return fail("filter", "must be lowpass, highpass or bandpass");
    // A voice without "at" starts at 0. With at 0.1 and dur 0.25 it ends at 0.35 seconds.
    return v.value("at", 0.0) + v["dur"].get<double>();
}

// Works in two passes: recipes with their own voices go into the bank first, then the "like"
// entries are copied from them. An effect may therefore name one that stands later in the file.
void ReadEffects(const std::string& contentDir, AudioBankData& d, engine::DataErrors& errors) {
    auto doc = engine::ReadJsonFile(
        (std::filesystem::path(contentDir) / "audio" / "effects.json").string(), kEffects, errors);
    if (!doc) return;
    if (!doc->is_object() || !doc->contains("effects") || !(*doc)["effects"].is_object()) {
        errors.Add(kEffects, "effects", "must be an object of effect id to recipe");
        return;
    }
    const engine::Json& all = (*doc)["effects"];
    // "like" names another effect's recipe; it is copied once every recipe is read.
    std::map<std::string, std::string> likes;
    for (auto it = all.begin(); it != all.end(); ++it) {
        const std::string path = "effects." + it.key();
        const engine::Json& e = it.value();
        // The equality refuses an entry that has both keys or neither, and the size test refuses
        // an extra key beside the one allowed.
        if (!e.is_object() || (e.contains("like") == e.contains("voices")) || e.size() != 1) {
            errors.Add(kEffects, path, "must be {\"voices\": [...]} or {\"like\": ID}");
            continue;
        }
        if (e.contains("like")) {
            if (!e["like"].is_string()) {
                errors.Add(kEffects, path + ".like", "must be an effect id");
                continue;
            }
            likes[it.key()] = e["like"].get<std::string>();
            continue;
        }
        const engine::Json& voices = e["voices"];
        if (!voices.is_array() || voices.empty() || voices.size() > 12) {
            errors.Add(kEffects, path + ".voices", "must list 1 to 12 voices");
            continue;
        }
        double end = 0;
        bool ok = true;
        for (std::size_t i = 0; i < voices.size(); ++i) {
            // CheckVoice runs before ok is looked at, so the voices after a bad one are still
            // checked and reported.
            double t = CheckVoice(voices[i], path + ".voices[" + std::to_string(i) + "]", errors);
            ok = ok && t >= 0;
            // Voices may overlap, so the effect lasts until the latest end, not for the sum:
            // voices ending at 0.35 and 0.2 give 0.35 seconds.
            end = std::max(end, t);
        }
        if (ok) d.effects[it.key()] = {voices, static_cast<float>(end)};
    }
    for (const auto& [id, target] : likes) {
        auto found = d.effects.find(target);
        // Chains are refused through likes.count. Copies land in the same map during this loop, so
        // without that test a "like" of a "like" would work or fail by the sort order of the ids:
        // "b" like "a" would find the copy already made for "a", while "a" like "b" would find
        // nothing.
        if (found == d.effects.end() || likes.count(target)) {
            errors.Add(kEffects, "effects." + id + ".like",
                       "\"" + target + "\" is not an effect with its own voices");
            continue;
        }
        d.effects[id] = found->second;
    }
}

// [[semitones above the root or null for a rest, beats], ...]; returns the beats (negative when
// refused).
double CheckLine(const engine::Json& line, const std::string& path, engine::DataErrors& errors) {
    // An empty line is refused and each note lasts at least 0.125 beats, so an accepted line
    // returns more than 0 and can't be confused with a refusal.
    if (!line.is_array() || line.empty()) {
        errors.Add(kTunes, path, "must list [semitones or null, beats] notes");
        return -1;
    }
    double beats = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const engine::Json& n = line[i];
        if (!n.is_array() || n.size() != 2 || !(n[0].is_null() || Number(n[0], -36, 36)) ||
            !Number(n[1], 0.125, 16)) {
            errors.Add(kTunes, path + "[" + std::to_string(i) + "]",
                       "must be [semitones from -36 to 36 or null, beats from 0.125 to 16]");
            return -1;
        }
        // Rests count towards the length too: [[0, 1], [null, 0.5], [7, 2.5]] gives 4 beats.
        beats += n[1].get<double>();
    }
    return beats;
}

// Checks the instrument under `key` and stops at its first problem. Wave and gain are required,
// the rest may be left out. Unlike an effect voice, an instrument can't use noise, and its filter
// is a cut-off frequency instead of a filter kind.
bool CheckInstrument(const engine::Json& t, const char* key, const std::string& path,
                     engine::DataErrors& errors) {
    const std::string at = path + "." + key;
    if (!t.contains(key)) {
        errors.Add(kTunes, at, "is missing");
        return false;
    }
    const engine::Json& i = t[key];
    auto fail = [&](const std::string& k, const std::string& problem) {
        errors.Add(kTunes, at + "." + k, problem);
        return false;
    };
    if (!i.is_object()) return fail("", "must be an instrument object");
    for (auto it = i.begin(); it != i.end(); ++it)
        if (it.key() != "wave" && it.key() != "gain" && it.key() != "attack" &&
            it.key() != "release" && it.key() != "filter")
            return fail(it.key(), "unknown key");
    if (!i.contains("wave") || !i["wave"].is_string() || !IsWave(i["wave"].get<std::string>()) ||
        i["wave"] == "noise")
        return fail("wave", "must be sine, square, triangle or sawtooth");
    if (!i.contains("gain") || !Number(i["gain"], 0.0001, 1)) return fail("gain", "must be 0 to 1");
    if (i.contains("attack") && !Number(i["attack"], 0.001, 2))
        return fail("attack", "must be 0.001 to 2 seconds");
    if (i.contains("release") && !Number(i["release"], 0.01, 4))
        return fail("release", "must be 0.01 to 4 seconds");
    if (i.contains("filter") && !Number(i["filter"], 100, 20000))
        return fail("filter", "must be a low-pass cut-off from 100 to 20000 Hz");
    return true;
}

void ReadTunes(const std::string& contentDir, AudioBankData& d, engine::DataErrors& errors) {
    auto doc = engine::ReadJsonFile(
        (std::filesystem::path(contentDir) / "audio" / "tunes.json").string(), kTunes, errors);
    if (!doc) return;
    engine::JsonReader r(*doc, kTunes, "", errors);
    r.Opt("nightTune", d.nightTune);
    r.Opt("nightFrom", d.nightFrom);
    r.Opt("nightUntil", d.nightUntil);
    const engine::Json* tunes = r.Raw("tunes");
    const engine::Json* scenes = r.Raw("sceneTunes");
    r.Finish();
    // A bad hour is recorded but doesn't stop the reading, so the tunes below are still checked.
    if (d.nightFrom < 0 || d.nightFrom > 23) errors.Add(kTunes, "nightFrom", "must be 0 to 23");
    if (d.nightUntil < 0 || d.nightUntil > 23) errors.Add(kTunes, "nightUntil", "must be 0 to 23");
    if (!tunes || !tunes->is_object()) {
        errors.Add(kTunes, "tunes", "must be an object of music id to tune");
        return;
    }
    for (auto it = tunes->begin(); it != tunes->end(); ++it) {
        const std::string path = "tunes." + it.key();
        const engine::Json& t = it.value();
        if (!t.is_object()) {
            errors.Add(kTunes, path, "must be a tune object");
            continue;
        }
        // Gathers the result over the whole tune instead of leaving at the first problem, so that
        // one load reports its bad keys, numbers and instruments together.
        bool ok = true;
        for (auto k = t.begin(); k != t.end(); ++k)
            if (k.key() != "bpm" && k.key() != "root" && k.key() != "lead" && k.key() != "bass" &&
                k.key() != "melody" && k.key() != "bassline") {
                errors.Add(kTunes, path + "." + k.key(), "unknown key");
                ok = false;
            }
        if (!t.contains("bpm") || !Number(t["bpm"], 30, 240)) {
            errors.Add(kTunes, path + ".bpm", "must be 30 to 240 beats a minute");
            ok = false;
        }
        if (!t.contains("root") || !Number(t["root"], 40, 2000)) {
            errors.Add(kTunes, path + ".root", "must be a frequency from 40 to 2000 Hz");
            ok = false;
        }
        // The call stands left of && so that it runs, and reports, even when ok is already false.
        ok = CheckInstrument(t, "lead", path, errors) && ok;
        ok = CheckInstrument(t, "bass", path, errors) && ok;
        // For a missing line the comma expression records the error and then yields -1, the same
        // mark CheckLine returns for a refused one.
        double melody = t.contains("melody")
                            ? CheckLine(t["melody"], path + ".melody", errors)
                            : (errors.Add(kTunes, path + ".melody", "is missing"), -1);
        double bass = t.contains("bassline")
                          ? CheckLine(t["bassline"], path + ".bassline", errors)
                          : (errors.Add(kTunes, path + ".bassline", "is missing"), -1);
        // Compared only when both lines were accepted, as -1 is no length. The small tolerance
        // absorbs rounding in the sums; a melody of 16 beats over a bassline of 15.5 is refused.
        if (melody >= 0 && bass >= 0 && std::abs(melody - bass) > 1e-6) {
            errors.Add(kTunes, path + ".bassline",
                       "lasts " + std::to_string(bass) + " beats but the melody " +
                           std::to_string(melody) + ": the loop would drift");
            ok = false;
        }
        if (ok && melody > 0) d.tunes[it.key()] = t;
    }
    // The scene list may be absent without an error.
    if (scenes) {
        if (!scenes->is_array()) {
            errors.Add(kTunes, "sceneTunes", "must list {scene, music, city}");
            return;
        }
        for (std::size_t i = 0; i < scenes->size(); ++i) {
            engine::JsonReader s((*scenes)[i], kTunes, "sceneTunes[" + std::to_string(i) + "]",
                                 errors);
            std::string scene;
            AudioBankData::SceneTune st;
            s.Get("scene", scene);
            s.Get("music", st.music);
            s.Opt("city", st.city);
            s.Finish();
            // An entry without a scene name is not stored, and a scene listed twice keeps its last
            // entry.
            if (!scene.empty()) d.sceneTunes[scene] = st;
        }
    }
}

// Needs both files read, since it looks at what was accepted: a required effect whose recipe was
// refused is reported here as missing, besides its own error.
void Check(const AudioBankData& d, engine::DataErrors& errors) {
    for (const auto& id : RequiredEffects())
        if (!d.HasEffect(id))
            errors.Add(kEffects, "effects." + id, "is missing (the game plays it)");
    for (const auto& id : RequiredTunes())
        if (!d.HasTune(id)) errors.Add(kTunes, "tunes." + id, "is missing");
    if (!d.HasTune(d.nightTune))
        errors.Add(kTunes, "nightTune", "\"" + d.nightTune + "\" is not a tune");
    for (const auto& [scene, st] : d.sceneTunes)
        if (!d.HasTune(st.music))
            errors.Add(kTunes, "sceneTunes." + scene, "\"" + st.music + "\" is not a tune");
}

}  // namespace

AudioBankData& AudioBankData::Global() {
    // Installing assigns into this one object, so a reference to the bank stays valid across a
    // reload, but iterators and references to its entries do not.
    static AudioBankData d;
    return d;
}

float AudioBankData::EffectSeconds(const std::string& id) const {
    auto it = effects.find(id);
    // An unknown id counts as 0 seconds, which leaves an AudioGo with just its one-second minimum.
    return it == effects.end() ? 0.0f : it->second.seconds;
}

bool AudioBankData::NightHour(int hour) const {
    // Equal hours mean no night at all, not a whole day of it.
    if (nightFrom == nightUntil) return false;
    if (nightFrom < nightUntil) return hour >= nightFrom && hour < nightUntil;
    // The night runs past midnight: from 20 until 6, the hours 23 and 3 are night, while 6 and 12
    // are not. The first hour belongs to the night and the last does not.
    return hour >= nightFrom || hour < nightUntil;
}

// Gives the voices and tunes only; lengths, night hours and scene tunes are left out. A "like"
// effect appears with its full voices, as it was resolved during reading.
std::string AudioBankData::ClientJson() const {
    engine::Json e = engine::Json::object(), t = engine::Json::object();
    for (const auto& [id, fx] : effects) e[id] = fx.voices;
    for (const auto& [id, tune] : tunes) t[id] = tune;
    return engine::Json{{"effects", e}, {"tunes", t}}.dump();
}

// Check reports each id here that the staged bank lacks, so a new name needs a recipe in the
// effects file as well.
const std::vector<std::string>& RequiredEffects() {
    // tap..footsteps are the game's own; the rest are the names panels, messages, actions and
    // count-downs already play.
    static const std::vector<std::string> ids = {
        "tap",  "confirm", "warning", "door",   "coin", "footsteps", "click", "warn",
        "info", "tip",     "pop",     "swoosh", "open", "close",     "tick",  "start"};
    return ids;
}

// Check holds the tunes to this list in the same way; further tunes in the file are allowed.
const std::vector<std::string>& RequiredTunes() {
    static const std::vector<std::string> ids = {"home",  "town", "shop",
                                                 "night", "park", "district"};
    return ids;
}

const engine::Catalogue& AudioCatalogue() {
    static const engine::Catalogue catalogue{
        "audio",
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // Each load starts from a fresh bank, so nothing from an earlier read is mixed in.
            g_stagedAudio = std::make_unique<AudioBankData>();
            ReadEffects(contentDir, *g_stagedAudio, errors);
            ReadTunes(contentDir, *g_stagedAudio, errors);
        },
        nullptr,
        [](engine::DataErrors& errors) {
            if (g_stagedAudio) Check(*g_stagedAudio, errors);
        },
        [] { AudioBankData::Global() = AudioBankData{}; },
        [](bool install) {
            // Without install the staged bank is dropped and this step leaves the global one as it
            // was. The reset happens either way, so a later check can't see old data.
            if (install && g_stagedAudio) AudioBankData::Global() = *g_stagedAudio;
            g_stagedAudio.reset();
        }};
    return catalogue;
}

}  // namespace lifesim
