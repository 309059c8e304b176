// The interface kit's canvas, its authored look and its scene components.
#include "ui/UiKit.h"

#include <filesystem>
#include <memory>

#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Ui.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/KvsLoadForGOActive.h"
#include "ui/MyToggle.h"
#include "ui/OneTimeClickBtn.h"
#include "ui/Operations.h"
#include "ui/PanelLayout.h"
#include "ui/PanelMotion.h"
#include "ui/SmallComponents.h"
#include "ui/WarningCanvasController.h"
#include "ui/WarningController.h"

namespace lifesim {

using engine::GameObject;
using engine::JsonReader;

// The look is built with its defaults on the first call and shared from then on. Callers get a
// reference to the one object, so a later install or reset shows through references already held.
UiKitData& UiKitData::Global() {
    static UiKitData data;
    return data;
}

// ---- authored look ----

namespace {

// Stored without the '#', as the client takes it.
void ReadColor(JsonReader& r, const char* key, std::string& out) {
    std::string v;
    // Runs only after a successful read, so a missing or refused colour leaves `out` as it was.
    // "#4E9A5B" is stored as "4E9A5B".
    if (engine::ReadColor(r, key, v, true, true)) out = v.substr(1);
}

// Reads a motion name and its duration independently: each goes into a local first and replaces
// the old value only once it passes its check, so a bad motion does not discard a good duration.
// The duration's key is a parameter because "messages" calls it "appearSeconds" while "numbers"
// and "dialog" call it "seconds".
void ReadMotion(JsonReader& r, std::string& motion, float& seconds, const char* secondsKey) {
    std::string m = motion;
    if (r.Opt("motion", m)) {
        if (IsKnownMotion(m))
            motion = m;
        else
            r.Fail("motion", "unknown motion \"" + m + "\"");
    }
    float s = seconds;
    if (r.Opt(secondsKey, s)) {
        // Zero is refused here, while 30 is still accepted. A NaN fails both comparisons and so
        // lands in the error branch too.
        if (s > 0.0f && s <= 30.0f)
            seconds = s;
        else
            r.Fail(secondsKey, "must be above 0 and at most 30 seconds");
    }
}

// Overwrites `d` field by field as values pass, so after an error `d` can hold a mix of old and
// new values. That is why the catalogue hands it a staged copy and not the running look.
void ReadKit(const std::string& contentDir, UiKitData& d, engine::DataErrors& errors) {
    const std::string shown = "data/ui/kit.json";
    auto doc = engine::ReadJsonFile(
        (std::filesystem::path(contentDir) / "ui" / "kit.json").string(), shown, errors);
    if (!doc) return;
    JsonReader r(*doc, shown, "", errors);
    if (const engine::Json* c = r.Raw("numberColors")) {
        JsonReader cr(*c, shown, "numberColors", errors);
        ReadColor(cr, "up", d.upColor);
        ReadColor(cr, "down", d.downColor);
        ReadColor(cr, "equal", d.equalColor);
        cr.Finish();
    } else {
        // The colours are the one required section; "messages", "numbers" and "dialog" may be left
        // out and then keep what `d` already holds.
        r.Fail("numberColors", "is missing");
    }
    if (const engine::Json* m = r.Raw("messages")) {
        JsonReader mr(*m, shown, "messages", errors);
        ReadMotion(mr, d.messageMotion, d.messageAppearSeconds, "appearSeconds");
        float hold = d.messageHoldSeconds;
        if (mr.Opt("holdSeconds", hold)) {
            // Unlike the appearance time, a hold of 0 is valid: the message is then removed as
            // soon as its appearance has ended.
            if (hold >= 0.0f && hold <= 30.0f)
                d.messageHoldSeconds = hold;
            else
                mr.Fail("holdSeconds", "must be 0 to 30 seconds");
        }
        mr.Finish();
    }
    if (const engine::Json* n = r.Raw("numbers")) {
        JsonReader nr(*n, shown, "numbers", errors);
        ReadMotion(nr, d.numberMotion, d.numberSeconds, "seconds");
        nr.Finish();
    }
    if (const engine::Json* g = r.Raw("dialog")) {
        JsonReader gr(*g, shown, "dialog", errors);
        ReadMotion(gr, d.dialogMotion, d.dialogSeconds, "seconds");
        gr.Finish();
    }
    r.Finish();
}

// Filled by the catalogue's read step and emptied by its install step, whichever way the load
// went. Outside a load it is null.
std::unique_ptr<UiKitData> g_staged;  // the load underway

}  // namespace

const engine::Catalogue& UiKitCatalogue() {
    // The look has defaults, so it is read over a copy of the running one and has nothing to
    // resolve or check across files.
    static const engine::Catalogue catalogue{
        "ui kit",
        [](const std::string& contentDir, engine::DataErrors& errors) {
            // Starting from the running look means a key left out of the file keeps its current
            // value, which is the built-in default only if no earlier load changed it.
            g_staged = std::make_unique<UiKitData>(UiKitData::Global());
            ReadKit(contentDir, *g_staged, errors);
        },
        nullptr,
        nullptr,
        [] { UiKitData::Global() = UiKitData{}; },
        [](bool install) {
            // The whole struct is replaced in one assignment, so readers do not meet a half-loaded
            // look. With `install` false the staged copy is simply dropped, and the null test
            // covers an install with nothing staged.
            if (install && g_staged) UiKitData::Global() = *g_staged;
            g_staged.reset();
        }};
    return catalogue;
}

bool LoadUiKitData(const std::string& contentDir, engine::DataErrors& errors) {
    return engine::LoadCatalogues({&UiKitCatalogue()}, contentDir, errors);
}

// ---- the canvas ----

GameObject& CreateUiKit(engine::Engine& e) {
    // `ins` doubles as the mark that the canvas exists. Returning the controller's object returns
    // the canvas itself because the controller is added directly to `root` below; moving it to a
    // child would change what a second call returns.
    if (WarningController::ins) {
        GameObject* top = &WarningController::ins->gameObject();
        return *top;
    }
    GameObject& root = e.Create(std::string(UiKitIds::Canvas));
    e.DontDestroyOnLoad(root);
    root.AddComponent<engine::Canvas>();
    root.AddComponent<EscClosesTopPanel>();

    // The dialog comes first; messages are drawn above it and above every other panel.
    GameObject& dialog = root.CreateChild("Confirm");
    // Switched off before its parts are added, so UIStopPlayer is attached to a dialog that is
    // already hidden.
    dialog.SetActive(false);
    auto& card = dialog.AddComponent<engine::Panel>();
    card.SetStyleClass("card");
    card.SetAnchor("center");
    card.SetLayout("column");
    auto& content = dialog.CreateChild("Content").AddComponent<engine::Text>();
    GameObject& row = dialog.CreateChild("Buttons");
    row.AddComponent<engine::Panel>().SetLayout("row");
    // The child names here and above form the paths in UiKitIds, such as
    // "GlobalCanvas/Confirm/Buttons/CancelBtn". Renaming or re-parenting a widget means changing
    // its id there as well.
    auto& cancel = row.CreateChild("CancelBtn").AddComponent<engine::Button>();
    auto& confirm = row.CreateChild("ConfirmBtn").AddComponent<engine::Button>();
    confirm.SetStyleClass("primary");
    dialog.AddComponent<UIStopPlayer>();

    GameObject& messages = root.CreateChild("Messages");
    auto& stack = messages.AddComponent<engine::Panel>();
    stack.SetAnchor("top");
    stack.SetLayout("column");
    stack.SetLayer(UIStopPlayer::MessagesLayer);
    auto box = [&](const char* name) -> GameObject& {
        GameObject& b = messages.CreateChild(name);
        b.AddComponent<engine::Panel>().SetLayout("column");
        return b;
    };
    auto& warnings = root.AddComponent<WarningController>();
    // Each style stacks in a column of its own. Until its container is set, a message of that
    // style is only logged and kept in the recent list, so these lines belong right after the
    // controller is added.
    warnings.warnTemplate.container = &box("Warn");
    warnings.infoTemplate.container = &box("Info");
    warnings.tipTemplate.container = &box("Tip");

    auto& confirmCanvas = root.AddComponent<GlobalConfirmCanvas>();
    // SetUp takes references to the dialog's widgets, so they must have been created before this
    // point.
    confirmCanvas.SetUp(dialog, content, cancel, confirm);
    return root;
}

// ---- scene components ----

namespace {

// Reports a component placed on the wrong kind of object. The builders below ignore the result and
// carry on, so one load can report this along with problems in the component's other fields.
template <class W>
bool NeedWidget(GameObject& obj, JsonReader& r, const char* what) {
    if (obj.GetComponent<W>()) return true;
    r.Fail("type", std::string("belongs on a ") + what);
    return false;
}

// Writes `n` floats starting at `out`, or nothing: a missing key, an unreadable value or a wrong
// count leaves the target untouched and returns false. Callers pass the address of a vector's x,
// so its components must lie next to each other in memory. For n = 3, [0, 1] is refused with
// "expected 3 numbers".
bool OptVec(JsonReader& r, const char* key, float* out, std::size_t n) {
    std::vector<float> v;
    if (!r.Has(key)) return false;
    if (!r.Opt(key, v)) return false;
    if (v.size() != n) {
        r.Fail(key, "expected " + std::to_string(n) + " numbers");
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = v[i];
    return true;
}

// A refused value leaves `out` at its default. With a minimum of 1, an authored 0 is reported and
// 1 is accepted.
void OptAtLeast(JsonReader& r, const char* key, int& out, int min) {
    int v = out;
    if (!r.Has(key) || !r.Opt(key, v)) return;
    if (v < min) return r.Fail(key, "must be at least " + std::to_string(min));
    out = v;
}

void OptSeconds(JsonReader& r, const char* key, float& out) {
    float v = out;
    if (!r.Has(key) || !r.Opt(key, v)) return;
    // Written as a negated comparison so that NaN is refused too; `v < 0.0f` would let it through.
    if (!(v >= 0.0f)) return r.Fail(key, "must be 0 or more seconds");
    out = v;
}

// The four sides are separate and optional, so {"left": 8} changes the left side alone. The nested
// reader gets the full field path, which lets an error name the side inside its component.
void OptPadding(JsonReader& r, Padding& p) {
    const engine::Json* raw = r.Raw("padding");
    if (!raw) return;
    JsonReader pr(*raw, r.File(), r.FieldPath("padding"), r.Errors());
    pr.Opt("left", p.left);
    pr.Opt("right", p.right);
    pr.Opt("top", p.top);
    pr.Opt("bottom", p.bottom);
    pr.Finish();
}

// A missing key gives an empty list. The paths stay plain strings here and are not looked up.
std::vector<std::string> OptPaths(JsonReader& r, const char* key) {
    std::vector<std::string> v;
    r.Opt(key, v);
    return v;
}

}  // namespace

// Each builder reads its fields through `r`, reports problems there and adds the component even
// when something was refused. The registered strings are the names authored data uses, so changing
// one, even its spelling, stops data with the old name from finding its component.
void RegisterUiComponents(engine::ComponentRegistry& reg) {
    reg.Register("WarningCanvasController", [](GameObject& obj, JsonReader& r) {
        // On a button, or on a world object the player taps (it needs a collider to be hit).
        if (!obj.GetComponent<engine::Button>() && !obj.GetComponent<engine::Collider>())
            r.Fail("type", "belongs on a button or on an object with a collider");
        std::string str, style = "warn";
        r.Opt("str", str);
        r.Opt("style", style);
        MessageStyle s = MessageStyle::Warn;
        // A failed lookup leaves `s` alone, so an unknown style is reported and the component
        // still holds Warn. An omitted style takes the same value through the "warn" default.
        if (!MessageStyleFromName(style, s)) r.Fail("style", "must be warn, info or tip");
        auto& c = obj.AddComponent<WarningCanvasController>();
        c.str = str;
        c.style = s;
    });

    reg.Register("GlobalConfirmController", [](GameObject& obj, JsonReader& r) {
        NeedWidget<engine::Button>(obj, r, "button");
        OperationCall call;
        if (const engine::Json* ev = r.Raw("thisEvent"))
            OperationCall::Read(*ev, r.File(), r.FieldPath("thisEvent"), r.Errors(), call);
        auto& c = obj.AddComponent<GlobalConfirmController>();
        r.Opt("str", c.str);
        r.Opt("contentStr", c.contentStr);
        // The lambda keeps its own copy of `call`, since the local ends with this builder. Without
        // an authored operation `thisEvent` stays unset.
        if (!call.Empty()) c.thisEvent = [call] { call.Run(); };
    });

    reg.Register("UIStopPlayer",
                 [](GameObject& obj, JsonReader&) { obj.AddComponent<UIStopPlayer>(); });

    reg.Register("OneTimeClickBtn", [](GameObject& obj, JsonReader& r) {
        NeedWidget<engine::Button>(obj, r, "button");
        obj.AddComponent<OneTimeClickBtn>();
    });

    reg.Register("MyToggle", [](GameObject& obj, JsonReader& r) {
        NeedWidget<engine::Toggle>(obj, r, "toggle");
        // The parameters are gathered first and passed to the constructor, so the component has
        // them from the moment it exists. Components with plain public fields are filled after
        // being added.
        MyToggle::Authored a;
        a.activeGOs = OptPaths(r, "activeGOs");
        a.inactiveGOs = OptPaths(r, "inactiveGOs");
        a.btns = OptPaths(r, "btns");
        r.Opt("InteractWarnBtn", a.InteractWarnBtn);
        r.Opt("WarnStr", a.WarnStr);
        obj.AddComponent<MyToggle>(std::move(a));
    });

    reg.Register("KvsLoadForGOActive", [](GameObject& obj, JsonReader& r) {
        auto& c = obj.AddComponent<KvsLoadForGOActive>();
        // The empty test applies only when a key was read, so a missing key does not also get the
        // "a flag needs a key" message.
        if (r.Get("Key", c.Key) && c.Key.empty()) r.Fail("Key", "a flag needs a key");
        r.Opt("InitialValue", c.InitialValue);
        r.Opt("TargetValue", c.TargetValue);
        c.goPaths = OptPaths(r, "GOs");
        engine::ReadEnum(r, "File",
                         {{"游戏进度", KvsFileEnum::游戏进度}, {"协议", KvsFileEnum::协议}}, c.File,
                         "游戏进度 or 协议");
        r.Opt("TargetActive", c.TargetActive);
        r.Opt("IfShowInStart", c.IfShowInStart);
    });

    reg.Register("NormalOperation", [](GameObject& obj, JsonReader& r) {
        NormalOperation::Authored a;
        r.Opt("destroyOnCreate", a.destroyOnCreate);
        OptSeconds(r, "destroyAfter", a.destroyAfter);
        OptSeconds(r, "hideAfter", a.hideAfter);
        r.Opt("destroyAfterBehavior", a.destroyAfterBehavior);
        obj.AddComponent<NormalOperation>(a);
    });

    reg.Register("GoActiveOnStart", [](GameObject& obj, JsonReader& r) {
        auto& c = obj.AddComponent<GoActiveOnStart>();
        r.Opt("StartActive", c.StartActive);
    });

    reg.Register("SelfRotate", [](GameObject& obj, JsonReader& r) {
        auto& c = obj.AddComponent<SelfRotate>();
        OptVec(r, "axis", &c.axis.x, 3);
        r.Opt("speed", c.speed);
    });

    reg.Register("ImageRoatation", [](GameObject& obj, JsonReader& r) {
        auto& c = obj.AddComponent<ImageRoatation>();
        r.Opt("speed", c.speed);
    });

    reg.Register("PanelMotion", [](GameObject& obj, JsonReader& r) {
        NeedWidget<engine::Widget>(obj, r, "widget");
        PanelMotion::Authored a;
        OptSeconds(r, "duration", a.duration);
        if (r.Opt("motion", a.motion) && !IsKnownMotion(a.motion))
            r.Fail("motion", "unknown motion \"" + a.motion + "\"");
        r.Opt("MoveIntoScreenExtraX", a.MoveIntoScreenExtraX);
        if (const engine::Json* raw = r.Raw("ShakePositonFormet")) {
            // The shake settings are a nested object with a reader of their own; fields left out
            // keep the defaults in `a.shake`, and a vibrato of 0 is allowed.
            JsonReader sr(*raw, r.File(), r.FieldPath("ShakePositonFormet"), r.Errors());
            sr.Opt("strength", a.shake.strength);
            OptSeconds(sr, "duration", a.shake.duration);
            OptAtLeast(sr, "vibrato", a.shake.vibrato, 0);
            sr.Opt("randomness", a.shake.randomness);
            sr.Finish();
        }
        r.Opt("playOnShow", a.playOnShow);
        obj.AddComponent<PanelMotion>(std::move(a));
    });

    reg.Register("MyScrollView", [](GameObject& obj, JsonReader& r) {
        auto& c = obj.AddComponent<MyScrollView>();
        OptAtLeast(r, "cols", c.cols, 1);
        OptAtLeast(r, "rows", c.rows, 1);
        r.Opt("ifChangeCol", c.ifChangeCol);
        r.Opt("ifChangeRow", c.ifChangeRow);
        OptVec(r, "viewSize", &c.viewSize.x, 2);
        OptVec(r, "spacing", &c.spacing.x, 2);
        OptVec(r, "cellSize", &c.cellSize.x, 2);
        OptPadding(r, c.padding);
    });

    reg.Register("GridSizeOnStart", [](GameObject& obj, JsonReader& r) {
        auto& c = obj.AddComponent<GridSizeOnStart>();
        r.Opt("width", c.width);
        OptVec(r, "cellSize", &c.cellSize.x, 2);
        OptVec(r, "spacing", &c.spacing.x, 2);
        OptPadding(r, c.padding);
        OptAtLeast(r, "ColumnCount", c.ColumnCount, 1);
        OptAtLeast(r, "RowCount", c.RowCount, 1);
        // A count of 0 is accepted, while the column and row counts must be at least 1.
        OptAtLeast(r, "count", c.count, 0);
    });

    reg.Register("TwoGoDistance", [](GameObject& obj, JsonReader& r) {
        auto& c = obj.AddComponent<TwoGoDistance>();
        r.Get("target", c.targetPath);
        // Remembers whether a valid offset was authored, so an explicit [0, 0, 0] can be told
        // apart from none. A list of the wrong length counts as none.
        c.hasOffset = OptVec(r, "offset", &c.offset.x, 3);
    });

    reg.Register("DestroyAllChildWhenDisable", [](GameObject& obj, JsonReader&) {
        obj.AddComponent<DestroyAllChildWhenDisable>();
    });

    reg.Register("TrailRenderWidth", [](GameObject& obj, JsonReader& r) {
        auto& c = obj.AddComponent<TrailRenderWidth>();
        r.Opt("startWidth", c.startWidth);
        r.Opt("endWidth", c.endWidth);
    });

    reg.Register("MyButton", [](GameObject& obj, JsonReader& r) {
        NeedWidget<engine::Button>(obj, r, "button");
        auto& c = obj.AddComponent<MyButton>();
        std::string action;
        // A missing action leaves the string empty and matches no branch below, so it does not
        // also draw the "must be openUrl or quit" message.
        r.Get("action", action);
        if (action == "openUrl") {
            c.action = MyButton::Action::OpenURL;
            // The address is checked while loading, so a wrong scheme shows up as a data error and
            // not at the click.
            if (r.Get("url", c.url) && !MyButton::IsWebAddress(c.url))
                r.Fail("url", "must be an http or https address");
        } else if (action == "quit") {
            c.action = MyButton::Action::QuitGame;
        } else if (!action.empty()) {
            r.Fail("action", "must be openUrl or quit");
        }
    });
}

}  // namespace lifesim
