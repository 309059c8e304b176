// The remembered scene of a slot.
#include "scenes/SceneController.h"

#include <functional>

#include "engine/Log.h"
#include "save/KvsOperation.h"
#include "scenes/PublicTransit.h"
#include "scenes/TheScene.h"

namespace lifesim {

SceneController* SceneController::ins = nullptr;

namespace {
std::unique_ptr<engine::KvsFile> g_sceneFile;

std::string ReadScene(const engine::KvsFile& file) {
    const engine::Json* v = file.Find(TheScene::SceneNameSaveKey);
    if (!v) return {};
    if (!v->is_string() || v->get<std::string>().empty()) {
        file.NoteDamage(TheScene::SceneNameSaveKey, "is not a scene name; the game opens in " +
                                                        std::string(SceneController::DefaultScene));
        return {};
    }
    return v->get<std::string>();
}
}  // namespace

void SceneController::LoadFromSlot() {
    KvsOperation::InitCacheFile(g_sceneFile, KvsOperation::KvsSceneFile(),
                                [](const engine::KvsFile& f) { (void)ReadScene(f); });
    if (ins) ins->sceneWhenLeave = g_sceneFile ? ReadScene(*g_sceneFile) : std::string();
}

bool SceneController::SaveToSlot() {
    const SceneSoData* data = TheScene::dataToSave;
    // A scene that is not remembered leaves the remembered one as it was.
    if (!data || !data->IfSaveThisScene) return true;
    const std::string path = KvsOperation::KvsSceneFile();
    KvsOperation::InitCacheFile(g_sceneFile, path);
    g_sceneFile->Save(TheScene::SceneNameSaveKey, data->sceneName);
    if (ins) ins->sceneWhenLeave = data->sceneName;
    return KvsOperation::Save(g_sceneFile, path);
}

std::string SceneController::FirstScene(
    const std::function<bool(const std::string&)>& sceneExists) {
    auto exists = [&](const std::string& name) { return !sceneExists || sceneExists(name); };
    std::string scene = DefaultScene;
    if (ins && ins->newGame) {
        scene = NewGameScene;
    } else if (ins && !ins->sceneWhenLeave.empty()) {
        if (exists(ins->sceneWhenLeave)) return ins->sceneWhenLeave;
        engine::Log::Error("the remembered scene \"" + ins->sceneWhenLeave +
                           "\" does not exist; the game opens in " + DefaultScene);
    }
    // Content without a town still opens the game at home.
    return exists(scene) ? scene : std::string(NewGameScene);
}

bool SceneController::SaveScenePosition() {
    // Only while the scene is played: a save on the way out (the loading scene's) keeps the
    // place the scene's end noted.
    return TheScene::ins && TheScene::dataToSave && TheScene::dataToSave->IfSaveThisScene;
}

void SceneController::ResetStatics() {
    ins = nullptr;
    g_sceneFile.reset();
    PublicTransitCanvas::ins = nullptr;  // the panel went with the game's objects
    TheScene::ResetStatics();
}

}  // namespace lifesim
