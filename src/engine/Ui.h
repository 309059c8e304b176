// Interface widgets. Widgets are components on objects, so showing or hiding a panel runs the same
// enable/disable rules as any object. A widget's id is its path from the outermost widget (the
// canvas) down; the client lays widgets out from a few hints and draws rich text itself.
#pragma once

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Object.h"

namespace engine {

enum class WidgetType {
    Canvas,
    Panel,
    Text,
    Image,
    Button,
    Toggle,
    ToggleGroup,
    Slider,
    Scrollbar,
    Input,
    Scroll,
    Scratch,
    Chart,
};
const char* WidgetTypeName(WidgetType t);
bool WidgetTypeFromName(std::string_view name, WidgetType& out);

struct Motion {
    std::string name;  // fadeIn, fadeUp, slideInLeft, ...
    float duration = 0;
    double start = 0;  // engine time
};

class Widget : public Component {
public:
    explicit Widget(WidgetType type) : type_(type) {}

    WidgetType Type() const { return type_; }
    // Stable id: names from the outermost widget ancestor down, joined by '/'.
    std::string Id() const;
    Widget* ParentWidget() const;

    const std::string& Text() const { return text_; }
    virtual void SetText(std::string text);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool v);
    const std::string& LayoutHint() const { return layout_; }
    void SetLayout(std::string v);
    const std::string& StyleClass() const { return cls_; }
    void SetStyleClass(std::string v);
    const std::string& Anchor() const { return anchor_; }
    void SetAnchor(std::string v);
    const std::string& Icon() const { return icon_; }
    void SetIcon(std::string v);
    const std::string& Color() const { return color_; }
    void SetColor(std::string v);
    // Stacking among the screen's open panels: 0 lays the widget out in tree order; higher
    // layers are drawn above lower ones and above everything without a layer.
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    const Motion& CurrentMotion() const { return motion_; }
    // The client animates it; the server keeps the timing.
    void SetMotion(std::string name, float duration);

    // True when the widget is shown and can take a tap.
    bool CanReceiveInput() const { return IsActiveAndEnabled() && interactable_; }

    // Fills the wire form (see docs/protocol.md).
    virtual void WriteJson(Json& out) const;

protected:
    void Changed() { gameObject().MarkDirty(); }

private:
    WidgetType type_;
    std::string text_;
    bool interactable_ = true;
    std::string layout_;
    std::string cls_;
    std::string anchor_;
    std::string icon_;
    std::string color_;
    int layer_ = 0;
    Motion motion_;
};

class Canvas : public Widget {
public:
    Canvas() : Widget(WidgetType::Canvas) {}
};
class Panel : public Widget {
public:
    Panel() : Widget(WidgetType::Panel) {}
};
// A text label. Named Label so that label->Text() reads the inherited text (a class named Text
// would hide it); engine::Text stays the everyday name.
class Label : public Widget {
public:
    Label() : Widget(WidgetType::Text) {}
};
using Text = Label;
class Image : public Widget {
public:
    Image() : Widget(WidgetType::Image) {}
};
class ScrollList : public Widget {
public:
    ScrollList() : Widget(WidgetType::Scroll) {}
};

class Button : public Widget {
public:
    Button() : Widget(WidgetType::Button) {}
    Event<> onClick;
    // A tap: ignored unless the button is shown and interactable.
    bool Click();
};

class ToggleGroup;

class Toggle : public Widget {
public:
    Toggle() : Widget(WidgetType::Toggle) {}
    ~Toggle() override;
    bool IsOn() const { return on_; }
    // Sets the state; listeners hear about real changes only.
    void SetIsOn(bool on, bool notify = true);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return group_; }
    Event<bool> onValueChanged;
    void WriteJson(Json& out) const override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    bool on_ = false;
    ToggleGroup* group_ = nullptr;
};

class ToggleGroup : public Widget {
public:
    ToggleGroup() : Widget(WidgetType::ToggleGroup) {}
    ~ToggleGroup() override;
    bool allowSwitchOff = false;
    void Add(Toggle* t);
    void Remove(Toggle* t);
    // A member turned on: the others turn off.
    void NotifyOn(Toggle* t);
    // Whether a member may turn off (only when another is on, unless switching off is allowed).
    bool MayTurnOff(const Toggle* t) const;
    const std::vector<Toggle*>& Members() const { return members_; }
    void OnDestroy() override;

private:
    std::vector<Toggle*> members_;
};

class Slider : public Widget {
public:
    Slider() : Widget(WidgetType::Slider) {}
    explicit Slider(WidgetType t) : Widget(t) {}
    float Value() const { return value_; }
    float Min() const { return min_; }
    float Max() const { return max_; }
    bool WholeNumbers() const { return whole_; }
    // Clamps into [min, max] (rounded when whole numbers); listeners hear real changes only.
    void SetValue(float v, bool notify = true);
    void SetRange(float min, float max, bool whole);
    Event<float> onValueChanged;
    void WriteJson(Json& out) const override;

private:
    float min_ = 0;
    float max_ = 1;
    float value_ = 0;
    bool whole_ = false;
};

class Scrollbar : public Slider {
public:
    Scrollbar() : Slider(WidgetType::Scrollbar) {}
};

class InputField : public Widget {
public:
    InputField() : Widget(WidgetType::Input) {}
    const std::string& Placeholder() const { return placeholder_; }
    void SetPlaceholder(std::string p);
    int CharacterLimit() const { return limit_; }
    void SetCharacterLimit(int limit);
    // The player's text: cut to the limit (in characters, not bytes) and raised as an edit.
    void Submit(std::string text);
    void SetText(std::string text) override;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    void WriteJson(Json& out) const override;

private:
    std::string placeholder_;
    int limit_ = 0;
};

// A scratch-off surface: the client draws a cover over the widget's text that a finger or the
// mouse erases, and reports the erased fraction. Reset brings a fresh cover (its generation
// changes, so the client clears what was erased); reports reach a surface that takes input only.
class ScratchSurface : public Widget {
public:
    ScratchSurface() : Widget(WidgetType::Scratch) {}
    // The largest fraction reported since the last reset: erased paint does not come back.
    float Fraction() const { return fraction_; }
    int Generation() const { return generation_; }
    void Reset();
    // A report of the client (or a script); ignored unless the surface takes input.
    void Report(float fraction);
    Event<float> onScratch;
    void WriteJson(Json& out) const override;

private:
    float fraction_ = 0;
    int generation_ = 0;
};

// A line chart: named series of points the client draws as lines, scaled to fit the values.
class Chart : public Widget {
public:
    struct Point {
        float x = 0;
        float y = 0;
    };
    struct Series {
        std::string name;
        std::vector<Point> points;
    };
    Chart() : Widget(WidgetType::Chart) {}
    void ClearSeries(const std::string& name);
    // Appends to the series (made on first use); points that are not finite are skipped.
    void AddPoint(const std::string& name, float x, float y);
    const std::vector<Series>& AllSeries() const { return series_; }
    const Series* Find(const std::string& name) const;
    void WriteJson(Json& out) const override;

private:
    std::vector<Series> series_;
};

// Utility used by the input decoder and the widgets: counts and cuts UTF-8 text by characters.
std::size_t Utf8Length(std::string_view s);
std::string Utf8Truncate(std::string_view s, std::size_t chars);
bool IsValidUtf8(std::string_view s);

}  // namespace engine
