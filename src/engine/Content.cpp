// Authored-data reading helpers.
#include "engine/Content.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

void DataErrors::Add(std::string_view file, std::string_view path, std::string_view problem) {
    std::string line(file);
    line += ": ";
    // An empty path stands for the file as a whole: Add("a.json", "", "cannot be read") gives
    // "a.json: (top): cannot be read".
    line += path.empty() ? std::string_view("(top)") : path;
    line += ": ";
    line += problem;
    lines_.push_back(std::move(line));
}

void DataErrors::Merge(const DataErrors& other) {
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
}

JsonReader::JsonReader(const Json& obj, std::string file, std::string path, DataErrors& errors)
    : obj_(obj), file_(std::move(file)), path_(std::move(path)), errors_(errors) {
    // A value of the wrong shape is reported once, here. With ok_ false the lookups then fail
    // without a message and Finish() does nothing, so one mistake gives one error. The reader
    // keeps a reference to the value, which must outlive it.
    if (!obj_.is_object()) {
        errors_.Add(file_, path_, "expected an object");
        ok_ = false;
    }
}

std::string JsonReader::FieldPath(std::string_view key) const {
    if (path_.empty()) return std::string(key);
    return path_ + "." + std::string(key);
}

bool JsonReader::Has(std::string_view key) const {
    // Asking does not mark the key as read: a key that is only tested here is still reported by
    // Finish().
    return ok_ && obj_.contains(key);
}

const Json* JsonReader::Raw(std::string_view key) {
    if (!ok_) return nullptr;
    auto it = obj_.find(key);
    if (it == obj_.end()) return nullptr;
    // Marked before anyone looks at the value, so a field of the wrong type is not reported a
    // second time as an unknown key.
    used_.emplace_back(key);
    return &*it;
}

void JsonReader::Fail(std::string_view key, std::string_view problem) {
    errors_.Add(file_, FieldPath(key), problem);
}

void JsonReader::Finish() {
    // The flag keeps a second call from listing the same unknown keys again.
    if (!ok_ || finished_) return;
    finished_ = true;
    for (auto it = obj_.begin(); it != obj_.end(); ++it) {
        if (std::find(used_.begin(), used_.end(), it.key()) == used_.end()) {
            Fail(it.key(), "unknown key");
        }
    }
}

Curve::Curve(std::vector<Key> keys) : keys_(std::move(keys)) {}

float Curve::Evaluate(float x) const {
    if (keys_.empty()) return 0.0f;
    // NaN compares false with every key: treat it as before the first one.
    if (!(x > keys_.front().x)) return keys_.front().y;
    if (x >= keys_.back().x) return keys_.back().y;
    // Here x lies strictly between the first and last key, so hi is neither begin() nor end() and
    // hi - 1 exists. With keys (0,0) and (2,10), x = 0.5 gives 0 + 10 * 0.25 = 2.5. Where keys
    // share an x, the last of them counts at exactly that x.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), x,
                               [](float v, const Key& k) { return v < k.x; });
    auto lo = hi - 1;
    float span = hi->x - lo->x;
    if (span <= 0.0f) return hi->y;
    return lo->y + (hi->y - lo->y) * ((x - lo->x) / span);
}

bool Curve::Read(const Json& v, Curve& out, std::string& problem) {
    if (!v.is_array() || v.empty()) {
        problem = "a curve needs at least one key [x, y]";
        return false;
    }
    std::vector<Key> keys;
    for (const auto& k : v) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
            problem = "a curve key must be [x, y]";
            return false;
        }
        Key key{k[0].get<float>(), k[1].get<float>()};
        // Only a step backwards is refused. Two keys with equal x are allowed and make the curve
        // jump there.
        if (!keys.empty() && key.x < keys.back().x) {
            problem = "curve keys must be sorted by x";
            return false;
        }
        keys.push_back(key);
    }
    // Assigned only after every key passed, so a refused curve leaves the caller's old one in
    // place.
    out = Curve(std::move(keys));
    return true;
}

std::optional<Json> ReadJsonFile(const std::string& path, const std::string& shownName,
                                 DataErrors& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.Add(shownName, "", "cannot be read");
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return Json::parse(ss.str());
    } catch (const Json::exception& e) {  // also number overflow (1e999), not only syntax
        errors.Add(shownName, "", std::string("is not valid JSON: ") + e.what());
        return std::nullopt;
    }
}

std::vector<std::pair<std::string, Json>> ReadJsonFolder(const std::string& dir,
                                                         const std::string& shownPrefix,
                                                         DataErrors& errors) {
    std::vector<std::pair<std::string, Json>> out;
    std::error_code ec;
    // A missing folder is no error: the caller gets an empty list.
    if (!std::filesystem::is_directory(dir, ec)) return out;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order. Sorting makes records load, and duplicates get
    // reported, in the same order on every run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string shown = shownPrefix + f.filename().string();
        // A file that fails has already added its error and is left out; the remaining files are
        // still read.
        if (auto j = ReadJsonFile(f.string(), shown, errors))
            out.emplace_back(shown, std::move(*j));
    }
    return out;
}

std::string RecordPath(const Json& record, std::string_view list, std::size_t i) {
    if (record.is_object()) {
        auto it = record.find("ID");
        // An ID that is empty or not a text is no use in a message, so the position is shown
        // instead: the third record of "items" becomes "items[2]".
        if (it != record.end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    }
    return std::string(list) + "[" + std::to_string(i) + "]";
}

bool IsHexColor(std::string_view text, bool withHash) {
    if (withHash) {
        if (text.empty() || text[0] != '#') return false;
        text.remove_prefix(1);
    }
    // The length is tested after the '#' is gone, so "#12ab9F" passes and the short form "#fff"
    // does not. The cast is needed because isxdigit is undefined for negative char values.
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

bool ReadColor(JsonReader& r, std::string_view key, std::string& out, bool withHash,
               bool required) {
    if (!r.Has(key)) {
        if (required) r.Fail(key, "is missing");
        // An optional colour that is missing counts as success, with `out` untouched.
        return !required;
    }
    // Read into a local first, so a text that is no colour never reaches `out`. An accepted colour
    // is stored as written, with its '#' if it has one.
    std::string v;
    if (!r.Opt(key, v)) return false;
    if (!IsHexColor(v, withHash)) {
        r.Fail(key, withHash ? "expected a colour \"#rrggbb\"" : "expected six hex digits");
        return false;
    }
    out = v;
    return true;
}

bool ReadTextList(JsonReader& r, std::string_view key, std::vector<std::string>& out,
                  std::string_view what) {
    const Json* v = r.Raw(key);
    if (!v) return true;
    // Texts are gathered aside, so one wrong element refuses the whole list and `out` keeps its
    // old content.
    std::vector<std::string> list;
    bool ok = v->is_array();
    if (ok) {
        for (const auto& e : *v) {
            if (!e.is_string()) {
                ok = false;
                break;
            }
            list.push_back(e.get<std::string>());
        }
    }
    if (!ok) {
        r.Fail(key, "expected a list of " + std::string(what));
        return false;
    }
    out = std::move(list);
    return true;
}

const Json* ReadTopList(const Json& doc, const std::string& file, std::string_view key,
                        DataErrors& errors) {
    JsonReader top(doc, file, "", errors);
    if (!top.IsObject()) return nullptr;
    const Json* list = top.Raw(key);
    // Runs before the list is judged, so a misspelt list name shows up both as an unknown key and
    // as the missing one.
    top.Finish();
    if (!list) {
        errors.Add(file, key, "is missing");
        return nullptr;
    }
    if (!list->is_array()) {
        errors.Add(file, key, "expected a list");
        return nullptr;
    }
    // Points into `doc`, which must stay alive while the list is used.
    return list;
}

bool OnceSections::Claim(const std::string& file, const std::string& key, DataErrors& errors) {
    // emplace leaves an existing entry alone, so it->second still names the first file, even after
    // several refused claims.
    auto [it, fresh] = first_.emplace(key, file);
    if (!fresh) errors.Add(file, key, "is already given in " + it->second);
    return fresh;
}

bool LoadCatalogues(const std::vector<const Catalogue*>& catalogues, const std::string& contentDir,
                    DataErrors& errors) {
    // The collector may already hold errors from elsewhere, so only lines added during this load
    // decide the result.
    const std::size_t before = errors.Lines().size();
    for (const Catalogue* c : catalogues)
        if (c->read) c->read(contentDir, errors);
    for (const Catalogue* c : catalogues)
        if (c->resolve) c->resolve(errors);
    for (const Catalogue* c : catalogues)
        if (c->check) c->check(errors);
    const bool clean = errors.Lines().size() == before;
    // Every catalogue gets the same verdict, so either all install their data or none does.
    for (const Catalogue* c : catalogues)
        if (c->finish) c->finish(clean);
    return clean;
}

void ClearCatalogues(const std::vector<const Catalogue*>& catalogues) {
    for (auto it = catalogues.rbegin(); it != catalogues.rend(); ++it)
        if ((*it)->clear) (*it)->clear();
}

}  // namespace engine
