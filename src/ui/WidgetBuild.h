// The few calls every panel builder makes: a child object holding one panel, text or button.
#pragma once

#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim::ui {

// A child `name` of `parent` with a panel of that layout hint and style class.
engine::GameObject& AddPanel(engine::GameObject& parent, const std::string& name,
                             const char* layout, const char* cls = "");
engine::Text& AddText(engine::GameObject& parent, const std::string& name, const std::string& text,
                      const char* cls = "");
engine::Button& AddButton(engine::GameObject& parent, const std::string& name,
                          const std::string& text, const char* cls = "");

}  // namespace lifesim::ui
