// Game operations by name, so that authored data (scene buttons, dialogue flowcharts) can say what
// happens when something is confirmed: {"op": "info", "args": "已确认"}.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Content.h"
#include "engine/Json.h"

namespace lifesim {

class Operations {
public:
    using Fn = std::function<void(const engine::Json& args)>;
    // Checks authored arguments at load time: an empty answer means they are fine.
    using Check = std::function<std::string(const engine::Json& args)>;

    // Adds or replaces an operation. "warn", "info" and "tip" (a text argument) are built in.
    static void Register(const std::string& name, Fn fn, Check check = {});
    static bool Has(std::string_view name);
    // The problem with these arguments for that operation, or "" when they are fine.
    static std::string CheckArgs(std::string_view name, const engine::Json& args);
    // Runs it; an unknown name or a failing operation is logged, never thrown.
    static bool Run(std::string_view name, const engine::Json& args);
    static std::vector<std::string> Names();
};

// One authored call of an operation.
struct OperationCall {
    std::string op;
    engine::Json args;

    bool Empty() const { return op.empty(); }
    void Run() const;
    // Reads {"op": name, "args": ...}; the name must be registered and the arguments accepted.
    static bool Read(const engine::Json& v, const std::string& file, const std::string& path,
                     engine::DataErrors& errors, OperationCall& out);
};

}  // namespace lifesim
