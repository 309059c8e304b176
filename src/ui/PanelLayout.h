// Grid sizing for panels. The client lays widgets out, so these keep the layout numbers as
// fields and compute the sizes from them; MyScrollView also tells the client its column count.
#pragma once

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace lifesim {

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
