// One property on screen: its name, icon and value, the caution colour while in caution, and the
// info panel on tap. Writes into the child widgets "Icon", "Name" and "Value" (made if missing).
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

class Property;
struct PropertyDataBase;

class PropertyCommonUI : public engine::Component {
public:
    explicit PropertyCommonUI(const PropertyDataBase* record = nullptr, bool withName = true)
        : data(record), showName(withName) {}

    const PropertyDataBase* data = nullptr;
    Property* property = nullptr;
    // Whether the name is shown (a HUD chip shows only icon and value).
    bool showName = true;
    // Colours of the value in and out of caution (from the tuning unless set); an empty colour
    // leaves the panel's own text colour.
    std::string cautionTextColor;
    std::string normalTextColor;
    bool colorsSet = false;

    void Awake() override;
    void OnEnable() override;

    // Rewrites the value and its colour.
    void Refresh();

private:
    engine::Image* icon_ = nullptr;
    engine::Text* name_ = nullptr;
    engine::Text* value_ = nullptr;
};

}  // namespace lifesim
