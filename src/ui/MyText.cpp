// Rich-text helpers and floating numbers.
#include "ui/MyText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Tween.h"
#include "ui/UiKit.h"

namespace lifesim {

FloatingNumberTemplate FloatingNumberTemplate::Default() {
    const UiKitData& look = UiKitData::Global();
    // Only the motion and its length come from the kit; cls keeps the struct's own default.
    FloatingNumberTemplate t;
    t.motion = look.numberMotion;
    t.seconds = look.numberSeconds;
    return t;
}

std::string MyText::ColorText(std::string_view hex, std::string_view content) {
    std::string out = "<color=#";
    out += hex;
    out += '>';
    out += content;
    out += "</color>";
    return out;
}

std::string MyText::ToHexRGB(const glm::vec4& color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 3; ++i) {
        float c = color[i];
        // NaN would pass through the clamp and has no defined rounding, so it becomes 0. Infinity
        // also becomes 0, not full brightness.
        if (!std::isfinite(c)) c = 0.0f;
        // Scales to 0..255, then writes the high and low four bits as one digit each: 0.5 gives
        // 127.5, rounded to 128, written "80"; 1.2 is clamped and gives "FF".
        int v = static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

std::string MyText::ColorText(const glm::vec4& color, std::string_view content) {
    return ColorText(ToHexRGB(color), content);
}

std::string MyText::SizeText(int size, std::string_view content) {
    return "<size=" + std::to_string(size) + ">" + std::string(content) + "</size>";
}

std::string MyText::SizeText(float size, std::string_view content) {
    char buf[32];
    // Writes the shortest form that reads back as the same float, whatever the locale: 1.5 gives
    // "1.5" and 20 gives "20". No terminating zero is written, so the string is cut at res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, size);
    return "<size=" + std::string(buf, res.ptr) + ">" + std::string(content) + "</size>";
}

engine::Text* MyText::SpawnDMG(const FloatingNumberTemplate& tmpl, engine::GameObject& parent,
                               int value, std::string_view color, std::string_view symbol) {
    // One counter serves every parent, so the names Dmg1, Dmg2 and so on do not repeat during a
    // run.
    static std::uint64_t next = 0;
    // ColorText adds its own '#', so one leading '#' is removed: "#FF0000" and "FF0000" give the
    // same tag.
    if (!color.empty() && color.front() == '#') color.remove_prefix(1);
    engine::GameObject& obj = parent.CreateChild("Dmg" + std::to_string(++next));
    auto& label = obj.AddComponent<engine::Text>();
    label.SetStyleClass(tmpl.cls);
    label.SetAnchor("center");
    label.SetText(ColorText(color, std::string(symbol) + std::to_string(value)));
    // The callback destroys the label's object when the motion ends, so callers must not use the
    // returned pointer after that.
    parent.engine().tweens().PlayMotion(label, tmpl.motion, tmpl.seconds,
                                        [&obj] { obj.Destroy(); });
    return &label;
}

engine::Text* MyText::SpawnDMG(const FloatingNumberTemplate& tmpl, engine::GameObject& parent,
                               int value) {
    const UiKitData& look = UiKitData::Global();
    // For example, 5 is shown as "+5", -3 as "-3" and 0 as "0".
    if (value > 0) return SpawnDMG(tmpl, parent, value, look.upColor, "+");
    if (value < 0) return SpawnDMG(tmpl, parent, value, look.downColor, "");
    return SpawnDMG(tmpl, parent, value, look.equalColor, "");
}

}  // namespace lifesim
