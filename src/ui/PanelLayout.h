// Panel layouts. The client lays widgets out, so these give the structure and the hints: the
// landscape sheet every action panel is built on, and grid sizing that keeps the layout numbers as
// fields and computes the sizes from them (MyScrollView also tells the client its column count).
#pragma once

#include <glm/glm.hpp>
#include <string_view>

#include "engine/Object.h"

namespace lifesim {

// The landscape layout of a panel with actions, from a phone held sideways to a desktop window:
// a header (title, close), a body with the panel's rows in a compact grid beside its controls
// (sliders, choices, the step's result), and a footer whose buttons are always on screen. Only the
// rows may scroll, in their own column: nothing scrolls under a slider, and the footer never
// leaves the screen.
struct SheetLayout {
    static constexpr std::string_view Header = "Header";
    static constexpr std::string_view Body = "Body";
    static constexpr std::string_view Rows = "Rows";
    static constexpr std::string_view Controls = "Controls";
    static constexpr std::string_view Buttons = "Buttons";

    engine::GameObject* root = nullptr;
    engine::GameObject* header = nullptr;
    engine::GameObject* rows = nullptr;
    engine::GameObject* controls = nullptr;
    engine::GameObject* buttons = nullptr;

    // Makes `root` a centred sheet card (plus `cls`, for a panel's own look) and builds its four
    // parts as children, in drawing order.
    static SheetLayout Build(engine::GameObject& root, std::string_view cls = {});
    // Adds a titled group of compact rows to the rows column: the title beside a grid with
    // `columns` cells per line. Returns the grid; the title is "<name>Title" beside it.
    static engine::GameObject& AddRowGroup(engine::GameObject& rows, std::string_view name,
                                           std::string_view title, int columns);
};

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Sizes the cells of its grid so that `cols` columns fill the view's width and `rows` rows its
// height, each only when its flag is set.
class MyScrollView : public engine::Component {
public:
    int cols = 1;
    int rows = 1;
    bool ifChangeCol = false;  // fit `cols` columns into the width
    bool ifChangeRow = false;  // fit `rows` rows into the height
    glm::vec2 viewSize{0.0f};
    glm::vec2 spacing{0.0f};
    Padding padding;
    glm::vec2 cellSize{100.0f, 100.0f};

    // Applies the flags to cellSize (and the column count to the widget's grid hint).
    void Apply();
    void Start() override { Apply(); }

    // (extent − spacing × (count − 1) − padding at both ends) / count; count below 1 counts as 1.
    static float FitCell(float extent, float spacingBetween, float padA, float padB, int count);
};

// Sets a grid container's height (or width) from its number of children, or from a given count.
class GridSizeOnStart : public engine::Component {
public:
    bool width = false;  // the width variant: across instead of down
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f};
    Padding padding;
    int ColumnCount = 1;  // for the height
    int RowCount = 1;     // for the width
    int count = -1;       // when 0 or more, used instead of the number of children

    // The computed height (or width), after Start or Apply.
    float size = 0.0f;

    float Apply();
    void Start() override { Apply(); }

    // (cell + spacing) × (n / perLine + 1, whole division) + leading padding; perLine below 1
    // counts as 1.
    static float Extent(int n, float cell, float spacingBetween, int perLine, float padLead);
};

}  // namespace lifesim
