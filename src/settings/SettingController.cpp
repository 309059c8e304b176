// The settings record, its file and the slider handlers.
#include "settings/SettingController.h"

#include <cmath>
#include <vector>

#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "save/KvsOperation.h"
#include "settings/SettingData.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

// Keeps the player's settings in one static record and passes changes on to the engine or the
// camera as they are made. Initial reads the stored record, replaces unset and out-of-range values
// by the start values of SettingIni, and only then publishes it as saveData. From there the
// setters work on saveData in memory, and Save writes it out through SettingSaveJson. Initial has
// to run before the values are used, since until then the fields hold the -1 that means not set.
SettingController* SettingController::ins = nullptr;
SettingController::SettingSave SettingController::saveData{};

namespace {

// A slider value as the player set it: 0.3, not the float's 0.30000001192092896.
double Readable(float v) {
    // The float 0.3 times 10000 is a little over 3000, rounds to 3000, and 3000 / 10000 gives the
    // double that prints as 0.3. Four decimals survive, finer steps are lost.
    return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}

}  // namespace

engine::Json SettingSaveJson(const SettingController::SettingSave& s) {
    return engine::Json{{"qualityLevel", s.qualityLevel},
                        {"cameraViewValue", Readable(s.cameraViewValue)},
                        {"soundEffectValue", Readable(s.soundEffectValue)},
                        {"musicValue", Readable(s.musicValue)},
                        {"vCamValue", Readable(s.vCamValue)},
                        {"camSensiValue", Readable(s.camSensiValue)}};
}

namespace {

// The stored record with the store's checked reads: a field of the wrong type stays unset (and
// so takes its start value), and is damage to the file; the other fields are kept.
std::optional<SettingController::SettingSave> ReadSave(const engine::KvsFile& file) {
    const engine::Json* v = file.Find(SettingController::Savekey);
    // A missing record is not damage: it gives nullopt, while a record of the wrong kind is noted
    // and gives one with its fields at -1. Initial turns both into start values.
    if (!v) return std::nullopt;
    SettingController::SettingSave s;
    if (!v->is_object()) {
        file.NoteDamage(SettingController::Savekey,
                        "is not a settings record; the start values are used");
        return s;
    }
    engine::DataErrors errors;
    engine::JsonReader r(*v, file.Path(), SettingController::Savekey, errors);
    (void)engine::ReadSaved(r, "qualityLevel", s.qualityLevel);
    (void)engine::ReadSaved(r, "cameraViewValue", s.cameraViewValue);
    (void)engine::ReadSaved(r, "soundEffectValue", s.soundEffectValue);
    (void)engine::ReadSaved(r, "musicValue", s.musicValue);
    (void)engine::ReadSaved(r, "vCamValue", s.vCamValue);
    (void)engine::ReadSaved(r, "camSensiValue", s.camSensiValue);
    file.NoteDamage(errors);
    return s;
}

}  // namespace

void SettingController::Awake() {
    if (!ins) ins = this;
}

void SettingController::OnDestroy() {
    // A second instance did not take ins in Awake, so its end must not clear the record the first
    // one still serves.
    if (ins != this) return;
    ins = nullptr;
    saveData = SettingSave{};
}

void SettingController::Initial() {
    const std::string path = KvsOperation::KvsSettingFile();
    KvsOperation::InitCacheFile(file_, path, [](const engine::KvsFile& f) { (void)ReadSave(f); });
    const SettingIni& ini = SettingIni::Global();
    auto read = file_ ? ReadSave(*file_) : std::nullopt;
    SettingSave s = read.value_or(SettingSave{});
    // A field the file never had (written by an older program) is still -1; a value outside
    // what its slider can give is damage and takes the start value too.
    auto fill = [&](float& v, float start, float lo, float hi, const char* key) {
        // The test is written as "not inside" so that NaN, which fails every comparison, counts as
        // outside too. With 3 quality levels a stored 7 is above the limit of 2, is logged,
        // becomes -1 and then takes the start level. The -1 mark cannot clash with a real value
        // because the ranges passed below have no negative values.
        if (v != -1.0f && !(v >= lo && v <= hi)) {
            engine::Log::Error(path + ": " + Savekey + "." + key + ": " + std::to_string(v) +
                               " is outside " + std::to_string(lo) + " to " + std::to_string(hi) +
                               "; the start value is used");
            v = -1.0f;
        }
        if (v == -1.0f) v = start;
    };
    // fill works on floats, so the level makes the trip there and back; numbers this small are
    // exact in a float.
    float quality = static_cast<float>(s.qualityLevel);
    fill(quality, static_cast<float>(ini.qualityIniLevel), 0.0f,
         static_cast<float>(ini.qualityLevels - 1), "qualityLevel");
    s.qualityLevel = static_cast<int>(quality);
    fill(s.soundEffectValue, ini.soundEffectIniValue, 0.0f, 1.0f, "soundEffectValue");
    fill(s.musicValue, ini.musicIniValue, 0.0f, 1.0f, "musicValue");
    fill(s.vCamValue, ini.vCamIniValue, 0.0f, 1.0f, "vCamValue");
    fill(s.camSensiValue, ini.camSensiIniValue, ini.camSensiMin, ini.camSensiMax, "camSensiValue");
    saveData = s;
    ApplyVolumes();
}

bool SettingController::Save() {
    const std::string path = KvsOperation::KvsSettingFile();
    KvsOperation::InitCacheFile(file_, path);
    file_->SaveJson(Savekey, SettingSaveJson(saveData));
    return KvsOperation::Save(file_, path);
}

void SettingController::ApplyVolumes() {
    engine().SetVolume("sound", saveData.soundEffectValue);
    engine().SetVolume("music", saveData.musicValue);
    engine().SetQuality(saveData.qualityLevel);
}

void SettingController::SetRenderScale(float value) {
    // A value of 1.9 gives level 1. Nothing is clamped here, so the caller keeps to the range of
    // the quality slider.
    saveData.qualityLevel = static_cast<int>(std::floor(value));
    engine().SetQuality(saveData.qualityLevel);
}

void SettingController::SetMusicVolume(float volume) {
    saveData.musicValue = volume;
    engine().SetVolume("music", volume);
}

void SettingController::SetSoundEffectVolume(float volume) {
    saveData.soundEffectValue = volume;
    engine().SetVolume("sound", volume);
}

void SettingController::SetCamSensi(float val) {
    saveData.camSensiValue = val;
    CameraMove::SetSensitivity(val);
}

bool SettingController::ViewSlider(float onvalue) {
    FollowCamera* cam = FollowCamera::Find(engine());
    // The camera is looked up only to learn whether there is one. Leaving before the store keeps
    // the old distance in the record when there is nothing to apply it to.
    if (!cam) return false;
    saveData.vCamValue = onvalue;
    CameraMove::SetVCam(onvalue);
    return true;
}

}  // namespace lifesim
