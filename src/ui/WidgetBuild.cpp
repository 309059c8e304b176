/*
 * Builds named child widgets under a parent: a panel, a text or a button. Each helper creates the
 * child, sets its layout or text and then its style class. AddPanel returns the object, ready to
 * take children, while the other two return the component itself.
 */
#include "ui/WidgetBuild.h"

namespace lifesim::ui {

engine::GameObject& AddPanel(engine::GameObject& parent, const std::string& name,
                             const char* layout, const char* cls) {
    auto& obj = parent.CreateChild(name);
    auto& p = obj.AddComponent<engine::Panel>();
    p.SetLayout(layout);
    p.SetStyleClass(cls);
    return obj;
}

engine::Text& AddText(engine::GameObject& parent, const std::string& name, const std::string& text,
                      const char* cls) {
    auto& t = parent.CreateChild(name).AddComponent<engine::Text>();
    t.SetText(text);
    t.SetStyleClass(cls);
    return t;
}

engine::Button& AddButton(engine::GameObject& parent, const std::string& name,
                          const std::string& text, const char* cls) {
    auto& b = parent.CreateChild(name).AddComponent<engine::Button>();
    b.SetText(text);
    b.SetStyleClass(cls);
    return b;
}

}  // namespace lifesim::ui
