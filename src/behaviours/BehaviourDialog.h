// The dialog window of the behaviours: plays the authored flowcharts of chance incidents and of
// the TV through the engine's dialogue runner, one line or menu at a time. One per game, on the
// behaviour canvas, so a dialogue survives scene changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Dialogue.h"
#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class BehaviourDialog : public engine::Component {
public:
    static BehaviourDialog* ins;

    using Prepare = std::function<void(engine::DialogueRunner&)>;

    engine::Text* who = nullptr;
    engine::Text* say = nullptr;
    engine::Button* next = nullptr;
    engine::GameObject* options = nullptr;

    // Plays a flowchart of the behaviour data by name; `prepare` adjusts the runner (texts,
    // options) before it starts. A dialogue asked for while another plays waits for its end.
    // `title` heads the window until the first line replaces it (a menu opened at once).
    bool Run(const std::string& chart, Prepare prepare = {}, std::string title = {});
    // The same for a flowchart another part loaded with its own operations; the chart and the
    // operations must outlive the dialogue.
    bool RunChart(const engine::Flowchart& chart, const engine::DialogueOperations& ops,
                  Prepare prepare = {}, std::string title = {});
    bool IsOpen() const;
    engine::DialogueRunner* Runner() const { return runner_.get(); }
    void Continue();
    void Choose(int item);
    // Ends whatever plays and forgets what waits.
    void StopAll();

    // The operations behaviour flowcharts may call ("behaviour", "info", "tv.game", ...).
    static engine::DialogueOperations& Operations();

    static BehaviourDialog& Create(engine::GameObject& canvas);

    void Update(float dt) override;
    void OnDestroy() override;

private:
    struct Pending {
        const engine::Flowchart* chart = nullptr;
        const engine::DialogueOperations* ops = nullptr;
        Prepare prepare;
        std::string title;
    };
    bool StartNow(const Pending& p);
    void ShowSay(const std::string& speaker, const std::string& text);
    void ShowMenu(const std::vector<engine::DialogueOption>& opts);
    void Ended();

    std::unique_ptr<engine::DialogueRunner> runner_;
    // Runners that ended inside their own events are freed on the next frame.
    std::vector<std::unique_ptr<engine::DialogueRunner>> retired_;
    std::vector<Pending> pending_;
    std::vector<engine::Subscription> subs_;
};

}  // namespace lifesim
