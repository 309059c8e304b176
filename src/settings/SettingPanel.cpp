// The settings panel, the way out of a stuck spot and the way back to the start page.
#include "settings/SettingPanel.h"

#include <array>
#include <cmath>

#include "core/GameFlow.h"
#include "core/GameServices.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"
#include "engine/Subsystem.h"
#include "settings/AudioController.h"
#include "settings/AudioData.h"
#include "settings/SettingController.h"
#include "settings/SettingData.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/PanelLayout.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

// Builds the settings panel once, hidden, and connects its widgets to the shared record in
// SettingController. A slider calls a handler of Setting, which passes the value to
// SettingController::ins if there is one; only the save button writes to the file. Open copies the
// record back into the sliders before showing the panel. Besides this, Setting watches scene loads
// to remember where the avatar first stood, which BackToNormalPlace uses when the scene gives no
// entrances.
Setting* Setting::ins = nullptr;

namespace {

using ui::AddPanel;
using ui::AddText;

// ShowQuality indexes this with a fixed limit of 3, so the two must change together.
const char* const kQualityNames[] = {"低", "中", "高"};

// One labelled slider row of a fragment.
engine::Slider& AddSlider(engine::GameObject& frag, const std::string& name,
                          const std::string& label, float lo, float hi, bool whole) {
    // The slider sits in a child of the row, which lets Create reach the row again through Parent
    // and add the quality name beside it.
    auto& row = AddPanel(frag, name, "row", "setting-row");
    AddText(row, "Label", label, "small");
    auto& s = row.CreateChild("Slider").AddComponent<engine::Slider>();
    s.SetRange(lo, hi, whole);
    return s;
}

}  // namespace

Setting& Setting::Create(engine::Engine& engine) {
    auto& canvasObj = engine::CreateKeptObject(engine, std::string(SettingIds::Canvas));
    canvasObj.AddComponent<engine::Canvas>();
    auto& s = canvasObj.AddComponent<Setting>();

    // The handlers below capture this pointer. Their widgets are descendants of the object that
    // carries Setting.
    Setting* self = &s;

    auto& panel = canvasObj.CreateChild("Setting");
    panel.AddComponent<engine::Panel>();
    const SheetLayout sheet = SheetLayout::Build(panel, "setting");
    auto& stop = panel.AddComponent<UIStopPlayer>();
    // Closing through UIStopPlayer takes the same path as the close button, sound included.
    stop.close = [self] { self->Close(); };
    s.panel_ = &panel;
    // Both columns must be set before the first AddFrag, which dereferences them.
    s.left_ = sheet.rows;
    s.right_ = sheet.controls;

    AddText(*sheet.header, "Title", "设置", "title");
    auto& close = sheet.header->CreateChild("Close").AddComponent<engine::Button>();
    close.SetIcon("close");
    close.SetText("关闭");
    close.onClick.AddForever([self] { self->Close(); });

    // The slider ranges are taken from here once, so the settings data must be loaded before
    // Create runs.
    const SettingIni& ini = SettingIni::Global();
    auto& picture = s.AddFrag("Picture", "画面", true, false);
    s.renderScaleSlider = &AddSlider(picture, "Quality", "画质", 0.0f,
                                     static_cast<float>(ini.qualityLevels - 1), true);
    s.qualityName_ = &AddText(*s.renderScaleSlider->gameObject().Parent(), "Name", "", "small");
    s.renderScaleSlider->onValueChanged.AddForever([self](float v) { self->SetRenderScale(v); });

    auto& camera = s.AddFrag("Camera", "镜头", true, false);
    // Despite its name this slider shows and sets vCamValue; the record's cameraViewValue has no
    // widget.
    s.cameraViewSlider = &AddSlider(camera, "Distance", "镜头距离", 0.0f, 1.0f, false);
    s.cameraViewSlider->onValueChanged.AddForever([self](float v) { self->ViewSlider(v); });
    s.camSensiValueSlider =
        &AddSlider(camera, "Sensitivity", "镜头灵敏度", ini.camSensiMin, ini.camSensiMax, false);
    s.camSensiValueSlider->onValueChanged.AddForever([self](float v) { self->SetCamSensi(v); });

    auto& sound = s.AddFrag("Sound", "声音", true, true);
    s.musicSlider = &AddSlider(sound, "Music", "音乐", 0.0f, 1.0f, false);
    s.musicSlider->onValueChanged.AddForever([self](float v) { self->SetMusicVolume(v); });
    s.soundEffectSlider = &AddSlider(sound, "Effects", "音效", 0.0f, 1.0f, false);
    s.soundEffectSlider->onValueChanged.AddForever(
        [self](float v) { self->SetSoundEffectVolume(v); });

    // The first flag is false, so this group, which needs a running game, is hidden on the start
    // page.
    auto& game = s.AddFrag("Game", "游戏", false, true);
    auto& stuck = AddPanel(game, "Stuck", "row", "setting-row");
    s.backToNormalBtn = &stuck.CreateChild("BackToNormalPlace").AddComponent<engine::Button>();
    s.backToNormalBtn->SetText("脱离卡死");
    s.backToNormalBtn->onClick.AddForever([self] { self->BackToNormalPlace(); });
    s.countDownText = &AddText(stuck, "CountDown", "", "small");
    s.countDownText->gameObject().SetActive(false);
    s.backToStartBtn = &game.CreateChild("BackToStart").AddComponent<engine::Button>();
    s.backToStartBtn->SetText("返回主页");
    s.backToStartBtn->onClick.AddForever([self] { self->BackToStart(); });

    auto& save = sheet.buttons->CreateChild("Save").AddComponent<engine::Button>();
    save.SetText("保存");
    save.SetStyleClass("primary");
    save.onClick.AddForever([self] { self->Save(); });

    // Only the panel is hidden. Setting itself sits on the canvas above it, so its Update and
    // count-down do not depend on the panel being open.
    panel.SetActive(false);
    return s;
}

void Setting::OpenInGame() {
    if (ins) ins->Open(false);
}

void Setting::Awake() {
    if (!ins) ins = this;
    // The avatar may not be placed yet when the scene reports loaded, so this only asks Update to
    // watch for it. The old spot is dropped at once because its coordinates belong to the scene
    // before.
    loaded_ = engine().scenes().SceneLoaded().Add([this](const std::string&) {
        watchStart_ = true;
        haveStartPlace_ = false;
    });
}

void Setting::OnDestroy() {
    if (ins == this) ins = nullptr;
    // The handler captures this, so the subscription must not outlive the component.
    loaded_ = {};
}

void Setting::Update(float) {
    // The scene's first frame with the avatar placed: remember the spot and give the scene's
    // camera the player's distance.
    if (!watchStart_) return;
    PlayerMove* p = PlayerMove::PlayerIns;
    // watchStart_ stays set while there is no avatar, so the next frame tries again.
    if (!p) return;
    watchStart_ = false;
    haveStartPlace_ = true;
    startPos_ = p->gameObject().WorldPosition();
    startYaw_ = p->gameObject().LocalRotation().y;
    // The stored distance is handed back unchanged, to reach the new scene's camera. The result is
    // ignored because a scene without a follow camera is no error.
    if (SettingController::ins)
        (void)SettingController::ins->ViewSlider(SettingController::saveData.vCamValue);
}

engine::GameObject& Setting::AddFrag(const std::string& name, const std::string& title,
                                     bool ifShowInStartPage, bool rightColumn) {
    // A fragment added after the first Open is missing from frags, so Open does not switch it
    // between start page and game. AddFragEvent is the last moment to add one.
    engine::GameObject& column = rightColumn ? *right_ : *left_;
    auto& frag = AddPanel(column, name, "column", "setting-frag");
    AddText(frag, "Title", title, "small sheet-group-title");
    frag.AddComponent<SettingFrag>().ifShowInStartPage = ifShowInStartPage;
    return frag;
}

bool Setting::IsOpen() const {
    return panel_ && panel_->ActiveSelf();
}

void Setting::Open(bool ifStartPage) {
    if (!panel_) return;
    if (!fragsCollected_) {
        // Set before the event is raised, so a handler that calls Open does not raise it again.
        fragsCollected_ = true;
        AddFragEvent.Raise(*this);
        frags.clear();
        panel_->GetComponentsInChildren<SettingFrag>(frags, true);
    }
    startPage_ = ifStartPage;
    // On the start page a fragment with the flag false is hidden; in a game all are shown, which
    // also brings back those hidden earlier.
    for (SettingFrag* f : frags) f->gameObject().SetActive(!ifStartPage || f->ifShowInStartPage);
    // Taken from the record at each opening, so changes made but not saved still show.
    const auto& d = SettingController::saveData;
    cameraViewSlider->SetValue(d.vCamValue, false);
    musicSlider->SetValue(d.musicValue, false);
    soundEffectSlider->SetValue(d.soundEffectValue, false);
    renderScaleSlider->SetValue(static_cast<float>(d.qualityLevel), false);
    camSensiValueSlider->SetValue(d.camSensiValue, false);
    ShowQuality(d.qualityLevel);
    panel_->SetActive(true);
    AudioController::Play("open");
}

void Setting::Close() {
    // Lets BackToStart call this without asking first, and keeps the closing sound from playing
    // for a panel that is not open.
    if (!IsOpen()) return;
    panel_->SetActive(false);
    AudioController::Play("close");
}

void Setting::ShowQuality(int level) {
    if (!qualityName_) return;
    // The data may define up to 10 levels but only three have names: level 2 shows "高", level 5
    // shows "5".
    qualityName_->SetText(level >= 0 && level < 3 ? kQualityNames[level] : std::to_string(level));
}

void Setting::ViewSlider(float onvalue) {
    if (SettingController::ins) (void)SettingController::ins->ViewSlider(onvalue);
}

void Setting::SetRenderScale(float value) {
    if (!SettingController::ins) return;
    SettingController::ins->SetRenderScale(value);
    // Read back from the record, so the name matches the whole level stored and not the raw slider
    // value.
    ShowQuality(SettingController::saveData.qualityLevel);
}

void Setting::SetMusicVolume(float volume) {
    if (SettingController::ins) SettingController::ins->SetMusicVolume(volume);
}

void Setting::SetSoundEffectVolume(float volume) {
    if (SettingController::ins) SettingController::ins->SetSoundEffectVolume(volume);
}

void Setting::SetCamSensi(float val) {
    if (SettingController::ins) SettingController::ins->SetCamSensi(val);
}

void Setting::Save() {
    if (!SettingController::ins) return;
    if (SettingController::ins->Save()) {
        WarningController::Info("设置已保存");
    } else {
        WarningController::Warn("设置保存失败");
    }
}

void Setting::BackToNormalPlace() {
    PlayerMove* p = PlayerMove::PlayerIns;
    // The button is disabled during the count-down, but this method is public, so the wait is
    // enforced here as well.
    if (!p || countLeft_ > 0) return;
    std::vector<std::array<float, 4>> places;
    if (const auto& entrances = GameServices::Current().sceneEntrances) places = entrances();
    // Each place is x, y, z and yaw. The remembered spot serves only when the scene gives no
    // entrances.
    if (places.empty() && haveStartPlace_)
        places.push_back({startPos_.x, startPos_.y, startPos_.z, startYaw_});
    if (places.empty()) {
        engine::Log::Error("the scene \"" + engine().scenes().CurrentName() +
                           "\" has no entrance to free the avatar to");
        // Leaves before the count-down starts, so a failed try costs the player no wait.
        return;
    }
    const auto& to =
        places[static_cast<std::size_t>(engine().Rng().Range(0, static_cast<int>(places.size())))];
    p->Teleport({to[0], to[1], to[2]}, to[3]);
    // BackToStart zeroes countLeft_ but leaves the coroutine in its one-second wait. Without this
    // stop an old count-down could run beside the new one and both would lower countLeft_.
    StopAllCoroutines();
    StartCoroutine(CountDown());
}

engine::Co Setting::CountDown() {
    countLeft_ = countDownForFlash;
    backToNormalBtn->SetInteractable(false);
    countDownText->gameObject().SetActive(true);
    // With 60 the text runs from 60 to 1, one second each, and the button returns after the last.
    // A countDownForFlash of 0 skips the loop and frees the button at once.
    while (countLeft_ > 0) {
        countDownText->SetText(std::to_string(countLeft_) + "秒");
        co_await engine::Seconds{1.0f};
        --countLeft_;
    }
    countDownText->gameObject().SetActive(false);
    backToNormalBtn->SetInteractable(true);
}

void Setting::BackToStart() {
    Close();
    BGMusic* music = BGMusic::ins;
    if (music) music->Run("");
    // A count-down of the old game's avatar means nothing on the start page.
    countLeft_ = 0;
    countDownText->gameObject().SetActive(false);
    backToNormalBtn->SetInteractable(true);
    // Calling an empty std::function throws, so an unset hook is logged instead. The panel is
    // already closed and the count-down cleared by then.
    if (!GameFlow::loadStartPage) {
        engine::Log::Error("there is no way back to the start page");
        return;
    }
    GameFlow::loadStartPage();
}

void RegisterSettingComponents(engine::ComponentRegistry& registry) {
    registry.Register("AudioGo", [](engine::GameObject& obj, engine::JsonReader& r) {
        auto& a = obj.AddComponent<AudioGo>();
        r.Get("clip", a.clip);
        r.Opt("volume", a.volume);
        // An empty bank means there are no effects to compare with, so the clip name is then
        // accepted unchecked. Once effects are loaded, an unknown name is reported against the
        // field.
        if (!AudioBankData::Global().HasEffect(a.clip) && !AudioBankData::Global().effects.empty())
            r.Fail("clip", "\"" + a.clip + "\" is not an effect of data/audio/effects.json");
        if (!(a.volume >= 0.0f && a.volume <= 2.0f)) r.Fail("volume", "must be 0 to 2");
    });
}

}  // namespace lifesim
