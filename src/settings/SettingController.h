// The program-wide settings: one record shared by every save slot, read once when the program
// starts and applied to the mixer and the camera. The slider handlers change the record; nothing
// reaches the file until Save.
#pragma once

#include <memory>

#include "engine/Json.h"
#include "engine/Kvs.h"
#include "engine/Object.h"

namespace lifesim {

class SettingController : public engine::Component {
public:
    // Every field starts at -1: not set. cameraViewValue is carried but not used.
    struct SettingSave {
        int qualityLevel = -1;
        float cameraViewValue = -1.0f;
        float soundEffectValue = -1.0f;
        float musicValue = -1.0f;
        float vCamValue = -1.0f;  // camera distance, 0 near to 1 far
        float camSensiValue = -1.0f;
    };

    static inline const char* const Savekey = "save";
    static inline const char* const audioMixerSoundEffectParm = "SoundEffectVolume";
    static inline const char* const audioMixerMusicParm = "MusicVolume";

    static SettingController* ins;
    static SettingSave saveData;

    void Awake() override;
    void OnDestroy() override;

    // Reads "save" from the settings file (or makes the record from the start values), fills
    // unset fields, and applies quality and volumes.
    void Initial();
    // Writes the record under "save"; false when the file could not be written.
    bool Save();

    // The whole part of `value` becomes the quality level the client draws at.
    void SetRenderScale(float value);
    void SetMusicVolume(float volume);
    void SetSoundEffectVolume(float volume);
    void SetCamSensi(float val);
    // Only with a follow camera in the scene: stores the distance and applies it at once. False
    // (nothing changed) without one.
    bool ViewSlider(float onvalue);

    // The quality level in force (the client draws by it).
    int QualityLevel() const { return saveData.qualityLevel; }

private:
    void ApplyVolumes();
    std::unique_ptr<engine::KvsFile> file_;
};

engine::Json SettingSaveJson(const SettingController::SettingSave& s);

}  // namespace lifesim
