// Authored-data reading: a reader that remembers which keys were used (so typos are errors),
// an error collector in the "file: path.to.field: problem" form, registries by ID and curves.
#pragma once

#include <functional>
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

// One authored catalogue. Every catalogue is read first, then every one resolves its references,
// then every one runs its checks, so one broken file never hides the problems of the next. Each
// hook runs even when an earlier phase reported errors, and must skip what it could not load.
struct Catalogue {
    std::string name;
    std::function<void(const std::string& contentDir, DataErrors&)> read;  // files into records
    std::function<void(DataErrors&)> resolve;  // IDs into references, also across catalogues
    std::function<void(DataErrors&)> check;    // rules over the resolved records
    std::function<void()> clear;               // forget everything loaded
};

// Runs the three phases over the catalogues in the given order; true when no error was added.
bool LoadCatalogues(const std::vector<const Catalogue*>& catalogues, const std::string& contentDir,
                    DataErrors& errors);
// Clears in reverse order.
void ClearCatalogues(const std::vector<const Catalogue*>& catalogues);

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
