// Pop-up messages.
#include "ui/WarningController.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "ui/UiKit.h"

namespace lifesim {

namespace {
// Limits the history only, not the messages on screen: the 101st message pushes the first out of
// `recent_`.
constexpr std::size_t kRecentKept = 100;
}

// These words serve as the authored style value, the label's style class and the sound name in
// Show, so changing one affects all three.
const char* MessageStyleName(MessageStyle s) {
    switch (s) {
        case MessageStyle::Warn:
            return "warn";
        case MessageStyle::Info:
            return "info";
        case MessageStyle::Tip:
            return "tip";
    }
    return "warn";
}

// The match is exact, so "Warn" is not found, and `out` is untouched on failure. A new style must
// be added to this list as well as to MessageStyleName.
bool MessageStyleFromName(std::string_view name, MessageStyle& out) {
    for (MessageStyle s : {MessageStyle::Warn, MessageStyle::Info, MessageStyle::Tip}) {
        if (name == MessageStyleName(s)) {
            out = s;
            return true;
        }
    }
    return false;
}

void Warning::Play(const std::string& motion, float appearSeconds, float holdSeconds) {
    if (!text) return;
    auto& tweens = engine().tweens();
    engine::GameObject& self = gameObject();
    // Both tweens belong to the message: if its container goes first, nothing is left to call.
    tweens.PlayMotion(*text, motion, appearSeconds, [&tweens, &self, holdSeconds] {
        // The hold is a tween used as a timer, and its end removes the message. With the default
        // look a message lives 0.35 + 1.8 = 2.15 seconds.
        tweens.To(self, holdSeconds, {}, [&self] { self.Destroy(); });
    });
}

void WarningController::Awake() {
    if (!ins) ins = this;
}

void WarningController::OnDestroy() {
    // Only the registered controller clears the pointer, so destroying a later copy leaves the
    // service running.
    if (ins == this) ins = nullptr;
}

WarningController::Template& WarningController::TemplateFor(MessageStyle style) {
    switch (style) {
        case MessageStyle::Info:
            return infoTemplate;
        case MessageStyle::Tip:
            return tipTemplate;
        case MessageStyle::Warn:
            break;
    }
    return warnTemplate;
}

void WarningController::Warn(std::string_view text) {
    ShowStatic(MessageStyle::Warn, text);
}
void WarningController::Info(std::string_view text) {
    ShowStatic(MessageStyle::Info, text);
}
void WarningController::Tip(std::string_view text) {
    ShowStatic(MessageStyle::Tip, text);
}

void WarningController::ShowStatic(MessageStyle style, std::string_view text) {
    // Without a controller the text goes to the log alone and does not enter the recent list.
    if (!ins) {
        engine::Log::Info(std::string("message without a message service (") +
                          MessageStyleName(style) + "): " + std::string(text));
        return;
    }
    ins->Show(style, text);
}

Warning* WarningController::Show(MessageStyle style, std::string_view text) {
    const char* name = MessageStyleName(style);
    // Recorded before the container is looked up, so a message that could not be shown still
    // appears in Recent, with an empty id.
    recent_.push_back(Shown{"", style, std::string(text)});
    if (recent_.size() > kRecentKept) recent_.pop_front();

    engine::GameObject* container = TemplateFor(style).container.Get();
    if (!container) {
        engine::Log::Error(std::string("no container for ") + name +
                           " messages: " + std::string(text));
        return nullptr;
    }
    // One counter serves the three styles and is raised before use: the first message is "Msg1"
    // and names do not repeat between containers.
    engine::GameObject& obj = container->CreateChild("Msg" + std::to_string(++nextMessage_));
    auto& label = obj.AddComponent<engine::Text>();
    label.SetStyleClass(name);
    label.SetText(std::string(text));
    auto& msg = obj.AddComponent<Warning>();
    // Must be set before Play, which returns at once without a text and would leave the message on
    // screen with nothing to remove it.
    msg.text = &label;
    msg.style = style;
    // The back entry is still this message, because trimming removes from the front.
    recent_.back().id = label.Id();

    const UiKitData& look = UiKitData::Global();
    msg.Play(look.messageMotion, look.messageAppearSeconds, look.messageHoldSeconds);
    engine().PlaySound(name);
    return &msg;
}

std::vector<WarningController::Shown> WarningController::OnScreen() {
    std::vector<Shown> out;
    if (!ins) return out;
    for (const Template* t : {&ins->warnTemplate, &ins->infoTemplate, &ins->tipTemplate}) {
        engine::GameObject* container = t->container.Get();
        if (!container) continue;
        for (auto& child : container->Children()) {
            if (child->IsDestroyed()) continue;
            auto* msg = child->GetComponent<Warning>();
            if (!msg || !msg->text) continue;
            out.push_back(Shown{msg->text->Id(), msg->style, msg->text->Text()});
        }
    }
    return out;
}

std::vector<WarningController::Shown> WarningController::Recent() {
    if (!ins) return {};
    return {ins->recent_.begin(), ins->recent_.end()};
}

}  // namespace lifesim
