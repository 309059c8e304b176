// Grid sizing for panels.
#include "ui/PanelLayout.h"

#include <algorithm>

#include "engine/Ui.h"

namespace lifesim {

float MyScrollView::FitCell(float extent, float spacingBetween, float padA, float padB, int count) {
    int n = std::max(1, count);
    return (extent - spacingBetween * static_cast<float>(n - 1) - padA - padB) /
           static_cast<float>(n);
}

void MyScrollView::Apply() {
    if (ifChangeCol) {
        cellSize.x = FitCell(viewSize.x, spacing.x, padding.left, padding.right, cols);
        if (auto* w = gameObject().GetComponent<engine::Widget>())
            w->SetLayout("grid " + std::to_string(std::max(1, cols)));
    }
    if (ifChangeRow) cellSize.y = FitCell(viewSize.y, spacing.y, padding.top, padding.bottom, rows);
}

float GridSizeOnStart::Extent(int n, float cell, float spacingBetween, int perLine, float padLead) {
    int lines = std::max(0, n) / std::max(1, perLine) + 1;
    return (cell + spacingBetween) * static_cast<float>(lines) + padLead;
}

float GridSizeOnStart::Apply() {
    int n = count;
    if (n < 0) {
        n = 0;
        for (auto& ch : gameObject().Children())
            if (!ch->IsDestroyed()) ++n;
    }
    size = width ? Extent(n, cellSize.x, spacing.x, RowCount, padding.left)
                 : Extent(n, cellSize.y, spacing.y, ColumnCount, padding.top);
    return size;
}

}  // namespace lifesim
