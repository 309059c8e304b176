// Grid sizing for panels.
#include "ui/PanelLayout.h"

#include <algorithm>

#include "engine/Ui.h"

namespace lifesim {

namespace {
// Creates a child that is a panel with the given layout hint and style class; the sheet's parts
// and the row grids are all made this way.
engine::GameObject& Part(engine::GameObject& parent, std::string_view name, const char* layout,
                         const char* cls) {
    auto& obj = parent.CreateChild(std::string(name));
    auto& p = obj.AddComponent<engine::Panel>();
    p.SetLayout(layout);
    p.SetStyleClass(cls);
    return obj;
}
}  // namespace

// Reuses a widget already on the root and adds a panel only when there is none. The body is not
// kept in the result, since callers work with the two columns inside it. Each call creates new
// children, so call it once per root.
SheetLayout SheetLayout::Build(engine::GameObject& root, std::string_view cls) {
    auto* w = root.GetComponent<engine::Widget>();
    if (!w) w = &root.AddComponent<engine::Panel>();
    w->SetStyleClass(cls.empty() ? "card sheet" : "card sheet " + std::string(cls));
    w->SetAnchor("center");
    w->SetLayout("column");
    SheetLayout s;
    s.root = &root;
    s.header = &Part(root, Header, "row", "sheet-header");
    auto& body = Part(root, Body, "row", "sheet-body");
    s.rows = &Part(body, Rows, "column", "sheet-rows");
    s.controls = &Part(body, Controls, "column", "sheet-controls");
    s.buttons = &Part(root, Buttons, "row", "sheet-buttons");
    return s;
}

engine::GameObject& SheetLayout::AddRowGroup(engine::GameObject& rows, std::string_view name,
                                             std::string_view title, int columns) {
    auto& t = rows.CreateChild(std::string(name) + "Title").AddComponent<engine::Text>();
    t.SetStyleClass("small sheet-group-title");
    t.SetText(std::string(title));
    return Part(rows, name, ("grid " + std::to_string(std::max(1, columns))).c_str(), "sheet-grid");
}

// With a width of 430, spacing 10, padding 20 on both sides and 4 columns, 430 - 30 - 40 leaves
// 360, so each cell is 90 wide.
float MyScrollView::FitCell(float extent, float spacingBetween, float padA, float padB, int count) {
    int n = std::max(1, count);
    return (extent - spacingBetween * static_cast<float>(n - 1) - padA - padB) /
           static_cast<float>(n);
}

// Start runs this once; after changing the view size, counts or flags, call it again. A dimension
// whose flag is off keeps its cellSize value.
void MyScrollView::Apply() {
    if (ifChangeCol) {
        cellSize.x = FitCell(viewSize.x, spacing.x, padding.left, padding.right, cols);
        if (auto* w = gameObject().GetComponent<engine::Widget>())
            w->SetLayout("grid " + std::to_string(std::max(1, cols)));
    }
    if (ifChangeRow) cellSize.y = FitCell(viewSize.y, spacing.y, padding.top, padding.bottom, rows);
}

// Seven children at 3 per line make 7 / 3 + 1 = 3 lines; with cell 100, spacing 10 and leading
// padding 5 the extent is 110 * 3 + 5 = 335. No children still give one line.
float GridSizeOnStart::Extent(int n, float cell, float spacingBetween, int perLine, float padLead) {
    int lines = std::max(0, n) / std::max(1, perLine) + 1;
    return (cell + spacingBetween) * static_cast<float>(lines) + padLead;
}

float GridSizeOnStart::Apply() {
    int n = count;
    if (n < 0) {
        n = 0;
        // Children already marked as destroyed can still be in the list, so they are left out of
        // the count.
        for (auto& ch : gameObject().Children())
            if (!ch->IsDestroyed()) ++n;
    }
    // Across, a line is a column holding RowCount children; down, it is a row holding ColumnCount
    // children.
    size = width ? Extent(n, cellSize.x, spacing.x, RowCount, padding.left)
                 : Extent(n, cellSize.y, spacing.y, ColumnCount, padding.top);
    return size;
}

}  // namespace lifesim
