// The property info panel: a card with a property's name and description, closed by its button
// or by Esc. One per game, reached through `ins`.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

struct PropertyDataBase;

class PropertyInfoPanel : public engine::Component {
public:
    static PropertyInfoPanel* ins;

    engine::Text* title = nullptr;
    engine::Text* body = nullptr;

    // Writes the description text.
    void Show(const std::string& text);
    // Shows the panel for one property record.
    static void Open(const PropertyDataBase& data);
    // The panel on the same canvas as `obj`, else `ins`: a screen opens its own card, drawn above
    // it, not one of a canvas underneath.
    static PropertyInfoPanel* Of(const engine::GameObject& obj);
    static void Open(const PropertyDataBase& data, PropertyInfoPanel* panel);
    void Close();
    bool IsOpen() const;

    // Builds the panel (hidden) under a canvas.
    static PropertyInfoPanel& Create(engine::GameObject& canvas);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace lifesim
