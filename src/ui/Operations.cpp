// Game operations by name.
#include "ui/Operations.h"

#include <exception>
#include <map>

#include "engine/Log.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

struct Entry {
    Operations::Fn fn;
    Operations::Check check;
};

// Ensures that the a.get<std::string>() calls below receive a string. An empty result means
// accepted, as for every Check.
std::string NeedsText(const engine::Json& args) {
    return args.is_string() ? std::string() : std::string("expects a text as its args");
}

// The table is built on the first call from anywhere, so the built-in operations are in place
// before Register can add or replace one. The transparent std::less<> lets find() take a
// string_view without building a string.
std::map<std::string, Entry, std::less<>>& Table() {
    static std::map<std::string, Entry, std::less<>> table = [] {
        std::map<std::string, Entry, std::less<>> t;
        t["warn"] = {[](const engine::Json& a) { WarningController::Warn(a.get<std::string>()); },
                     NeedsText};
        t["info"] = {[](const engine::Json& a) { WarningController::Info(a.get<std::string>()); },
                     NeedsText};
        t["tip"] = {[](const engine::Json& a) { WarningController::Tip(a.get<std::string>()); },
                    NeedsText};
        return t;
    }();
    return table;
}

}  // namespace

// The last registration of a name wins, even over a built-in one. Without a check, all arguments
// are accepted.
void Operations::Register(const std::string& name, Fn fn, Check check) {
    Table()[name] = Entry{std::move(fn), std::move(check)};
}

bool Operations::Has(std::string_view name) {
    return Table().find(name) != Table().end();
}

std::string Operations::CheckArgs(std::string_view name, const engine::Json& args) {
    auto it = Table().find(name);
    if (it == Table().end()) return "unknown operation \"" + std::string(name) + "\"";
    return it->second.check ? it->second.check(args) : std::string();
}

bool Operations::Run(std::string_view name, const engine::Json& args) {
    auto it = Table().find(name);
    if (it == Table().end()) {
        engine::Log::Error("operation \"" + std::string(name) + "\" is not defined");
        return false;
    }
    // A copy: the operation may register or replace operations itself.
    Entry entry = it->second;
    // Arguments are checked again here, because Run can be called directly and the operation may
    // have been replaced since its data was read.
    if (std::string problem = entry.check ? entry.check(args) : std::string(); !problem.empty()) {
        engine::Log::Error("operation \"" + std::string(name) + "\": " + problem);
        return false;
    }
    try {
        // An exception thrown here is logged and turned into false, so one failing operation does
        // not stop the button or dialogue that called it.
        entry.fn(args);
    } catch (const std::exception& e) {
        engine::Log::Error("operation \"" + std::string(name) + "\" failed: " + e.what());
        return false;
    }
    return true;
}

// The names come out sorted, since the table is an ordered map.
std::vector<std::string> Operations::Names() {
    std::vector<std::string> out;
    for (auto& [name, entry] : Table()) out.push_back(name);
    return out;
}

// An empty call does nothing quietly, whereas Operations::Run would log an unknown name. The
// result is dropped, as failures are already logged there.
void OperationCall::Run() const {
    if (!Empty()) Operations::Run(op, args);
}

// Fills a local call first, so `out` keeps its old value whenever this returns false.
bool OperationCall::Read(const engine::Json& v, const std::string& file, const std::string& path,
                         engine::DataErrors& errors, OperationCall& out) {
    engine::JsonReader r(v, file, path, errors);
    if (!r.IsObject()) return false;
    OperationCall call;
    bool ok = r.Get("op", call.op);
    // Missing args are not an error in themselves; the operation's check decides. {"op": "warn"}
    // is refused because its default value is no text.
    if (const engine::Json* a = r.Raw("args")) call.args = *a;
    r.Finish();
    if (!ok) return false;
    if (std::string problem = Operations::CheckArgs(call.op, call.args); !problem.empty()) {
        r.Fail("op", problem);
        return false;
    }
    out = std::move(call);
    return true;
}

}  // namespace lifesim
