// Interface widgets.
#include "engine/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine {

namespace {
// Holds the state behind the on-screen controls and turns it into JSON for the client. Property
// setters such as SetText compare, store and then mark the object dirty through Changed; a
// subclass's WriteJson calls the base version first and then adds its own keys. Input enters
// through Click, Submit and Report, and value listeners are raised after the new state is stored,
// so a handler reads current values. Toggle and ToggleGroup keep raw pointers to each other, so
// both unlink when destroyed. This table is indexed by WidgetType and must keep the enum's order.
constexpr const char* kTypeNames[] = {"canvas", "panel",       "text",   "image",     "button",
                                      "toggle", "togglegroup", "slider", "scrollbar", "input",
                                      "scroll", "scratch",     "chart"};
}

const char* WidgetTypeName(WidgetType t) {
    return kTypeNames[static_cast<int>(t)];
}

// Writes to out only on a match, so a caller's default survives an unknown name.
bool WidgetTypeFromName(std::string_view name, WidgetType& out) {
    for (int i = 0; i < static_cast<int>(std::size(kTypeNames)); ++i) {
        if (name == kTypeNames[i]) {
            out = static_cast<WidgetType>(i);
            return true;
        }
    }
    return false;
}

// Climbs from this object until it meets one without a Widget or the parentless root, then joins
// the names in reverse. A button Paint inside Buttons inside Decorate gives an id ending in
// Decorate/Buttons/Paint. Siblings with equal names would share an id, so names must differ within
// one parent.
std::string Widget::Id() const {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &gameObject(); o && o->Parent(); o = o->Parent()) {
        if (!o->GetComponent<Widget>()) break;
        chain.push_back(o);
    }
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->Name();
    }
    return out;
}

Widget* Widget::ParentWidget() const {
    GameObject* p = gameObject().Parent();
    return p ? p->GetComponent<Widget>() : nullptr;
}

// Equal text returns early, so code that refreshes a label every frame does not mark the object
// dirty each time. The property setters below follow the same rule.
void Widget::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}
void Widget::SetInteractable(bool v) {
    if (v == interactable_) return;
    interactable_ = v;
    Changed();
}
void Widget::SetLayout(std::string v) {
    if (v == layout_) return;
    layout_ = std::move(v);
    Changed();
}
void Widget::SetStyleClass(std::string v) {
    if (v == cls_) return;
    cls_ = std::move(v);
    Changed();
}
void Widget::SetAnchor(std::string v) {
    if (v == anchor_) return;
    anchor_ = std::move(v);
    Changed();
}
void Widget::SetIcon(std::string v) {
    if (v == icon_) return;
    icon_ = std::move(v);
    Changed();
}
void Widget::SetColor(std::string v) {
    if (v == color_) return;
    color_ = std::move(v);
    Changed();
}
void Widget::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    Changed();
}
// There is no comparison here: playing the same motion again has to restart it, and the new start
// time tells the two runs apart.
void Widget::SetMotion(std::string name, float duration) {
    motion_ = Motion{std::move(name), duration, engine().Time()};
    Changed();
}

// Empty strings, layer 0 and an unnamed motion are left out, so a reader must take a missing key
// as that default.
void Widget::WriteJson(Json& out) const {
    const GameObject& obj = gameObject();
    out["id"] = Id();
    if (Widget* p = ParentWidget()) out["parent"] = p->Id();
    out["order"] = obj.SiblingIndex();
    out["type"] = WidgetTypeName(type_);
    out["active"] = obj.ActiveSelf();
    out["interactable"] = interactable_;
    if (!text_.empty()) out["text"] = text_;
    if (!layout_.empty()) out["layout"] = layout_;
    if (!cls_.empty()) out["cls"] = cls_;
    if (!anchor_.empty()) out["anchor"] = anchor_;
    if (!icon_.empty()) out["icon"] = icon_;
    if (!color_.empty()) out["color"] = color_;
    if (layer_ != 0) out["layer"] = layer_;
    if (!motion_.name.empty())
        out["motion"] = {{"name", motion_.name}, {"dur", motion_.duration}, {"t0", motion_.start}};
}

bool Button::Click() {
    if (!CanReceiveInput()) return false;
    engine().PlaySound("click");
    onClick.Raise();
    return true;
}

// The new state is stored before the group is told, so NotifyOn finds this toggle already on. The
// others then turn off and raise their events before this one raises its own. Passing notify as
// false silences this toggle alone; those the group turns off still raise theirs.
void Toggle::SetIsOn(bool on, bool notify) {
    if (on == on_) return;
    if (!on && group_ && !group_->MayTurnOff(this)) return;
    on_ = on;
    Changed();
    if (on && group_) group_->NotifyOn(this);
    if (notify) onValueChanged.Raise(on_);
}

// Leaves the old group before joining the new one, so a toggle is listed in one group at a time.
// Joining while on turns the new group's other members off.
void Toggle::SetGroup(ToggleGroup* group) {
    if (group_ == group) return;
    if (group_) group_->Remove(this);
    group_ = group;
    if (group_) {
        group_->Add(this);
        if (on_) group_->NotifyOn(this);
    }
    Changed();
}

void Toggle::WriteJson(Json& out) const {
    Widget::WriteJson(out);
    out["on"] = on_;
    if (group_) out["group"] = group_->Id();
}

// Clearing group_ keeps the destructor from unlinking a second time.
void Toggle::OnDestroy() {
    if (group_) group_->Remove(this);
    group_ = nullptr;
}

// OnDestroy does not run for a widget that never woke (a hidden tab): unlink here as well.
Toggle::~Toggle() {
    if (group_) group_->Remove(this);
}

void ToggleGroup::Add(Toggle* t) {
    if (std::find(members_.begin(), members_.end(), t) == members_.end()) members_.push_back(t);
}

void ToggleGroup::Remove(Toggle* t) {
    std::erase(members_, t);
}

// Walks a copy of the list because turning a member off raises its listeners, and one that changes
// the membership would invalidate an iterator over members_.
void ToggleGroup::NotifyOn(Toggle* t) {
    for (Toggle* m : std::vector<Toggle*>(members_)) {
        if (m != t && m->IsOn()) {
            ToggleGroup* keep = m->group_;
            m->group_ = nullptr;  // let it turn off without asking the group again
            m->SetIsOn(false);
            m->group_ = keep;
        }
    }
}

bool ToggleGroup::MayTurnOff(const Toggle* t) const {
    if (allowSwitchOff) return true;
    for (Toggle* m : members_)
        if (m != t && m->IsOn()) return true;
    return false;
}

// Members hold a plain pointer to the group, so it is cleared here; otherwise a toggle that
// outlives the group would call into a destroyed object.
void ToggleGroup::OnDestroy() {
    for (Toggle* m : members_) m->group_ = nullptr;
    members_.clear();
}

ToggleGroup::~ToggleGroup() {
    for (Toggle* m : members_) m->group_ = nullptr;
}

// Rejects NaN and infinity first, as clamp cannot bring NaN into range. With whole numbers and
// limits 0.5 to 2.5, an input of 2.4 rounds to 2, while 2.5 rounds to 3 and is clamped back to 2.
// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
void Slider::SetValue(float v, bool notify) {
    if (!std::isfinite(v)) return;
    v = std::clamp(v, min_, max_);
    // Rounded to the nearest whole number that lies within the limits.
    if (whole_)
        v = std::clamp(std::round(v), std::ceil(min_), std::max(std::ceil(min_), std::floor(max_)));
    if (v == value_) return;
    value_ = v;
    Changed();
    if (notify) onValueChanged.Raise(value_);
}

// Accepts the limits in either order and refits the current value to them. onValueChanged is not
// raised, so a caller can set up a slider without setting off its handlers.
void Slider::SetRange(float min, float max, bool whole) {
    if (max < min) std::swap(min, max);
    min_ = min;
    max_ = max;
    whole_ = whole;
    float v = std::clamp(value_, min_, max_);
    if (whole_)
        v = std::clamp(std::round(v), std::ceil(min_), std::max(std::ceil(min_), std::floor(max_)));
    value_ = v;
    Changed();
}

void Slider::WriteJson(Json& out) const {
    Widget::WriteJson(out);
    out["value"] = value_;
    out["min"] = min_;
    out["max"] = max_;
    if (whole_) out["whole"] = true;
}

void InputField::SetPlaceholder(std::string p) {
    if (p == placeholder_) return;
    placeholder_ = std::move(p);
    Changed();
}

// Zero or less means no limit. Text already in the field is not cut here; the limit is applied at
// the next SetText.
void InputField::SetCharacterLimit(int limit) {
    limit_ = std::max(0, limit);
    Changed();
}

// Cuts before comparing, so typing past the limit leaves the text equal and raises nothing. With
// limit 3 and text "abc", an input of "abcd" is not a change.
void InputField::SetText(std::string text) {
    if (limit_ > 0) text = Utf8Truncate(text, static_cast<std::size_t>(limit_));
    if (text == Text()) return;
    Widget::SetText(std::move(text));
    onValueChanged.Raise(Text());
}

// onEndEdit is raised even when the text did not change, since finishing an edit is an event of
// its own.
void InputField::Submit(std::string text) {
    SetText(std::move(text));
    onEndEdit.Raise(Text());
}

void InputField::WriteJson(Json& out) const {
    Widget::WriteJson(out);
    // The base form leaves out empty text; a field writes it even then.
    out["text"] = Text();
    if (!placeholder_.empty()) out["placeholder"] = placeholder_;
    if (limit_ > 0) out["limit"] = limit_;
}

void ScratchSurface::Reset() {
    fraction_ = 0;
    ++generation_;
    Changed();
}

// The fraction can only grow between resets, so a late or repeated report is dropped: after 0.6, a
// report of 0.4 changes nothing and raises nothing.
void ScratchSurface::Report(float fraction) {
    if (!CanReceiveInput() || !std::isfinite(fraction)) return;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction <= fraction_) return;
    fraction_ = fraction;
    Changed();
    onScratch.Raise(fraction_);
}

void ScratchSurface::WriteJson(Json& out) const {
    Widget::WriteJson(out);
    out["fraction"] = fraction_;
    out["gen"] = generation_;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so a three-byte character adds one.
// This counts code points, not what a reader may see as one combined sign.
std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts just before the lead byte of the first character too many, so no sequence is split. Two
// three-byte characters cut to one stop at index 3, where the second lead byte finds the count
// full.
std::string Utf8Truncate(std::string_view s, std::size_t chars) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars) return std::string(s.substr(0, i));
            ++n;
        }
    }
    return std::string(s);
}

bool IsValidUtf8(std::string_view s) {
    // Strict, as JSON writers are: no overlong forms, no surrogates, nothing above U+10FFFF.
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length, and 0 marks a byte that cannot start one: 0x80
        // to 0xBF are continuations, 0xC0 and 0xC1 could start only overlong forms, and 0xF5
        // upward lies beyond the Unicode range.
        int len = c < 0x80 ? 1 : c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        unsigned char c1 = static_cast<unsigned char>(len > 1 ? s[i + 1] : 0);
        // Some lead bytes narrow the range of the second byte: E0 and F0 would otherwise allow
        // overlong forms, ED surrogates, and F4 values above U+10FFFF.
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
            (c == 0xF4 && c1 > 0x8F))
            return false;
        i += len;
    }
    return true;
}

// ---- chart ----

void Chart::ClearSeries(const std::string& name) {
    // The series stays in the list without points, so it is still written, as an empty array.
    for (auto& s : series_)
        if (s.name == name && !s.points.empty()) {
            s.points.clear();
            Changed();
        }
}

void Chart::AddPoint(const std::string& name, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    auto it = std::find_if(series_.begin(), series_.end(),
                           [&](const Series& s) { return s.name == name; });
    if (it == series_.end()) {
        series_.push_back({name, {}});
        // push_back may move the storage, so the iterator is taken anew.
        it = series_.end() - 1;
    }
    it->points.push_back({x, y});
    Changed();
}

// The pointer goes stale once AddPoint makes a new series, because the vector may then move its
// elements.
const Chart::Series* Chart::Find(const std::string& name) const {
    for (const auto& s : series_)
        if (s.name == name) return &s;
    return nullptr;
}

void Chart::WriteJson(Json& out) const {
    Widget::WriteJson(out);
    Json series = Json::object();
    for (const auto& s : series_) {
        Json pts = Json::array();
        for (const auto& p : s.points) pts.push_back(Json::array({p.x, p.y}));
        series[s.name] = std::move(pts);
    }
    out["series"] = std::move(series);
}

}  // namespace engine
