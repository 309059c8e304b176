// The authored start values of the program-wide settings and the ranges the sliders move in.
#pragma once

#include "engine/Content.h"

namespace lifesim {

struct SettingIni {
    int qualityIniLevel = 1;
    int qualityLevels = 3;  // quality levels run 0 .. qualityLevels - 1
    float soundEffectIniValue = 0.8f;
    float musicIniValue = 0.6f;
    float vCamIniValue = 0.5f;  // camera distance, 0 near to 1 far
    float camSensiIniValue = 1.0f;
    float camSensiMin = 0.2f;
    float camSensiMax = 3.0f;
    // The follow camera's distance in metres at the near and far ends of the slider.
    float cameraNear = 3.0f;
    float cameraFar = 9.0f;

    static SettingIni& Global();
};

// data/settings/settings.json.
const engine::Catalogue& SettingCatalogue();

}  // namespace lifesim
