// Authored-data reading: a reader that remembers which keys were used (so typos are errors),
// an error collector in the "file: path.to.field: problem" form, registries by ID, curves, the
// small field readers every catalogue shares, and the phased loading of catalogues.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"

namespace engine {

class DataErrors {
public:
    void Add(std::string_view file, std::string_view path, std::string_view problem);
    bool Empty() const { return lines_.empty(); }
    const std::vector<std::string>& Lines() const { return lines_; }
    void Merge(const DataErrors& other);

private:
    std::vector<std::string> lines_;
};

// Reads one JSON object of an authored file. Every key must be read by someone: Finish() reports
// the keys nobody asked for.
class JsonReader {
public:
    JsonReader(const Json& obj, std::string file, std::string path, DataErrors& errors);
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    const std::string& File() const { return file_; }
    const std::string& PathText() const { return path_; }
    std::string FieldPath(std::string_view key) const;
    DataErrors& Errors() { return errors_; }
    bool Has(std::string_view key) const;
    bool IsObject() const { return ok_; }

    // Required field: an error when missing or of the wrong type.
    template <class T>
    bool Get(std::string_view key, T& out);
    // Optional field: keeps `out` when missing; an error when present with the wrong type.
    template <class T>
    bool Opt(std::string_view key, T& out);
    // The raw value (marked as read), or nullptr.
    const Json* Raw(std::string_view key);
    // Reports an error about one field.
    void Fail(std::string_view key, std::string_view problem);
    void Finish();

private:
    template <class T>
    bool Convert(std::string_view key, const Json& v, T& out);

    const Json& obj_;
    std::string file_;
    std::string path_;
    DataErrors& errors_;
    std::vector<std::string> used_;
    bool ok_ = true;
    bool finished_ = false;
};

// Records of one kind, kept in file order and found by ID.
template <class T>
class Registry {
public:
    // False (and an error) when the ID is empty or already taken.
    bool Add(std::unique_ptr<T> rec, const std::string& id, std::string_view file,
             std::string_view path, DataErrors& errors) {
        if (id.empty()) {
            errors.Add(file, path, "ID is empty");
            return false;
        }
        if (byId_.count(id)) {
            errors.Add(file, path, "duplicate ID \"" + id + "\"");
            return false;
        }
        byId_[id] = rec.get();
        order_.push_back(std::move(rec));
        return true;
    }
    T* Find(std::string_view id) const {
        auto it = byId_.find(std::string(id));
        return it == byId_.end() ? nullptr : it->second;
    }
    std::size_t Size() const { return order_.size(); }
    auto begin() const { return order_.begin(); }
    auto end() const { return order_.end(); }
    void Clear() {
        byId_.clear();
        order_.clear();
    }

private:
    std::map<std::string, T*, std::less<>> byId_;
    std::vector<std::unique_ptr<T>> order_;
};

// A designer's curve: keyframes, linear between keys, the first/last key's value outside them.
class Curve {
public:
    struct Key {
        float x = 0;
        float y = 0;
    };
    Curve() = default;
    explicit Curve(std::vector<Key> keys);
    float Evaluate(float x) const;
    bool Empty() const { return keys_.empty(); }
    const std::vector<Key>& Keys() const { return keys_; }

    // Reads [[x, y], ...] (keys sorted by x, at least one).
    static bool Read(const Json& v, Curve& out, std::string& problem);

private:
    std::vector<Key> keys_;
};

// Reads every "*.json" of a folder in name order; errors for unreadable files.
std::vector<std::pair<std::string, Json>> ReadJsonFolder(const std::string& dir,
                                                         const std::string& shownPrefix,
                                                         DataErrors& errors);
std::optional<Json> ReadJsonFile(const std::string& path, const std::string& shownName,
                                 DataErrors& errors);

// The path shown for the `i`-th record of a list: its ID when it has one, else "list[i]".
std::string RecordPath(const Json& record, std::string_view list, std::size_t i);

// A colour as authored: "#rrggbb", or six hex digits without the '#'.
bool IsHexColor(std::string_view text, bool withHash = true);
// A colour field: kept when missing (an error when `required`), an error when not a colour.
bool ReadColor(JsonReader& r, std::string_view key, std::string& out, bool withHash = true,
               bool required = false);

// A list of texts; kept when missing, an error ("expected a list of <what>") when not one.
bool ReadTextList(JsonReader& r, std::string_view key, std::vector<std::string>& out,
                  std::string_view what = "texts");

// The top-level list `key` of a file: null (and an error) when the file is no object or the
// list is missing or no list. Other keys of the file are unknown keys.
const Json* ReadTopList(const Json& doc, const std::string& file, std::string_view key,
                        DataErrors& errors);

// One member of an enum table: its authored name and its value (whose number is also accepted).
template <class E>
struct EnumName {
    const char* name;
    E value;
};
// Reads an enum field written as a member name or its number; kept when missing. Anything else
// is refused with "expected <expected>".
template <class E>
bool ReadEnum(JsonReader& r, std::string_view key, std::initializer_list<EnumName<E>> names, E& out,
              std::string_view expected);

// Sections a catalogue allows once across all its files ("panel", "playerBag", ...).
class OnceSections {
public:
    // True the first time; later files get "is already given in <first file>".
    bool Claim(const std::string& file, const std::string& key, DataErrors& errors);
    bool Has(const std::string& key) const { return first_.count(key) != 0; }
    void Clear() { first_.clear(); }

private:
    std::map<std::string, std::string> first_;
};

// The loaded data of one catalogue: read into a staged copy, which becomes the running
// program's (`ins`) only once every catalogue loaded cleanly. `ins` never sees half a load.
template <class T>
class LoadedContent {
public:
    explicit LoadedContent(T*& ins) : ins_(ins) {}
    // A fresh staged copy to read into (the running data stays as it is).
    T& Stage() {
        staged_ = std::make_unique<T>();
        return *staged_;
    }
    T* Staged() const { return staged_.get(); }
    // The data a reference resolves against: the staged copy while a load runs, else `ins`.
    T* Latest() const { return staged_ ? staged_.get() : ins_; }
    std::unique_ptr<T> TakeStaged() { return std::move(staged_); }
    // Ends a load: with `install` the staged copy replaces the running data, else it is dropped.
    void Finish(bool install) {
        if (install && staged_) {
            owned_ = std::move(staged_);
            ins_ = owned_.get();
        }
        staged_.reset();
    }
    void Clear() {
        ins_ = nullptr;
        owned_.reset();
        staged_.reset();
    }

private:
    T*& ins_;
    std::unique_ptr<T> owned_;
    std::unique_ptr<T> staged_;
};

// One authored catalogue. Every catalogue is read first, then every one resolves its references,
// then every one runs its checks, so one broken file never hides the problems of the next. Each
// hook runs even when an earlier phase reported errors, and must skip what it could not load.
struct Catalogue {
    std::string name;
    std::function<void(const std::string& contentDir, DataErrors&)> read;  // files into records
    std::function<void(DataErrors&)> resolve;  // IDs into references, also across catalogues
    std::function<void(DataErrors&)> check;    // rules over the resolved records
    std::function<void()> clear;               // forget everything loaded
    // Ends a load: with `install` (no catalogue reported a problem) what was read becomes the
    // running program's data, else it is dropped and the running data stays.
    std::function<void(bool install)> finish;
};

// A catalogue that reads into one LoadedContent: clearing and finishing the load go to it.
template <class T>
Catalogue ContentCatalogue(std::string name, LoadedContent<T>& content,
                           std::function<void(const std::string&, DataErrors&)> read,
                           std::function<void(DataErrors&)> resolve = nullptr,
                           std::function<void(DataErrors&)> check = nullptr) {
    // A phase with nothing to do is a no-op, so a caller may run any hook it holds.
    const auto none = [](DataErrors&) {};
    return Catalogue{std::move(name),
                     std::move(read),
                     resolve ? std::move(resolve) : none,
                     check ? std::move(check) : none,
                     [&content] { content.Clear(); },
                     [&content](bool install) { content.Finish(install); }};
}

// A catalogue whose load is one loader object: `read` makes `load` and reads every file into
// it, the loader's Resolve() and Check() run with the errors of their phase (SetErrors), and
// the loader is dropped when the load finishes, before `finish` installs or drops the data.
template <class Loader>
Catalogue LoaderCatalogue(std::string name, std::unique_ptr<Loader>& load,
                          std::function<void(const std::string&, DataErrors&)> read,
                          std::function<void()> clear, std::function<void(bool)> finish) {
    return Catalogue{std::move(name),
                     std::move(read),
                     [&load](DataErrors& errors) {
                         if (!load) return;
                         load->SetErrors(errors);
                         load->Resolve();
                     },
                     [&load](DataErrors& errors) {
                         if (!load) return;
                         load->SetErrors(errors);
                         load->Check();
                     },
                     std::move(clear),
                     [&load, finish = std::move(finish)](bool install) {
                         load.reset();
                         if (finish) finish(install);
                     }};
}

// Runs the three phases over the catalogues in the given order, then finishes every one;
// true (and the data installed) when no error was added.
bool LoadCatalogues(const std::vector<const Catalogue*>& catalogues, const std::string& contentDir,
                    DataErrors& errors);
// Clears in reverse order.
void ClearCatalogues(const std::vector<const Catalogue*>& catalogues);

template <class E>
bool ReadEnum(JsonReader& r, std::string_view key, std::initializer_list<EnumName<E>> names, E& out,
              std::string_view expected) {
    const Json* v = r.Raw(key);
    if (!v) return true;
    for (const auto& n : names) {
        if ((v->is_string() && v->get<std::string>() == n.name) ||
            (v->is_number_integer() && v->get<long long>() == static_cast<long long>(n.value))) {
            out = n.value;
            return true;
        }
    }
    r.Fail(key, "expected " + std::string(expected));
    return false;
}

template <class T>
bool JsonReader::Convert(std::string_view key, const Json& v, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) return Fail(key, "expected true or false"), false;
        out = v.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!v.is_number_integer()) return Fail(key, "expected a whole number"), false;
        out = v.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) return Fail(key, "expected a number"), false;
        out = v.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) return Fail(key, "expected a text"), false;
        out = v.get<std::string>();
    } else if constexpr (std::is_same_v<T, Curve>) {
        std::string problem;
        if (!Curve::Read(v, out, problem)) return Fail(key, problem), false;
    } else {
        try {
            out = v.get<T>();
        } catch (const std::exception&) {
            return Fail(key, "has the wrong type"), false;
        }
    }
    return true;
}

template <class T>
bool JsonReader::Get(std::string_view key, T& out) {
    if (!ok_) return false;
    auto it = obj_.find(key);
    if (it == obj_.end()) {
        Fail(key, "is missing");
        return false;
    }
    used_.emplace_back(key);
    return Convert(key, *it, out);
}

template <class T>
bool JsonReader::Opt(std::string_view key, T& out) {
    if (!ok_) return false;
    auto it = obj_.find(key);
    if (it == obj_.end()) return true;
    used_.emplace_back(key);
    return Convert(key, *it, out);
}

}  // namespace engine
