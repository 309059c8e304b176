// The hospital's panels and scene components, the illness bars, and passing out.
#include "health/Hospital.h"

#include <algorithm>

#include "behaviours/Behavior.h"
#include "behaviours/BehaviourDialog.h"
#include "behaviours/BehaviourUi.h"
#include "core/CoreHud.h"
#include "core/PropertyController.h"
#include "core/PropertyInfoPanel.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "scenes/TheScene.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/PanelMotion.h"
#include "ui/WidgetBuild.h"

namespace lifesim {

// ---- HospitalDocUI ----

std::string HospitalDocUI::InfoStr(const HospitalDocData& d) {
    // The hours go on their own line below the name and the label, so the row's info text always
    // takes at least two lines.
    return d.dName + "出诊时间：\n" + d.jobTime.GetTimeStr();
}

// Judges the duty once and keeps the answer in onDuty_, which both the button's look here and the
// later check in Cure use. A row left on screen past the doctor's hours therefore keeps the state
// it was made with.
void HospitalDocUI::Show(const HospitalDocData& d) {
    doc = &d;
    if (nameText) nameText->SetText(d.dName);
    if (infoText) infoText->SetText(InfoStr(d));
    onDuty_ = d.jobTime.JudgeShow();
    if (cureBtn) {
        cureBtn->SetInteractable(onDuty_);
        cureBtn->SetText(onDuty_ ? "就诊" : "休息中");
    }
    // The treatment is attached off duty as well; Cure is what refuses to open it then.
    if (entry) entry->data = d.behavior;
}

// ---- HospitalSectionCanvas ----

HospitalSectionCanvas* HospitalSectionCanvas::ins = nullptr;

namespace {
constexpr const char* kMotion = "scaleIn";
// Used twice: as the length of the panel's motion and as the wait before HideAfterMotion hides the
// panel. If the two differed, the panel would vanish early or linger after shrinking.
constexpr float kMotionSeconds = 0.2f;
}  // namespace

// Open calls this only while ins is null. The canvas is kept across scene changes, so one panel
// serves every later opening until it is destroyed.
HospitalSectionCanvas& HospitalSectionCanvas::Create(engine::Engine& e) {
    auto& canvasObj = e.Create("HospitalCanvas");
    e.DontDestroyOnLoad(canvasObj);
    canvasObj.AddComponent<engine::Canvas>();
    auto& panelObj = canvasObj.CreateChild("Section");
    panelObj.AddComponent<engine::Panel>();
    const SheetLayout sheet = SheetLayout::Build(panelObj, "hospital");
    auto& c = panelObj.AddComponent<HospitalSectionCanvas>();
    HospitalSectionCanvas* self = &c;
    // Closing by this route runs the same ClosePanel as the close button, so both play the motion
    // and share the closing_ guard.
    panelObj.AddComponent<UIStopPlayer>().close = [self] { self->ClosePanel(); };
    panelObj.AddComponent<PanelMotion>(
        PanelMotion::Authored{kMotionSeconds, kMotion, 0.0f, {}, false});
    c.nameText = &ui::AddText(*sheet.header, "Name", "", "title");
    auto& close = ui::AddButton(*sheet.header, "Close", "关闭");
    close.SetIcon("close");
    close.onClick.AddForever([self] { self->ClosePanel(); });
    c.docContainer = &ui::AddPanel(*sheet.rows, "Doctors", "column", "hospital-doctors");
    c.introText = &ui::AddText(*sheet.controls, "Intro", "", "small hospital-intro");
    // Built hidden; Open activates it before starting the motion.
    panelObj.SetActive(false);
    ins = &c;
    return c;
}

void HospitalSectionCanvas::Open(engine::Engine& e, HospitalData::SectionType sType) {
    if (!ins) Create(e);
    HospitalSectionCanvas& c = *ins;
    c.data = HealthData::ins ? &HealthData::ins->hospital : nullptr;
    c.gameObject().SetActive(true);
    // Cancels a hide still waiting from a close just before: HideAfterMotion looks at closing_
    // when its wait ends and leaves a reopened panel visible.
    c.closing_ = false;
    if (auto* m = c.gameObject().GetComponent<PanelMotion>()) m->PlayForward();
    c.Fill(c.data ? c.data->Find(sType) : nullptr);
}

void HospitalSectionCanvas::Fill(const HospitalData::Section* s) {
    // Points into the section list held by HealthData, as do the doc pointers of the rows, so that
    // list must not be rebuilt while the panel uses them.
    shown = s;
    if (!s) return;
    if (nameText) nameText->SetText(s->sName);
    if (introText) introText->SetText(s->intro);
    // Rows are made again on every opening, so the duty is judged at this moment.
    for (HospitalDocUI* r : rows) r->gameObject().Destroy();
    // The rows are plain pointers to the objects just destroyed, so they must go before new ones
    // are added.
    rows.clear();
    for (std::size_t i = 0; i < s->doctors.size(); ++i) {
        auto& rowObj = docContainer->CreateChild("Doc" + std::to_string(i));
        auto& p = rowObj.AddComponent<engine::Panel>();
        p.SetLayout("row");
        p.SetStyleClass("card hospital-doc");
        auto& r = rowObj.AddComponent<HospitalDocUI>();
        auto& texts = ui::AddPanel(rowObj, "Texts", "column", "hospital-doc-texts");
        r.nameText = &ui::AddText(texts, "Name", "", "hospital-doc-name");
        r.infoText = &ui::AddText(texts, "Info", "", "small hospital-doc-info");
        r.cureBtn = &ui::AddButton(rowObj, "Cure", "就诊", "primary");
        r.entry = &rowObj.AddComponent<BehaviorGo>();
        HospitalSectionCanvas* self = this;
        // Captures the index rather than the row. Rows are pushed in the order of the doctors, so
        // index i is the same doctor in both lists, and Cure checks the range again.
        r.cureBtn->onClick.AddForever([self, i] { self->Cure(i); });
        r.Show(s->doctors[i]);
        rows.push_back(&r);
    }
}

// Opens the treatment only for a row that exists, was judged on duty and has a behaviour attached;
// otherwise nothing is subscribed or opened.
bool HospitalSectionCanvas::Cure(std::size_t row) {
    if (row >= rows.size()) return false;
    HospitalDocUI* r = rows[row];
    if (!r->OnDuty() || !r->entry || !r->entry->data) return false;
    HospitalSectionCanvas* self = this;
    Behavior::EventAfterBehavior.AddForever([self] {
        // The handler can run after this canvas is gone. OnDestroy clears ins, so comparing it
        // with the captured pointer comes before any use of self.
        if (ins == self) self->ClosePanel();
    });
    r->entry->Open();
    return true;
}

void HospitalSectionCanvas::ClosePanel(int) {
    // A hidden panel has nothing to play, and a second call during the motion would start it again
    // along with a second waiting coroutine.
    if (!gameObject().ActiveSelf() || closing_) return;
    closing_ = true;
    if (auto* m = gameObject().GetComponent<PanelMotion>()) m->PlayBackward();
    StartCoroutine(HideAfterMotion());
}

// Keeps the object active while the backward motion plays, then hides it only if no reopening has
// cleared closing_ in the meantime.
engine::Co HospitalSectionCanvas::HideAfterMotion() {
    co_await engine::Seconds{kMotionSeconds};
    if (closing_) gameObject().SetActive(false);
    closing_ = false;
}

void HospitalSectionCanvas::CloseAtOnce() {
    // Leaves a hide that is still waiting with nothing to do.
    closing_ = false;
    gameObject().SetActive(false);
}

bool HospitalSectionCanvas::IsOpen() const {
    // Stays true during the closing motion, since the object is deactivated only when that wait
    // ends.
    return gameObject().ActiveInHierarchy();
}

void HospitalSectionCanvas::OnDestroy() {
    // A newer instance may already have taken the place, and it must not be cleared by the old
    // one.
    if (ins == this) ins = nullptr;
}

// ---- HospitalSectionTip ----

void HospitalSectionTip::OpenHospital() {
    HospitalSectionCanvas::Open(engine(), sType);
}

std::string HospitalSectionTip::TipText() const {
    const HospitalData::Section* s =
        HealthData::ins ? HealthData::ins->hospital.Find(sType) : nullptr;
    // The general label stands in when the health data is absent or has no section of this type.
    return s ? s->sName : std::string("科室");
}

// ---- PassOutHospital ----

void PassOutHospital::Start() {
    // Covers arrival by scene change: the flag set by PassOut::OnTire is still up when this
    // scene's components start. PassOut::GoToHospital calls Receive itself when the character is
    // already here.
    Receive();
}

// Consumes the pass-out flag, so with several receivers only the first one runs the dialogue. The
// component's own flowChart wins over the authored passOut dialogue; with neither, the reception
// still counts as done and returns true.
bool PassOutHospital::Receive() {
    if (!PropertyController::ifPassOut) return false;
    PropertyController::ifPassOut = false;
    std::string chart = flowChart;
    if (chart.empty() && HealthData::ins) chart = HealthData::ins->passOut.dialogue;
    if (chart.empty()) return true;
    if (!BehaviourDialog::ins) CreateBehaviourUi(engine());
    if (BehaviourDialog::ins) BehaviourDialog::ins->Run(chart);
    return true;
}

// ---- IllnessUIController ----

std::string IllnessUIController::ValueStr(const IllNess& i) {
    // The value is not capped here, so 150 with an illValue of 100 reads "150/100" although the
    // bar is simply full.
    return std::to_string(i.ill.value) + "/" + std::to_string(i.Data().illValue);
}

void IllnessUIController::Refresh() {
    if (!ill) return;
    const IllDataBase& d = ill->Data();
    if (nameText)
        nameText->SetText(d.dataName + (ill->level == IllLevel::无
                                            ? std::string()
                                            : std::string(" · ") + IllLevelName(ill->level)));
    if (valueText) valueText->SetText(ValueStr(*ill));
    if (icon && !d.icon.empty()) {
        icon->SetIcon(d.icon);
        if (!d.iconColor.empty()) icon->SetColor(d.iconColor);
    }
    // Shows progress towards being ill, not towards maxValue: 40 of 100 fills 0.4, and 150 of 100
    // is held at 1. The lower bound of 1 on the divisor avoids dividing by zero.
    if (fill)
        fill->SetValue(std::min(1.0f, static_cast<float>(ill->ill.value) /
                                          static_cast<float>(std::max(1, d.illValue))),
                       false);
}

void IllnessUIController::OnEnable() {
    // Changes made while the bar was disabled were not heard, so the texts are brought up to date
    // before listening resumes.
    Refresh();
    if (ill) ListenWhileEnabled(ill->ValueChangeEvent.Add([this] { Refresh(); }));
}

void AddIllnessBars(engine::Engine& e) {
    auto* ctl = IllNessController::ins;
    engine::GameObject* canvas = e.FindByName("HudCanvas");
    engine::GameObject* body = canvas ? canvas->Find("Status/Body") : nullptr;
    // An existing IllBars child means the section was added before, so calling again adds no
    // second set.
    if (!ctl || !body || body->Find("IllBars")) return;
    ui::AddText(*body, "IllBarsTitle", "疾病", "small");
    auto& bars = ui::AddPanel(*body, "IllBars", "grid 2", "ill-bars");
    for (const auto& ill : ctl->AllIll) {
        auto& row = bars.CreateChild(ill->Data().propertyId);
        auto& b = row.AddComponent<engine::Button>();
        b.SetStyleClass("card ill-bar");
        b.SetLayout("row");
        // The row stays inactive while it is put together, so OnEnable runs at the final
        // SetActive, when ill and the widgets are set. Enabled earlier, it would find no illness
        // and would not subscribe.
        row.SetActive(false);
        auto& u = row.AddComponent<IllnessUIController>();
        u.illdata = &ill->Data();
        u.ill = ctl->GetIll(u.illdata);
        u.icon = &row.CreateChild("Icon").AddComponent<engine::Image>();
        u.nameText = &ui::AddText(row, "Name", "", "ill-name");
        auto& s = row.CreateChild("Fill").AddComponent<engine::Slider>();
        s.SetRange(0, 1, false);
        s.SetInteractable(false);
        s.SetStyleClass("ill-fill");
        u.fill = &s;
        u.valueText = &ui::AddText(row, "Value", "", "small ill-value");
        const IllDataBase* d = u.illdata;
        engine::GameObject* statusObj = canvas->Find("Status");
        b.onClick.AddForever([statusObj, d] {
            // The info panel is looked up at the click, not when the bar is built.
            auto* info = statusObj ? PropertyInfoPanel::Of(*statusObj) : nullptr;
            if (info && d->property) PropertyInfoPanel::Open(*d->property, info);
        });
        row.SetActive(true);
    }
}

// ---- PassOut ----

namespace {
engine::Engine* g_engine = nullptr;
engine::Subscription g_tire;
engine::Subscription g_retry;
int g_count = 0;
}  // namespace

// Needs the property controller to exist already; without it or its Tire property nothing is
// subscribed. The engine is kept in either case for GoToHospital.
void PassOut::StartPassOutEvent(engine::Engine& e) {
    g_engine = &e;
    auto* pc = PropertyController::Property;
    if (!pc || !pc->Tire) return;
    g_tire = pc->Tire->ValueChangeEvent3.Add([](int v) { OnTire(v); });
}

// Drops the pending retry as well as the fatigue subscription, so no later scene start can carry
// the character off.
void PassOut::Stop() {
    g_tire.Reset();
    g_retry.Reset();
}

void PassOut::OnTire(int val) {
    // The limit itself is still bearable: 500 does nothing, 501 causes the collapse.
    if (val <= kLimit) return;
    // The flag stays up until a reception clears it, so further fatigue changes on the way are
    // ignored.
    if (PropertyController::ifPassOut) return;
    // Set first: the behaviour's own changes must not start a second collapse.
    PropertyController::ifPassOut = true;
    ++g_count;
    const HealthData* hd = HealthData::ins;
    if (hd && hd->passOut.behavior) hd->passOut.behavior->Do(0);
    GoToHospital();
}

void PassOut::GoToHospital() {
    const HealthData* hd = HealthData::ins;
    if (!g_engine || !hd || !PropertyController::ifPassOut) return;
    const PassOutSo& po = hd->passOut;
    // The name alone is not enough: in a scene that has not started yet, the receivers' own Start
    // still has to come.
    if (g_engine->scenes().CurrentName() == po.scene && TheScene::ins && TheScene::ins->Started()) {
        // Already in the hospital: the reception happens where the character lies.
        std::vector<PassOutHospital*> found;
        g_engine->SceneRoot().GetComponentsInChildren(found);
        for (auto* r : found)
            if (r->Receive()) return;
    }
    if (!MySceneLoader::Busy()) {
        // Set only when this change goes: a change under way keeps its own arrival.
        PostionForEntrance::postionStrGlobal = po.entrance;
        ChangeScene::LoadEvent.Raise();
        if (ChangeScene::Go(*g_engine, po.scene, "Transition", true)) {
            g_retry.Reset();
            return;
        }
    }
    // Another change is under way: once it has arrived, the character is taken on.
    g_retry = TheScene::SceneAwakeEvent.Add([] {
        // The retry works once; GoToHospital subscribes again if it is refused again.
        g_retry.Reset();
        // If the scene that arrived is the hospital itself, PassOutHospital::Start does the
        // reception and no second move is wanted.
        if (PropertyController::ifPassOut && g_engine &&
            g_engine->scenes().CurrentName() != HealthData::ins->passOut.scene)
            GoToHospital();
    });
}

int PassOut::Count() {
    return g_count;
}

// Unlike Stop, also forgets the engine and the count, so the next game starts from zero.
void PassOut::Reset() {
    Stop();
    g_engine = nullptr;
    g_count = 0;
}

// ---- components ----

void RegisterHealthComponents(engine::ComponentRegistry& registry) {
    registry.Register("HospitalSectionTip", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& t = obj.AddComponent<HospitalSectionTip>();
        std::string type;
        // A type that was given but not recognised is reported as a data error instead of leaving
        // the default bone in place.
        if (r.Get("sType", type) && !ParseSectionType(type, t.sType))
            r.Fail("sType",
                   "expected bone, massage, cosmetic, neurology, psychology, GE, OT, IM or "
                   "emergency");
    });
    registry.Register("PassOutHospital", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& p = obj.AddComponent<PassOutHospital>();
        // Left empty, the reception uses the dialogue of the passOut data.
        r.Opt("flowChart", p.flowChart);
    });
}

}  // namespace lifesim
