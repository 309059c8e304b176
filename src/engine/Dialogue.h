// Dialogue flowcharts: authored blocks of say steps, menus (item numbers as ids), calls into game
// operations by name, jumps and conditions; and the runner that plays one for the dialog panels.
//
// A flowchart file reads {"blocks": {"Main": [step, ...], "Other": [...]}} where a step is one of
//   {"say": "text", "who": "name"}            shows a line, waits for Continue()
//   {"menu": [{"item": 1, "text": "...", "goto": "Block", "enabled": true}, ...]}
//                                             shows options, waits for Choose(item); an option
//                                             without "goto" carries on after the menu
//   {"call": "operation", "args": [...]}      runs a game operation
//   {"goto": "Block"}                         continues at the start of another block
//   {"if": "condition", "args": [...], "goto": "Block"}   jumps when the condition holds
//   {"end": true}                             ends the dialogue (so does the end of a block)
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Content.h"
#include "engine/Event.h"
#include "engine/Json.h"

namespace engine {

// The game operations and conditions flowcharts may name.
class DialogueOperations {
public:
    using Operation = std::function<void(const Json& args)>;
    using Condition = std::function<bool(const Json& args)>;

    void Add(const std::string& name, Operation op) { ops_[name] = std::move(op); }
    void AddCondition(const std::string& name, Condition c) { conditions_[name] = std::move(c); }
    const Operation* Find(std::string_view name) const;
    const Condition* FindCondition(std::string_view name) const;

private:
    std::map<std::string, Operation, std::less<>> ops_;
    std::map<std::string, Condition, std::less<>> conditions_;
};

struct DialogueOption {
    int item = 0;
    std::string text;
    std::string target;  // block to go to; empty: carry on after the menu
    bool enabled = true;
};

struct DialogueStep {
    enum class Kind { Say, Menu, Call, Goto, End, If };
    Kind kind = Kind::End;
    std::string who;                      // say
    std::string text;                     // say
    std::vector<DialogueOption> options;  // menu
    std::string name;                     // call: operation; if: condition
    Json args = Json::array();            // call, if
    std::string target;                   // goto, if
};

struct DialogueBlock {
    std::string name;
    std::vector<DialogueStep> steps;
};

struct Flowchart {
    std::string name;
    std::string file;
    std::map<std::string, DialogueBlock, std::less<>> blocks;

    const DialogueBlock* Find(std::string_view block) const;
};

// Reads and checks one flowchart. With `ops`, every operation and condition it names must be
// registered there. Problems go to `errors` as "file: path.to.field: problem"; the result is
// null when there was any.
std::unique_ptr<Flowchart> ReadFlowchart(const Json& doc, const std::string& name,
                                         const std::string& file, DataErrors& errors,
                                         const DialogueOperations* ops = nullptr);

// Every flowchart of a folder, named by its file name without ".json".
class DialogueLibrary {
public:
    void LoadFolder(const std::string& dir, const std::string& shownPrefix, DataErrors& errors,
                    const DialogueOperations* ops = nullptr);
    const Flowchart* Find(std::string_view name) const { return charts_.Find(name); }
    std::size_t Size() const { return charts_.Size(); }

private:
    Registry<Flowchart> charts_;
};

// Plays one flowchart. The dialog panels listen to OnSay/OnMenu/OnEnd and answer with Continue()
// and Choose(item); listeners may answer from inside the event. Bad calls (a choice when no menu
// is open, an item not offered or disabled, ...) are refused: false, an error line, no change.
class DialogueRunner {
public:
    explicit DialogueRunner(const Flowchart& chart, const DialogueOperations* ops = nullptr);
    DialogueRunner(const DialogueRunner&) = delete;
    DialogueRunner& operator=(const DialogueRunner&) = delete;

    bool Start(std::string_view block = "Main");
    bool Continue();
    bool Choose(int item);
    // Ends the dialogue now (OnEnd is raised) when one is running.
    void Stop();

    bool Running() const { return state_ != State::Idle; }
    bool WaitingForContinue() const { return state_ == State::Say; }
    bool MenuOpen() const { return state_ == State::Menu; }
    // The open menu's options, as shown.
    const std::vector<DialogueOption>& Options() const { return options_; }
    const std::string& CurrentBlock() const { return blockName_; }
    const Flowchart& Chart() const { return chart_; }

    // Game code adjusts what is shown: by item number, for every menu until the dialogue ends
    // (an open menu changes at once and is raised again); the say override replaces the text of
    // the next line shown.
    void SetOptionEnabled(int item, bool enabled);
    void SetOptionText(int item, std::string text);
    void SetSayOverride(std::string text);

    Event<const std::string&, const std::string&>& OnSay() { return onSay_; }  // who, text
    Event<const std::vector<DialogueOption>&>& OnMenu() { return onMenu_; }
    Event<>& OnEnd() { return onEnd_; }

private:
    enum class State { Idle, Running, Say, Menu };

    void Pump();
    bool Jump(const std::string& block);
    void Finish();
    void Refuse(const std::string& what) const;
    DialogueOption Shown(const DialogueOption& authored) const;
    void RefreshOpenMenu();

    const Flowchart& chart_;
    const DialogueOperations* ops_;
    State state_ = State::Idle;
    const DialogueBlock* block_ = nullptr;
    std::string blockName_;
    std::size_t next_ = 0;
    int stepsWithoutWait_ = 0;
    bool pumping_ = false;
    std::vector<DialogueOption> options_;
    std::map<int, bool> enabledOverride_;
    std::map<int, std::string> textOverride_;
    std::optional<std::string> sayOverride_;
    Event<const std::string&, const std::string&> onSay_;
    Event<const std::vector<DialogueOption>&> onMenu_;
    Event<> onEnd_;
    // Expires with the runner: a listener may destroy it while an event is being raised.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace engine
