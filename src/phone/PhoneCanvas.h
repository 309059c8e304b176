// The phone: a 手机 button among the main interface's lower-right buttons opens a phone screen
// with a grid of apps. Each app registers itself once (an id, the name under its icon and how it
// opens); tapping it puts the phone away and opens the app.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace engine {
class ConsoleCommands;
class Engine;
}  // namespace engine

namespace lifesim {

struct PhoneIds {
    static constexpr std::string_view Canvas = "PhoneCanvas";
    static constexpr std::string_view HudButton = "HudCanvas/LowerRight/Phone";
};

class PhoneCanvas : public engine::Component {
public:
    struct App {
        std::string id;
        std::string name;
        std::function<void()> open;
    };

    static PhoneCanvas* ins;
    engine::GameObject* panel = nullptr;
    engine::GameObject* grid = nullptr;
    std::vector<engine::Button*> appButtons;  // in registration order

    // A second registration of the same id replaces the first.
    static void RegisterApp(std::string id, std::string name, std::function<void()> open);
    static const std::vector<App>& Apps();
    // Opens an app by id as its icon does; false when there is none.
    static bool OpenApp(std::string_view id);

    static void Open();
    void Close();
    bool IsOpen() const;

    void Awake() override;
    void OnDestroy() override;
};

void BuildPhoneScreens(engine::Engine& e);
// The 手机 button on the main interface of a running game.
void AddPhoneButton();
void ClosePhoneScreens();
void RegisterPhoneConsole(engine::ConsoleCommands& console, engine::Engine& engine);

}  // namespace lifesim
