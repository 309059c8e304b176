// The phone screen and its app grid.
#include "phone/PhoneCanvas.h"

#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "engine/Subsystem.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WidgetBuild.h"
#include "world/BasicCanvas.h"

namespace lifesim {

// Keeps one list of apps for the whole program and shows it as a grid of buttons on a single phone
// screen. Registering touches only the list; Open turns it into buttons, reusing those already
// made, so an app added while the phone is showing appears at the next Open. A tap goes by id
// through OpenApp, which puts the phone away before it runs the app's callback. The screen must be
// built first, because Open does nothing without `ins` and its grid.
PhoneCanvas* PhoneCanvas::ins = nullptr;

namespace {

// The list is made on the first call, so an app can register before this file's own globals are
// set up.
std::vector<PhoneCanvas::App>& PhoneAppList() {
    static std::vector<PhoneCanvas::App> apps;
    return apps;
}

}  // namespace

void PhoneCanvas::RegisterApp(std::string id, std::string name, std::function<void()> open) {
    // A replacement keeps its place in the list. Open pairs app i with button i, and each button
    // is bound for good to the id it was made with, so the order must not change.
    for (App& a : PhoneAppList())
        if (a.id == id) {
            a.name = std::move(name);
            a.open = std::move(open);
            return;
        }
    PhoneAppList().push_back({std::move(id), std::move(name), std::move(open)});
}

const std::vector<PhoneCanvas::App>& PhoneCanvas::Apps() {
    return PhoneAppList();
}

bool PhoneCanvas::OpenApp(std::string_view id) {
    for (const App& a : PhoneAppList())
        if (a.id == id) {
            if (ins) ins->Close();
            if (a.open) a.open();
            return true;
        }
    return false;
}

void PhoneCanvas::Awake() {
    // The first instance stays the shared one; a later one doesn't take over, and OnDestroy clears
    // the pointer only for its holder.
    if (!ins) ins = this;
}

void PhoneCanvas::OnDestroy() {
    if (ins == this) ins = nullptr;
}

bool PhoneCanvas::IsOpen() const {
    return panel && panel->ActiveSelf();
}

void PhoneCanvas::Close() {
    if (panel) panel->SetActive(false);
}

void PhoneCanvas::Open() {
    if (!ins || !ins->grid) return;
    PhoneCanvas& p = *ins;
    const auto& apps = PhoneAppList();
    for (std::size_t i = 0; i < apps.size(); ++i) {
        if (i >= p.appButtons.size()) {
            auto& b = ui::AddButton(*p.grid, apps[i].id, "", "phone-app");
            // The handler holds its own copy of the id, since a later registration may move the
            // list's elements.
            const std::string id = apps[i].id;
            b.onClick.AddForever([id] { OpenApp(id); });
            p.appButtons.push_back(&b);
        }
        // Set again at every Open, because registering an id again may have changed its name.
        p.appButtons[i]->SetText(apps[i].name);
        p.appButtons[i]->SetIcon("app-" + apps[i].id);
        p.appButtons[i]->gameObject().SetActive(true);
    }
    for (std::size_t i = apps.size(); i < p.appButtons.size(); ++i)
        p.appButtons[i]->gameObject().SetActive(false);
    p.panel->SetActive(true);
}

void BuildPhoneScreens(engine::Engine& e) {
    auto& canvas = engine::CreateKeptObject(e, std::string(PhoneIds::Canvas));
    canvas.AddComponent<engine::Canvas>();
    auto& phone = canvas.AddComponent<PhoneCanvas>();
    PhoneCanvas* pp = &phone;
    auto& sheet = canvas.CreateChild("Phone");
    sheet.AddComponent<engine::Panel>();
    SheetLayout layout = SheetLayout::Build(sheet, "phone");
    sheet.AddComponent<UIStopPlayer>().close = [pp] { pp->Close(); };
    ui::AddText(*layout.header, "Title", "手机", "title");
    auto& close = ui::AddButton(*layout.header, "Close", "关闭");
    close.SetIcon("close");
    close.onClick.AddForever([pp] { pp->Close(); });
    phone.panel = &sheet;
    phone.grid = &ui::AddPanel(*layout.rows, "Apps", "grid 4", "phone-apps");
    sheet.SetActive(false);
}

void AddPhoneButton() {
    engine::Button* b = BasicCanvas::AddLowerRightButton("Phone", "手机", "phone");
    // A button that already has a handler is left alone; a second handler would run Open twice for
    // one tap.
    if (!b || b->onClick.Count() > 0) return;
    b->onClick.AddForever([] { PhoneCanvas::Open(); });
}

void ClosePhoneScreens() {
    if (PhoneCanvas::ins) PhoneCanvas::ins->Close();
}

void RegisterPhoneConsole(engine::ConsoleCommands& c, engine::Engine& e) {
    c.Register("phone", "phone [APP]", [&e](const std::vector<std::string>& a) {
        if (a.size() > 1) return engine::ConsoleResult::Error("usage: phone [APP]");
        if (!PhoneCanvas::ins || !e.FindWidget(PhoneIds::HudButton))
            return engine::ConsoleResult::Error("there is no phone outside a game");
        // This tap must come first: Open makes the app buttons that the search below indexes.
        engine::drive::Tap(e, std::string(PhoneIds::HudButton));
        if (a.size() == 1) {
            PhoneCanvas& p = *PhoneCanvas::ins;
            const auto& apps = PhoneCanvas::Apps();
            for (std::size_t i = 0; i < apps.size() && i < p.appButtons.size(); ++i)
                if (apps[i].id == a[0]) {
                    engine::drive::Tap(e, p.appButtons[i]->Id());
                    return engine::ConsoleResult::Answer(engine::Json{{"app", a[0]}});
                }
            return engine::ConsoleResult::Error("no phone app \"" + a[0] + "\"");
        }
        engine::Json apps = engine::Json::array();
        for (const auto& app : PhoneCanvas::Apps())
            apps.push_back({{"id", app.id}, {"name", app.name}});
        return engine::ConsoleResult::Answer(
            engine::Json{{"phone", PhoneCanvas::ins->IsOpen()}, {"apps", apps}});
    });
}

}  // namespace lifesim
