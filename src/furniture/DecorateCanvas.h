// Decorate mode in a house's room: the catalogue by category, a kind's detail panel, the list of
// stored pieces, and the placement tool that moves a piece over floors, walls and other pieces
// and sets it down only where it overlaps nothing.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "furniture/FurnitureController.h"

namespace engine {
class Engine;
}

namespace lifesim {

class SetFurnitureTool : public engine::Component {
public:
    enum class FurOpenStatus : int { preview = 0, inScene = 1, inCanvas = 2 };

    static SetFurnitureTool* ins;
    static constexpr const char* kCannotPlace = "无法放置在该地方。";

    SetFurniture* piece = nullptr;
    FurOpenStatus status = FurOpenStatus::preview;
    bool dragging = false;
    bool ifCanPlace = true;
    std::string canNotSetMat = "#e0483e";
    glm::vec3 lastForward{0.0f}, lastRight{0.0f};
    float lastMoveX = 0, lastMoveZ = 0, lastRotate = 0;
    float moveUpOffset = 0.1f;
    unsigned LayerCanSet = 0;
    int dustShown = 0;  // dust effects shown since the program started

    // Panels (children of the decorate canvas).
    engine::GameObject* buyPanel = nullptr;
    engine::GameObject* ownedPanel = nullptr;
    engine::GameObject* ownedPage1 = nullptr;
    engine::GameObject* ownedPage2 = nullptr;
    engine::GameObject* finePanel = nullptr;
    engine::GameObject* scaleBox = nullptr;
    engine::Text* buyPriceText = nullptr;
    engine::Text* posText = nullptr;
    engine::Text* rotText = nullptr;
    engine::Text* sliderPriceText = nullptr;
    engine::Toggle* moveToggle = nullptr;
    engine::Toggle* scaleToggle = nullptr;
    engine::Slider* moveX = nullptr;
    engine::Slider* moveZ = nullptr;
    engine::Slider* rotate = nullptr;
    engine::Slider* scale = nullptr;
    std::vector<engine::Text*> sliderLabels;  // min, max, value per slider, in slider order

    bool IsOpen() const { return piece != nullptr; }
    void Open(SetFurniture& p, FurOpenStatus s);
    void ContinueDecorate();
    // One drag frame: a world ray from the pointer.
    void Drag(const glm::vec3& origin, const glm::vec3& dir);
    void Rotate(float v);
    void MovexSliderFunc(float v);
    void MovezSliderFunc(float v);
    void ScaleSliderFunc(float v);
    void OpenMiOperationPanel();
    void CloseMiOperationPanel();
    void ConfirmDecorate();
    void ConfirmBuy();
    void NoBuy();
    void DeleteDecorate();
    void Close();
    // Checks the piece against the room and shows the cannot-place look while it overlaps.
    void CheckPlace();
    void ShowDust(const glm::vec3& at);
    // Puts the piece at a point turned by `yawDeg` about the vertical (the console's placing).
    void SetPose(const glm::vec3& pos, float yawDeg);

    void OnDestroy() override;

private:
    void Move(const glm::vec3& delta);
    void SetCanPlace(bool can);
    void RefreshFineTexts();
    void SetPointerDrag(bool on);
    // Sets the piece down; the placed piece, or null when it may not stand there.
    SetFurniture* SetDown();
    std::vector<engine::Shape> shapes_;
    glm::vec3 openPos_{0.0f}, openRot_{0.0f};
    bool setDown_ = false;  // the piece's own look while it is edited
    std::vector<bool> wasTrigger_;
    int layer_ = 0;

public:
    engine::Subscription drag_;
};

class DecorateCanvas : public engine::Component {
public:
    static DecorateCanvas* ins;
    // Tapping pieces opens the tool (off while the tool is open).
    static bool ifRay;
    bool decorating = false;

    engine::GameObject* decoratePanel = nullptr;
    engine::GameObject* tabsBox = nullptr;
    engine::GameObject* sheetBox = nullptr;
    engine::Button* paintButton = nullptr;
    engine::Button* entryButton = nullptr;
    FurnitureType sheetType = FurnitureType::chairtable;
    std::vector<const FurnitureDB*> furnitureDBs;  // the sheet's kinds, catalogue order

    // The kind's detail panel.
    engine::GameObject* infoPanel = nullptr;
    engine::Text* infoName = nullptr;
    engine::Text* infoPrice = nullptr;
    engine::Text* infoIntro = nullptr;
    engine::Text* infoComfort = nullptr;
    engine::Text* infoUsable = nullptr;
    engine::Image* infoIcon = nullptr;
    engine::Button* previewButton = nullptr;
    engine::GameObject* infoRows = nullptr;
    std::vector<engine::Toggle*> variantToggles;
    const FurnitureDB* infoDb = nullptr;
    int choosedIndex = 0;
    std::vector<FurnitureController::Entry> thisDBFur, furSaveList;

    // The stored pieces of the sheet's category.
    engine::GameObject* unusedPanel = nullptr;
    engine::GameObject* unusedRows = nullptr;

    static DecorateCanvas& Build(engine::Engine& e);
    // Shows the 装修 button in a house's room only.
    void RefreshEntry();

    void ToDecorate();
    void ExitDecorate();
    void OpenDetailInfo(const FurnitureDB& db);
    void RecoverAll();
    void OpenSetFurnitureToolPage(SetFurniture& piece, SetFurnitureTool::FurOpenStatus s);
    void HideUIForSet();
    void ShowUIForSet();

    // Category sheet: every offered kind of the type, catalogue order.
    void InitialThisSheet(FurnitureType type);
    void ToggleFur(int index);
    void RebuildOwnedRows();
    // A new piece of the kind shown, to be bought with the tool.
    SetFurniture* Preview();
    // Takes an owned piece out of storage into the tool.
    SetFurniture* TakeOut(const std::string& key);
    void OpenUnused();
    // Closes the detail or storage card; the bar comes back.
    void CloseCard(engine::GameObject* card);

    // The game ends: its interface (and the 装修 button on it) goes.
    void Forget();

    void Update(float dt) override;
    void OnDestroy() override;

private:
    bool entryShown_ = false;
    bool waysShown_ = true;
};

}  // namespace lifesim
