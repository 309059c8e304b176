// Demo-scene bindings.
#include "world/DemoBindings.h"

#include <cmath>

#include "apps/SensitiveCheck.h"
#include "engine/Engine.h"
#include "engine/RichText.h"
#include "engine/Ui.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {
// Two components turn widget events into something the player notices: a slider writes its value
// into a sibling text and may set a mixer volume, and an input field answers a finished entry with
// a notice or a warning. Both subscribe in OnEnable and put their value in place of the first {}
// of a format that scene data can set; a format without {} is shown as it is.
std::string Fill(const std::string& format, const std::string& value) {
    std::string out = format;
    auto at = out.find("{}");
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}
}  // namespace

void SliderReadout::OnEnable() {
    auto* slider = gameObject().GetComponent<engine::Slider>();
    if (!slider) return;
    ListenWhileEnabled(slider->onValueChanged.Add([this](float v) { Show(v); }));
    // Shown once by hand, so the text is right before the first change.
    Show(slider->Value());
}

void SliderReadout::Show(float v) {
    // A value of 75 sets the volume to 0.75, while 74.6 reads as 75 in the text.
    if (!channel.empty()) engine().SetVolume(channel, v / 100.0f);
    engine::GameObject* parent = gameObject().Parent();
    engine::GameObject* target = parent ? parent->Find(label) : nullptr;
    if (auto* t = target ? target->GetComponent<engine::Widget>() : nullptr)
        t->SetText(Fill(format, std::to_string(static_cast<int>(std::lround(v)))));
}

void InputEcho::OnEnable() {
    auto* field = gameObject().GetComponent<engine::InputField>();
    if (!field) return;
    ListenWhileEnabled(field->onEndEdit.Add([this](const std::string& text) {
        if (text.empty()) return;
        if (SensitiveCheck::Check(text)) {
            WarningController::Warn(SensitiveCheck::waringStr);
            return;
        }
        // What the player typed is shown as typed, never as markup.
        WarningController::Info(Fill(format, engine::RichText::Escape(text)));
    }));
}

void RegisterDemoComponents(engine::ComponentRegistry& registry) {
    registry.Register("SliderReadout", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<SliderReadout>();
        r.Get("label", c.label);
        r.Opt("format", c.format);
        r.Opt("channel", c.channel);
        // An empty channel is allowed and leaves the volume alone.
        if (!c.channel.empty() && c.channel != "music" && c.channel != "sound")
            r.Fail("channel", "must be music or sound");
    });
    registry.Register("InputEcho", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& c = obj.AddComponent<InputEcho>();
        r.Opt("format", c.format);
    });
}

}  // namespace lifesim
