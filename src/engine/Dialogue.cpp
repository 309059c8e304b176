// Dialogue flowcharts: reading and checking the authored blocks, and running one.
#include "engine/Dialogue.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "engine/Log.h"

namespace engine {
namespace {

// A flowchart that jumps around this many steps without showing anything is stuck in a loop.
constexpr int kMaxStepsWithoutWait = 10000;

const char* const kStepKinds = "say, menu, call, goto, end or if";

// A goto may name a block further down the file, so targets are collected while reading and
// checked once all blocks are known.
struct PendingGoto {
    std::string path;  // the "goto" field
    std::string target;
};

// Arguments are optional: when they are missing or refused, step.args stays as it was.
void ReadArgs(JsonReader& r, DialogueStep& step) {
    if (const Json* a = r.Raw("args")) {
        if (a->is_array()) {
            step.args = *a;
        } else {
            r.Fail("args", "expected a list");
        }
    }
}

void ReadMenu(JsonReader& r, DialogueStep& step, std::vector<PendingGoto>& gotos) {
    const Json* menu = r.Raw("menu");
    if (!menu || !menu->is_array() || menu->empty()) {
        r.Fail("menu", "needs a list of at least one option");
        return;
    }
    // Item numbers are how Choose() and the option overrides address an option, so they must be
    // unique within one menu.
    std::set<int> seen;
    for (std::size_t i = 0; i < menu->size(); ++i) {
        std::string path = r.FieldPath("menu") + "[" + std::to_string(i) + "]";
        JsonReader o((*menu)[i], r.File(), path, r.Errors());
        if (!o.IsObject()) continue;
        DialogueOption opt;
        if (o.Get("item", opt.item) && !seen.insert(opt.item).second)
            o.Fail("item", "item " + std::to_string(opt.item) + " is already used in this menu");
        if (o.Get("text", opt.text) && opt.text.empty()) o.Fail("text", "is empty");
        // Opt also succeeds when the key is missing, hence the extra Has. An option without a goto
        // keeps an empty target, which Choose() takes as "go on after the menu".
        if (o.Opt("goto", opt.target) && o.Has("goto"))
            gotos.push_back({o.FieldPath("goto"), opt.target});
        o.Opt("enabled", opt.enabled);
        o.Finish();
        // Kept even when a field was wrong. The errors added above make ReadFlowchart drop the
        // whole chart anyway.
        step.options.push_back(std::move(opt));
    }
}

bool ReadStep(JsonReader& r, DialogueStep& step, std::vector<PendingGoto>& gotos,
              const DialogueOperations* ops) {
    using K = DialogueStep::Kind;
    // "goto" is a kind of its own unless it completes an "if".
    std::vector<K> kinds;
    if (r.Has("say")) kinds.push_back(K::Say);
    if (r.Has("menu")) kinds.push_back(K::Menu);
    if (r.Has("call")) kinds.push_back(K::Call);
    if (r.Has("end")) kinds.push_back(K::End);
    if (r.Has("if")) kinds.push_back(K::If);
    if (r.Has("goto") && !r.Has("if")) kinds.push_back(K::Goto);
    // A step with "say" and "goto" gives two kinds and is refused, while "if" with "goto" counts
    // as If alone.
    if (kinds.size() != 1) {
        r.Errors().Add(
            r.File(), r.PathText(),
            std::string(kinds.empty() ? "a step needs one of " : "a step is only one of ") +
                kStepKinds);
        // With no kind at all, the unknown keys usually show the typo ("sya").
        if (kinds.empty()) r.Finish();
        // The step is not added to its block. When several kinds clash, its fields are not checked
        // further, so they cause no follow-up errors.
        return false;
    }
    step.kind = kinds.front();
    switch (step.kind) {
        case K::Say:
            if (r.Get("say", step.text) && step.text.empty()) r.Fail("say", "is empty");
            r.Opt("who", step.who);
            break;
        case K::Menu:
            ReadMenu(r, step, gotos);
            break;
        case K::Call:
            // Without `ops` the name goes unchecked here, and the runner deals with an unknown
            // operation when it reaches the step. A missing or mistyped name stops at Get and is
            // not reported twice.
            if (r.Get("call", step.name) && ops && !ops->Find(step.name))
                r.Fail("call", "operation \"" + step.name + "\" is not registered");
            ReadArgs(r, step);
            break;
        case K::Goto:
            if (r.Get("goto", step.target)) gotos.push_back({r.FieldPath("goto"), step.target});
            break;
        case K::End: {
            bool end = false;
            // The presence of the key is what makes the step an end, so false would contradict it
            // and is refused.
            if (r.Get("end", end) && !end) r.Fail("end", "must be true");
            break;
        }
        case K::If:
            if (r.Get("if", step.name) && ops && !ops->FindCondition(step.name))
                r.Fail("if", "condition \"" + step.name + "\" is not registered");
            if (r.Get("goto", step.target)) gotos.push_back({r.FieldPath("goto"), step.target});
            ReadArgs(r, step);
            break;
    }
    // By now the fields of this kind have been read, so one that belongs to another kind, such as
    // "who" on a menu, is reported as unknown.
    r.Finish();
    return true;
}

}  // namespace

const DialogueOperations::Operation* DialogueOperations::Find(std::string_view name) const {
    auto it = ops_.find(name);
    return it == ops_.end() ? nullptr : &it->second;
}

const DialogueOperations::Condition* DialogueOperations::FindCondition(
    std::string_view name) const {
    auto it = conditions_.find(name);
    return it == conditions_.end() ? nullptr : &it->second;
}

const DialogueBlock* Flowchart::Find(std::string_view block) const {
    auto it = blocks.find(block);
    return it == blocks.end() ? nullptr : &it->second;
}

std::unique_ptr<Flowchart> ReadFlowchart(const Json& doc, const std::string& name,
                                         const std::string& file, DataErrors& errors,
                                         const DialogueOperations* ops) {
    // The caller's collector may already hold errors of other files; this count tells whether this
    // chart added its own.
    const std::size_t before = errors.Lines().size();
    auto chart = std::make_unique<Flowchart>();
    chart->name = name;
    chart->file = file;
    std::vector<PendingGoto> gotos;

    JsonReader top(doc, file, "", errors);
    const Json* blocks = top.Raw("blocks");
    if (top.IsObject() && !blocks) top.Fail("blocks", "is missing");
    if (blocks && !blocks->is_object()) top.Fail("blocks", "expected an object of named blocks");
    top.Finish();

    if (blocks && blocks->is_object()) {
        for (auto it = blocks->begin(); it != blocks->end(); ++it) {
            const std::string path = "blocks." + it.key();
            DialogueBlock block;
            block.name = it.key();
            if (!it->is_array()) {
                errors.Add(file, path, "expected a list of steps");
            } else if (it->empty()) {
                errors.Add(file, path, "block is empty");
            }
            if (it->is_array()) {
                for (std::size_t i = 0; i < it->size(); ++i) {
                    // Errors carry the position of the step, for example "blocks.Main[2]" for the
                    // third step of Main.
                    JsonReader r((*it)[i], file, path + "[" + std::to_string(i) + "]", errors);
                    if (!r.IsObject()) continue;
                    DialogueStep step;
                    if (ReadStep(r, step, gotos, ops)) block.steps.push_back(std::move(step));
                }
            }
            // Stored even when the block is empty or malformed, so that gotos to it are not
            // reported as undefined on top of the real error.
            chart->blocks[it.key()] = std::move(block);
        }
        if (!chart->Find("Main")) errors.Add(file, "blocks", "there is no \"Main\" block");
        for (const PendingGoto& g : gotos) {
            if (!chart->Find(g.target))
                errors.Add(file, g.path, "block \"" + g.target + "\" is not defined");
        }
    }
    // One error anywhere, even an unknown key, rejects the whole flowchart, so callers never get a
    // partly read one.
    if (errors.Lines().size() != before) return nullptr;
    return chart;
}

void DialogueLibrary::LoadFolder(const std::string& dir, const std::string& shownPrefix,
                                 DataErrors& errors, const DialogueOperations* ops) {
    for (auto& [shown, doc] : ReadJsonFolder(dir, shownPrefix, errors)) {
        // The chart takes its name from the file name without folder and extension:
        // "talk/Intro.json" becomes "Intro".
        std::string name = std::filesystem::path(shown).stem().string();
        if (auto chart = ReadFlowchart(doc, name, shown, errors, ops))
            charts_.Add(std::move(chart), name, shown, "", errors);
    }
}

// ---- DialogueRunner ----

DialogueRunner::DialogueRunner(const Flowchart& chart, const DialogueOperations* ops)
    : chart_(chart), ops_(ops) {}

void DialogueRunner::Refuse(const std::string& what) const {
    Log::Error("dialogue \"" + chart_.name + "\": " + what);
}

bool DialogueRunner::Start(std::string_view block) {
    if (state_ != State::Idle) {
        Refuse("Start(\"" + std::string(block) + "\") while the dialogue is running");
        return false;
    }
    // Checked before any state changes, so an unknown block leaves the runner idle and ready for
    // another Start().
    if (!chart_.Find(block)) {
        Refuse("Start: block \"" + std::string(block) + "\" is not defined");
        return false;
    }
    state_ = State::Running;
    stepsWithoutWait_ = 0;
    Jump(std::string(block));
    // Runs at once, up to the first line, menu or end, unless an outer pump is active. Listeners
    // must therefore be attached before Start(), and the dialogue may already be over when it
    // returns.
    Pump();
    return true;
}

bool DialogueRunner::Continue() {
    if (state_ != State::Say) {
        Refuse("Continue() with no line waiting");
        return false;
    }
    // next_ was moved past the line before it was shown, so setting the state is enough to resume
    // with the following step.
    state_ = State::Running;
    Pump();
    return true;
}

bool DialogueRunner::Choose(int item) {
    const std::string call = "Choose(" + std::to_string(item) + ")";
    if (state_ != State::Menu) {
        Refuse(call + " with no menu open");
        return false;
    }
    // Searches the options as shown, not as authored, so an option disabled by SetOptionEnabled()
    // is refused below.
    auto it = std::find_if(options_.begin(), options_.end(),
                           [&](const DialogueOption& o) { return o.item == item; });
    if (it == options_.end()) {
        Refuse(call + ": item " + std::to_string(item) + " is not offered");
        return false;
    }
    if (!it->enabled) {
        Refuse(call + ": item " + std::to_string(item) + " is disabled");
        return false;
    }
    // Copied out because `it` points into options_, which the next line empties.
    std::string target = it->target;
    options_.clear();
    state_ = State::Running;
    // With no target the pump goes on with the step after the menu.
    if (!target.empty()) Jump(target);
    Pump();
    return true;
}

void DialogueRunner::Stop() {
    if (state_ != State::Idle) Finish();
}

bool DialogueRunner::Jump(const std::string& block) {
    const DialogueBlock* b = chart_.Find(block);
    if (!b) {
        // Checked at load; only a flowchart built by code gets here. The pump then ends it.
        Refuse("block \"" + block + "\" is not defined");
        // A null block makes the next turn of the pump end the dialogue instead of running on in
        // the old block.
        block_ = nullptr;
        return false;
    }
    block_ = b;
    blockName_ = block;
    next_ = 0;
    return true;
}

void DialogueRunner::Finish() {
    // Everything is reset before the end event is raised, so a listener may call Start() again
    // from inside it. The raise must stay last: the listener may also destroy the runner, after
    // which no member may be touched.
    state_ = State::Idle;
    block_ = nullptr;
    options_.clear();
    enabledOverride_.clear();
    textOverride_.clear();
    sayOverride_.reset();
    onEnd_.Raise();
}

// Overrides are keyed by item number alone, not by menu. One set for item 2 therefore affects item
// 2 of every later menu until Finish() clears it.
DialogueOption DialogueRunner::Shown(const DialogueOption& authored) const {
    DialogueOption o = authored;
    if (auto e = enabledOverride_.find(o.item); e != enabledOverride_.end()) o.enabled = e->second;
    if (auto t = textOverride_.find(o.item); t != textOverride_.end()) o.text = t->second;
    return o;
}

// Runs steps until a line or menu waits for the player or the dialogue is idle. State is set
// before each event, so a listener that calls Continue() or Choose() just sets it back to Running,
// and the loop below picks that up without recursion.
void DialogueRunner::Pump() {
    // Listeners may answer from inside an event: the outer loop carries on for them.
    if (pumping_) return;
    pumping_ = true;
    // A listener or operation may destroy the runner. This local pointer can still be tested
    // afterwards, while members cannot, so each call out is followed by a check that returns
    // without even resetting pumping_.
    std::weak_ptr<char> alive = alive_;
    using K = DialogueStep::Kind;
    while (state_ == State::Running) {
        if (!block_ || next_ >= block_->steps.size()) {
            Finish();  // falling off the end of a block ends the dialogue
            if (alive.expired()) return;
            // Back to the loop condition, because an end listener may have started the dialogue
            // again.
            continue;
        }
        // Counts steps since the last line, menu or Start(). A block that only jumps to itself
        // makes 10000 jumps and is ended at step 10001, instead of hanging the program.
        if (++stepsWithoutWait_ > kMaxStepsWithoutWait) {
            Refuse("block \"" + blockName_ + "\" loops without showing anything; ended");
            Finish();
            if (alive.expired()) return;
            continue;
        }
        // Advanced before the step runs, so that a Jump() can set next_ to 0 without it being
        // moved on afterwards, and a waiting line or menu resumes behind itself.
        const DialogueStep& step = block_->steps[next_++];
        switch (step.kind) {
            case K::Say: {
                std::string text = sayOverride_ ? std::move(*sayOverride_) : step.text;
                // An override serves one line only. It is cleared before the event, so one set by
                // a listener is kept for the next line.
                sayOverride_.reset();
                state_ = State::Say;
                stepsWithoutWait_ = 0;
                onSay_.Raise(step.who, text);
                if (alive.expired()) return;
                break;
            }
            case K::Menu:
                options_.clear();
                // Overrides made before the menu opened are applied here. The authored step stays
                // unchanged, so the same menu can be shown later with other overrides.
                for (const DialogueOption& o : step.options) options_.push_back(Shown(o));
                state_ = State::Menu;
                stepsWithoutWait_ = 0;
                {
                    auto shown = options_;  // a listener may choose, which clears options_
                    onMenu_.Raise(shown);
                }
                if (alive.expired()) return;
                break;
            case K::Call:
                // The operation may call Stop(); the state is then Idle and the loop ends after
                // this step.
                if (const auto* op = ops_ ? ops_->Find(step.name) : nullptr) {
                    (*op)(step.args);
                    if (alive.expired()) return;
                } else {
                    Refuse("operation \"" + step.name + "\" is not registered; skipped");
                }
                break;
            case K::Goto:
                Jump(step.target);
                break;
            case K::If: {
                const auto* cond = ops_ ? ops_->FindCondition(step.name) : nullptr;
                if (!cond)
                    Refuse("condition \"" + step.name + "\" is not registered; taken as false");
                // A false or unregistered condition does not jump, so the flow goes on with the
                // next step.
                bool holds = cond && (*cond)(step.args);
                if (alive.expired()) return;
                // The condition itself may have stopped the dialogue. Without the state test the
                // jump would set a block on an idle runner.
                if (holds && state_ == State::Running) Jump(step.target);
                break;
            }
            case K::End:
                Finish();
                if (alive.expired()) return;
                break;
        }
    }
    pumping_ = false;
}

void DialogueRunner::RefreshOpenMenu() {
    if (state_ != State::Menu || !block_ || next_ == 0) return;
    // next_ already points behind the open menu, so the menu is the step before it. Rebuilding
    // from the authored options applies the current overrides afresh.
    const DialogueStep& menu = block_->steps[next_ - 1];
    std::vector<DialogueOption> shown;
    for (const DialogueOption& o : menu.options) shown.push_back(Shown(o));
    // Overrides can change only the enabled flag and the text, so comparing these is enough.
    // Listeners are not told again when nothing visible changed.
    bool changed = shown.size() != options_.size();
    for (std::size_t i = 0; !changed && i < shown.size(); ++i)
        changed = shown[i].enabled != options_[i].enabled || shown[i].text != options_[i].text;
    if (!changed) return;
    // Stored before the event, so that a listener calling Choose() is judged by the new options.
    // The event gets the local list, which stays valid when Choose() clears options_.
    options_ = shown;
    onMenu_.Raise(shown);
}

void DialogueRunner::SetOptionEnabled(int item, bool enabled) {
    // Also works with no menu open: the value waits for the next menu that has this item. Setting
    // it while idle carries over into the next run, since Start() clears no overrides.
    enabledOverride_[item] = enabled;
    RefreshOpenMenu();
}

void DialogueRunner::SetOptionText(int item, std::string text) {
    textOverride_[item] = std::move(text);
    RefreshOpenMenu();
}

void DialogueRunner::SetSayOverride(std::string text) {
    // Leaves a line already on screen alone and replaces the text of the next one. A second call
    // before that line overwrites the first, and the end of the dialogue discards it.
    sayOverride_ = std::move(text);
}

}  // namespace engine
