// Decorate mode, its panels and the placement tool.
#include "furniture/DecorateCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "behaviours/BehaviorGo.h"
#include "behaviours/BehaviourUi.h"
#include "core/GameServices.h"
#include "core/GameTime.h"
#include "core/PropertyController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scenes.h"
#include "engine/Subsystem.h"
#include "scenes/TheScene.h"
#include "ui/GlobalConfirmCanvas.h"
#include "ui/WarningController.h"
#include "ui/WidgetBuild.h"
#include "world/BasicCanvas.h"
#include "world/PlayerAvatar.h"

namespace lifesim {

// Runs the mode in which the player furnishes a home. DecorateCanvas builds the panels, fills the
// sheet, cards and storage list from the catalogue and the saved pieces, and hands a chosen piece
// to SetFurnitureTool. The tool edits one piece at a time: Open records its look, pose, layer and
// trigger flags, Drag and the sliders change the pose and recheck overlaps, and Close restores or
// discards whatever SetDown did not confirm. The two reach each other through their static ins
// pointers, and ifRay is false while a piece is open.
SetFurnitureTool* SetFurnitureTool::ins = nullptr;
DecorateCanvas* DecorateCanvas::ins = nullptr;
bool DecorateCanvas::ifRay = true;

namespace {

using ui::AddButton;
using ui::AddPanel;
using ui::AddText;

constexpr float kDecorRayReach = 10000.0f;
// The most dust puffs RecoverAll shows, however many pieces it collects.
constexpr int kDustLimit = 11;

// Small negative values round to a negative zero, so the sign is stripped: -0.3 with no decimals
// prints as "-0" and becomes "0". The test covers 0 and 2 decimals, the two precisions used below;
// another precision needs its own case.
std::string DecorFixed(float v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    std::string s(buf);
    if (s == "-0" || s == "-0.00") s = s.substr(1);
    return s;
}

std::string DecorVec(const glm::vec3& v, int decimals) {
    return "(" + DecorFixed(v.x, decimals) + "," + DecorFixed(v.y, decimals) + "," +
           DecorFixed(v.z, decimals) + ")";
}

// scaleFactor × 100 in its shortest form: 100%, 75%, 112.5%.
std::string DecorPercent(float scaleFactor) {
    // Rounding to a tenth of a percent first hides float noise: 1.125 becomes 1125, then 112.5,
    // and %g drops trailing zeros, so 0.75 prints as 75.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g",
                  static_cast<double>(std::round(scaleFactor * 1000.0f) / 10.0f));
    return std::string(buf) + "%";
}

// Gives new pieces a starting place, the avatar's position, or the origin when there is no avatar.
glm::vec3 DecorAvatarPos() {
    return PlayerMove::PlayerIns ? PlayerMove::PlayerIns->gameObject().WorldPosition()
                                 : glm::vec3(0.0f);
}

// Covers the whole subtree, because a piece's parts may be child objects with layers of their own.
void DecorLayerAll(engine::GameObject& o, int layer) {
    o.SetLayer(layer);
    for (auto& c : o.Children()) DecorLayerAll(*c, layer);
}

void DecorTipBar(bool shown) {
    if (engine::GameObject* canvas = BehaviourUiCanvas())
        if (engine::GameObject* bar = canvas->Find("Tips")) bar->SetActive(shown);
}

// A row of toggles of which one is on.
engine::ToggleGroup& DecorToggleRow(engine::GameObject& parent, const std::string& name,
                                    const char* cls) {
    auto& g = parent.CreateChild(name).AddComponent<engine::ToggleGroup>();
    g.SetLayout("row");
    g.SetStyleClass(cls);
    return g;
}

// A slider with its three labels (minimum, maximum, current value) in one row.
engine::Slider& DecorSlider(engine::GameObject& parent, const std::string& name,
                            const std::string& title, std::vector<engine::Text*>& labels) {
    // Adds exactly three labels per slider, in the order minimum, maximum, value. RefreshFineTexts
    // finds them by position, so this order and the order in which Build creates the sliders must
    // both stay as they are.
    auto& row = AddPanel(parent, name + "Row", "row", "decor-slider-row");
    AddText(row, "Title", title, "small");
    labels.push_back(&AddText(row, "Min", "", "small decor-min"));
    auto& so = row.CreateChild(name);
    auto& s = so.AddComponent<engine::Slider>();
    s.SetStyleClass("decor-slider");
    labels.push_back(&AddText(row, "Max", "", "small decor-max"));
    labels.push_back(&AddText(row, "Value", "", "small decor-value"));
    return s;
}

}  // namespace

// ---- the placement tool ----

void SetFurnitureTool::Open(SetFurniture& p, FurOpenStatus s) {
    // One piece is edited at a time, so another one still open is closed first, which puts it back
    // or discards it. This must come before the fields below are overwritten, as Close needs the
    // old piece's saved state.
    if (piece && piece != &p) Close();
    piece = &p;
    status = s;
    DecorateCanvas::ifRay = false;
    engine::GameObject& root = *p.Root;
    // The piece leaves its own layer while it is edited, since Drag's ray and the overlap test
    // look at the layers in LayerCanSet. Close puts the saved layer back.
    layer_ = root.Layer();
    DecorLayerAll(root, 0);
    // Flags are kept by index, in the order of Collider, and Close reads them back the same way.
    // The list must therefore not be reordered while the piece is open.
    wasTrigger_.clear();
    for (auto* c : p.Collider) {
        wasTrigger_.push_back(c->isTrigger);
        c->isTrigger = true;
    }
    // This is the look with the piece's true colours. It has to be taken before CheckPlace, which
    // may paint the piece in the colour for a forbidden spot.
    shapes_ = root.Shapes();
    // The pose to return to if a piece already standing in the room is moved and then not
    // confirmed.
    openPos_ = root.LocalPosition();
    openRot_ = root.LocalRotation();
    setDown_ = false;
    // SetCanPlace acts on changes only, so starting from true lets the CheckPlace at the end
    // colour a piece that overlaps from the start.
    ifCanPlace = true;
    // A piece tapped in the room stays put until the player chooses to move it; a preview or a
    // piece from storage follows the pointer at once.
    dragging = s != FurOpenStatus::inScene;
    if (buyPanel) buyPanel->SetActive(s == FurOpenStatus::preview);
    if (ownedPanel) ownedPanel->SetActive(s != FurOpenStatus::preview);
    if (ownedPage1) ownedPage1->SetActive(s == FurOpenStatus::inScene);
    if (ownedPage2) ownedPage2->SetActive(s == FurOpenStatus::inCanvas);
    if (finePanel) finePanel->SetActive(false);
    if (buyPriceText) buyPriceText->SetText("价格：" + std::to_string(p.GetFinalPrice()));
    if (DecorateCanvas::ins) DecorateCanvas::ins->HideUIForSet();
    CameraMove::IfCanRotate = false;
    SetPointerDrag(dragging);
    CheckPlace();
}

// Switches a tapped piece from its first page of buttons to the placing page and lets it follow
// the pointer. The status stays inScene, so cancelling still returns the piece to its old place.
void SetFurnitureTool::ContinueDecorate() {
    if (!piece) return;
    dragging = true;
    if (ownedPage1) ownedPage1->SetActive(false);
    if (ownedPage2) ownedPage2->SetActive(true);
    SetPointerDrag(true);
}

void SetFurnitureTool::SetPointerDrag(bool on) {
    engine::Engine& e = engine();
    if (on)
        e.SetChannel("pointer", engine::Json{{"drag", true}});
    else
        e.ClearChannel("pointer");
}

// Casts the pointer's ray onto the layers that can carry furniture, turns the piece so that it
// stands out of the surface it hits, and places it there. When the ray hits nothing the piece
// keeps its last pose.
void SetFurnitureTool::Drag(const glm::vec3& origin, const glm::vec3& dir) {
    if (!piece || !dragging || !piece->Root) return;
    auto hit = engine().physics().Raycast(origin, dir, kDecorRayReach, LayerCanSet, false);
    if (!hit) return;
    engine::GameObject& root = *piece->Root;
    glm::quat q = FurnitureQuatFromEuler(root.LocalRotation());
    const glm::vec3 up = q * glm::vec3(0, 1, 0);
    const glm::vec3 n = glm::normalize(hit->normal);
    const glm::vec3 gap = up - n;
    // A piece already aligned is not turned again, so repeated drags over one floor skip the Euler
    // and quaternion conversions that could make its rotation drift.
    if (glm::dot(gap, gap) >= 1e-10f) {
        // Stand out of the surface: the shortest turn of the piece's up onto the normal.
        glm::quat turn;
        // When the two directions are nearly opposite, the formula in the other branch gives a
        // quaternion close to zero, which cannot be normalised. A half turn about an axis at right
        // angles to up is used instead; if up lies along x, that cross product vanishes and z is
        // tried.
        if (glm::dot(up, n) < -0.9999f) {
            glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), up);
            if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(0, 0, 1), up);
            turn = glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
        } else {
            // The sum 1 + dot with the cross product as its vector part gives the half-angle form
            // once normalised. Going from floor to wall, up (0,1,0) and normal (1,0,0) have dot 0
            // and cross (0,0,-1), so the result is a quarter turn about z.
            turn = glm::normalize(glm::quat(1.0f + glm::dot(up, n), glm::cross(up, n)));
        }
        // The turn goes on the left, so it acts after the piece's present rotation and keeps the
        // heading the player chose as far as the new surface allows.
        q = glm::normalize(turn * q);
        root.SetLocalRotation(FurnitureEulerFromQuat(q));
    }
    // The offset along the normal lifts the piece off the surface; walls and floors count in
    // CheckPlace, so resting exactly on them could read as an overlap.
    root.SetLocalPosition(hit->point + n * moveUpOffset);
    // Read back from the stored angles, so that the directions used by the move sliders match the
    // rotation the piece really has.
    q = FurnitureQuatFromEuler(root.LocalRotation());
    lastForward = q * glm::vec3(0, 0, 1);
    lastRight = q * glm::vec3(1, 0, 0);
    piece->StorePose();
    CheckPlace();
}

// Shared last step of both move sliders: shift the piece, store the pose, then test the new spot.
void SetFurnitureTool::Move(const glm::vec3& delta) {
    if (!piece || !piece->Root) return;
    piece->Root->SetLocalPosition(piece->Root->LocalPosition() + delta);
    piece->StorePose();
    CheckPlace();
}

// The slider gives an absolute position in hundredths, while the piece needs a step, so the
// difference from the last reading is applied. Going from 0 to 30 moves it 0.3 along lastRight;
// going on to 25 moves it back by 0.05.
void SetFurnitureTool::MovexSliderFunc(float v) {
    if (!piece) return;
    const float d = v / 100.0f - lastMoveX;
    lastMoveX = v / 100.0f;
    Move(d * lastRight);
    RefreshFineTexts();
}

// The same stepping as for the sideways slider, but along lastForward, with its own last reading.
void SetFurnitureTool::MovezSliderFunc(float v) {
    if (!piece) return;
    const float d = v / 100.0f - lastMoveZ;
    lastMoveZ = v / 100.0f;
    Move(d * lastForward);
    RefreshFineTexts();
}

// Like the move sliders, this applies the change since the last reading: 90 and then 60 turns the
// piece by 90 degrees and then by -30.
void SetFurnitureTool::Rotate(float v) {
    if (!piece || !piece->Root) return;
    engine::GameObject& root = *piece->Root;
    // Multiplying on the right turns about the piece's own axes, so a piece on a wall spins in the
    // plane of the wall and not about the room's vertical.
    const glm::quat q = FurnitureQuatFromEuler(root.LocalRotation());
    // About the piece's own up axis.
    const glm::quat turned = q * glm::angleAxis(glm::radians(v - lastRotate), glm::vec3(0, 1, 0));
    lastRotate = v;
    root.SetLocalRotation(FurnitureEulerFromQuat(turned));
    piece->StorePose();
    CheckPlace();
    RefreshFineTexts();
}

// Size can be changed only on a preview, before the piece is paid for, and only for kinds that
// allow it. The value is a percentage held within the kind's own range: with a range of 0.8 to
// 1.2, a value of 75 gives 0.8. A new size can cause an overlap, so the place is checked again.
void SetFurnitureTool::ScaleSliderFunc(float v) {
    if (!piece || !piece->save || !piece->db || status != FurOpenStatus::preview ||
        !piece->db->ifCanScale)
        return;
    piece->save->scaleFactor =
        std::clamp(v / 100.0f, piece->db->scaleRange.first, piece->db->scaleRange.second);
    piece->SetScale();
    CheckPlace();
    RefreshFineTexts();
}

// Rewrites everything that depends on pose or scale, both prices included, so the slider handlers
// call it after their change has been applied.
void SetFurnitureTool::RefreshFineTexts() {
    if (!piece || !piece->Root) return;
    if (posText) posText->SetText(DecorVec(piece->Root->LocalPosition(), 2));
    if (rotText) rotText->SetText(DecorVec(piece->Root->LocalRotation(), 0));
    const std::string price = std::to_string(piece->GetFinalPrice());
    if (sliderPriceText)
        sliderPriceText->SetText("（当前价格" + price + "，舒适" +
                                 std::to_string(piece->GetFinalComfort()) + "）");
    if (buyPriceText) buyPriceText->SetText("价格：" + price);
    const engine::Slider* sliders[] = {moveX, moveZ, rotate, scale};
    // Slider i owns labels 3i to 3i + 2, so rotate, at index 2, uses 6, 7 and 8. The size test
    // stops the loop before an incomplete group of labels.
    for (std::size_t i = 0; i < 4 && i * 3 + 2 < sliderLabels.size(); ++i) {
        if (!sliders[i]) continue;
        sliderLabels[i * 3]->SetText(DecorFixed(sliders[i]->Min(), 0));
        sliderLabels[i * 3 + 1]->SetText(DecorFixed(sliders[i]->Max(), 0));
        sliderLabels[i * 3 + 2]->SetText(DecorFixed(sliders[i]->Value(), 0));
    }
}

// Stops the drag first, so that moving the pointer over the sliders does not carry the piece
// along, and then exchanges the button row for the fine panel.
void SetFurnitureTool::OpenMiOperationPanel() {
    if (!piece) return;
    dragging = false;
    SetPointerDrag(false);
    if (buyPanel) buyPanel->SetActive(false);
    if (ownedPanel) ownedPanel->SetActive(false);
    if (finePanel) finePanel->SetActive(true);
    if (moveToggle) moveToggle->SetIsOn(true, false);
    // Last readings and sliders must return to zero together. If a reading of 0.3 were left
    // behind, moving the slider to 1 would shift the piece by -0.29 and not by 0.01. The sliders
    // are set silently, so no handler takes the reset for a move.
    lastMoveX = lastMoveZ = lastRotate = 0;
    for (engine::Slider* s : {moveX, moveZ, rotate})
        if (s) s->SetValue(0, false);
    const bool canScale = status == FurOpenStatus::preview && piece->db && piece->db->ifCanScale;
    if (scaleToggle) {
        scaleToggle->gameObject().SetActive(status == FurOpenStatus::preview);
        scaleToggle->SetInteractable(canScale);
    }
    if (scaleBox) scaleBox->SetActive(canScale);
    if (scale && canScale) {
        // The scale slider works in whole percent of the kind's range.
        scale->SetRange(piece->db->scaleRange.first * 100.0f, piece->db->scaleRange.second * 100.0f,
                        true);
        // Set without notifying, so that opening the panel does not change the piece: a factor of
        // 1.125 shows as 112 while the save keeps 1.125 until the player moves the slider.
        scale->SetValue(std::trunc(piece->save->scaleFactor * 100.0f), false);
    }
    if (sliderPriceText) sliderPriceText->gameObject().SetActive(canScale);
    RefreshFineTexts();
}

// Goes back to the page the fine panel was opened from: the buying row for a preview, the placing
// page otherwise. Dragging resumes, as both pages belong to a piece that follows the pointer.
void SetFurnitureTool::CloseMiOperationPanel() {
    if (!piece) return;
    if (finePanel) finePanel->SetActive(false);
    if (buyPanel) buyPanel->SetActive(status == FurOpenStatus::preview);
    if (ownedPanel) ownedPanel->SetActive(status != FurOpenStatus::preview);
    if (ownedPage1) ownedPage1->SetActive(false);
    if (ownedPage2) ownedPage2->SetActive(status != FurOpenStatus::preview);
    dragging = true;
    SetPointerDrag(true);
}

// Changes the look only when the answer changes, so a drag across free floor does not reset the
// shapes on every event. Turning true again brings back the look stored in shapes_.
void SetFurnitureTool::SetCanPlace(bool can) {
    if (!piece || !piece->Root || can == ifCanPlace) return;
    ifCanPlace = can;
    if (can) {
        piece->Root->SetShapes(shapes_);
    } else {
        piece->ApplyOneColour(canNotSetMat);
    }
}

// A spot is free when the piece's colliders overlap nothing on the placement layers; its own Root
// is passed along so that it can be left out. Anything that changes pose or size has to call this
// afterwards, since SetDown trusts ifCanPlace and does not test again.
void SetFurnitureTool::CheckPlace() {
    if (!piece || !piece->Root) return;
    const auto touching = engine().physics().Overlapping(piece->Collider, LayerCanSet, piece->Root);
    SetCanPlace(touching.empty());
}

// The puff hangs under the scene root and not under the piece, so it can finish after the piece
// has been destroyed.
void SetFurnitureTool::ShowDust(const glm::vec3& at) {
    ++dustShown;
    engine::Engine& e = engine();
    auto& dust = e.SceneRoot().CreateChild("FurnitureDust");
    dust.SetLocalPosition(at);
    engine::Shape puff;
    puff.kind = "sphere";
    puff.size = glm::vec3(0.6f);
    puff.color = "#d8d2c4";
    puff.opacity = 0.45f;
    dust.SetShapes({puff});
    // The puff removes itself: Start launches a coroutine that waits 0.6 seconds and then destroys
    // the object, so the caller has nothing to keep or clean up.
    struct Fade : engine::Component {
        void Start() override { StartCoroutine(Run()); }
        engine::Co Run() {
            co_await engine::Seconds{0.6f};
            gameObject().Destroy();
        }
    };
    dust.AddComponent<Fade>();
}

// Confirms the current pose and returns the standing piece, or null when nothing is open, the spot
// is taken or the model cannot be built. In those failing cases the tool stays as it was, and the
// player can try again.
SetFurniture* SetFurnitureTool::SetDown() {
    if (!piece) return nullptr;
    if (!ifCanPlace) {
        WarningController::Warn(kCannotPlace);
        return nullptr;
    }
    engine::Engine& e = engine();
    if (status == FurOpenStatus::preview) {
        // A preview is not turned into a real piece; a fresh one is built, given the same pose and
        // handed the same save record, so the chosen variant and scale carry over. The old object
        // is destroyed only after the new one exists.
        SetFurniture* old = piece;
        SetFurniture* made = SetFurniture::Instantiate(e, *old->db, false);
        if (!made) return nullptr;
        made->Root->SetLocalPosition(old->Root->LocalPosition());
        made->Root->SetLocalRotation(old->Root->LocalRotation());
        made->New(*old->db, old->save, SetFurniture::SetStorageKey(*old->db), *made->Root, true);
        // The preview goes; the tool edits the new piece from now on.
        old->Root->Destroy();
        piece = made;
        shapes_ = made->Root->Shapes();
        // The new piece never went through Open, so the values Close restores are filled in by
        // hand. Saved flags of false make its colliders solid once Close has run.
        wasTrigger_.assign(made->Collider.size(), false);
        for (auto* c : made->Collider) c->isTrigger = true;
        layer_ = engine::kLayerFurniture;
        made->SetRoom(true);
    } else {
        piece->SetRoom(false);
    }
    // Must be set before Close, which otherwise sends the piece back to its old pose or destroys
    // it.
    setDown_ = true;
    // Close clears piece, so the pointer to return is kept here.
    SetFurniture* placed = piece;
    placed->SetTipActive(false);
    e.PlaySound("click");
    ShowDust(placed->Root->WorldPosition());
    Close();
    return placed;
}

void SetFurnitureTool::ConfirmDecorate() {
    (void)SetDown();
}

// Checks the spot, then the money, then places, charges and records the piece, in that order. A
// failure at any step ends the purchase before money is taken.
void SetFurnitureTool::ConfirmBuy() {
    if (!piece || status != FurOpenStatus::preview) return;
    if (!ifCanPlace) {
        WarningController::Warn(kCannotPlace);
        return;
    }
    // Read before SetDown, which closes the tool and clears piece; the same figure is used for the
    // check and the payment.
    const int price = piece->GetFinalPrice();
    if (!PropertyController::JudgeIfHaveEnoughMoney(price)) return;
    SetFurniture* placed = SetDown();
    if (!placed) return;
    // Paid only once it stands: a model that cannot be built costs nothing.
    PropertyController::SetMoney(-price);
    // The piece joins the saved list under the storage key SetDown gave it. Until this point its
    // record belongs to no list, so a cancelled preview leaves nothing behind there.
    if (FurnitureController::ins)
        FurnitureController::ins->AddFurToList(placed->StorageKey, placed->save);
    engine().PlaySound("coin");
}

// With piece set to null, Close skips its handling of the piece and just resets the panels, the
// pointer and the camera.
void SetFurnitureTool::NoBuy() {
    if (!piece) return;
    SetFurniture* p = piece;
    p->Root->Destroy();
    piece = nullptr;
    Close();
}

// Puts an owned piece into storage. The position is read before Delete so that the dust appears
// where it stood, and piece is cleared first so that Close does not touch an object already
// removed.
void SetFurnitureTool::DeleteDecorate() {
    if (!piece) return;
    SetFurniture* p = piece;
    const glm::vec3 at = p->Root->WorldPosition();
    piece = nullptr;
    p->Delete();
    ShowDust(at);
    engine().PlaySound("pop");
    Close();
}

// The common end of every edit, confirmed or not; it also works with no piece, when it only resets
// the tool and the interface. A piece still present first gets its look, layer and trigger flags
// back, and then setDown_ and status decide whether it stays, returns or goes.
void SetFurnitureTool::Close() {
    DecorateCanvas::ifRay = true;
    dragging = false;
    SetPointerDrag(false);
    if (piece && piece->Root && !piece->Root->IsDestroyed()) {
        // A piece left overlapping (a cancelled move) gets its own look back.
        if (!ifCanPlace) piece->Root->SetShapes(shapes_);
        // A stored layer of 0 is treated as unset and replaced by the furniture layer, so the
        // piece does not stay on the editing layer.
        DecorLayerAll(*piece->Root, layer_ ? layer_ : engine::kLayerFurniture);
        for (std::size_t i = 0; i < piece->Collider.size(); ++i)
            piece->Collider[i]->isTrigger = i < wasTrigger_.size() && wasTrigger_[i];
        if (!setDown_ && status == FurOpenStatus::inScene) {
            // Moved but not set down again: back where it stood.
            piece->Root->SetLocalPosition(openPos_);
            piece->Root->SetLocalRotation(openRot_);
            piece->StorePose();
        } else if (!setDown_) {
            // A preview not bought, or a piece taken out but not set down: it stays in storage.
            piece->Root->Destroy();
        }
    }
    piece = nullptr;
    ifCanPlace = true;
    for (engine::GameObject* p : {buyPanel, ownedPanel, finePanel})
        if (p) p->SetActive(false);
    if (DecorateCanvas::ins) DecorateCanvas::ins->ShowUIForSet();
    CameraMove::IfCanRotate = true;
}

// Places the open piece directly, without a pointer ray. Pitch and roll are set to zero, and the
// slider directions are worked out again as in Drag: a yaw of 0 gives forward (0,0,1) and right
// (1,0,0).
void SetFurnitureTool::SetPose(const glm::vec3& pos, float yawDeg) {
    if (!piece || !piece->Root) return;
    piece->Root->SetLocalPosition(pos);
    piece->Root->SetLocalRotation(glm::vec3(0, yawDeg, 0));
    const glm::quat q = FurnitureQuatFromEuler(piece->Root->LocalRotation());
    lastForward = q * glm::vec3(0, 0, 1);
    lastRight = q * glm::vec3(1, 0, 0);
    piece->StorePose();
    CheckPlace();
}

void SetFurnitureTool::OnDestroy() {
    if (ins == this) ins = nullptr;
}

// A tap opens a piece only in decorate mode, with no other piece open and the camera not turning,
// so the tap that ends a camera turn does not select furniture. Previews are left out because they
// already belong to the tool.
void SetFurniture::OnPointerClick() {
    DecorateCanvas* d = DecorateCanvas::ins;
    if (!d || !d->decorating || !DecorateCanvas::ifRay || CameraMove::ifInRotate || preview) return;
    if (SetFurnitureTool::ins && SetFurnitureTool::ins->IsOpen()) return;
    d->OpenSetFurnitureToolPage(*this, SetFurnitureTool::FurOpenStatus::inScene);
}

// ---- decorate mode ----

DecorateCanvas& DecorateCanvas::Build(engine::Engine& e) {
    // Built once as a kept object; the handlers below capture raw pointers to its components, so
    // these must live as long as the buttons do. Panels are filled first and hidden afterwards,
    // and the mode then shows and hides them without rebuilding.
    auto& canvasObj = engine::CreateKeptObject(e, "DecorateCanvas");
    canvasObj.AddComponent<engine::Canvas>();
    auto& d = canvasObj.AddComponent<DecorateCanvas>();
    ins = &d;
    DecorateCanvas* dp = &d;

    // The decorate bar: tabs, the sheet and the mode's buttons.
    auto& panel = AddPanel(canvasObj, "Decorate", "column", "decor-bar");
    d.decoratePanel = &panel;
    panel.GetComponent<engine::Panel>()->SetAnchor("bottom");
    auto& top = AddPanel(panel, "Buttons", "row", "decor-buttons");
    d.paintButton = &AddButton(top, "Paint", "刷墙");
    // The service is looked up at each tap and not when building, because it may be filled in
    // later or be absent.
    d.paintButton->onClick.AddForever([] {
        if (auto& paint = GameServices::Current().openRoomPaint) paint();
    });
    AddButton(top, "Storage", "仓库").onClick.AddForever([dp] { dp->OpenUnused(); });
    AddButton(top, "RecoverAll", "全部收起").onClick.AddForever([dp] { dp->RecoverAll(); });
    AddButton(top, "Exit", "完成", "primary").onClick.AddForever([dp] { dp->ExitDecorate(); });
    auto& group = DecorToggleRow(panel, "Tabs", "decor-tabs");
    d.tabsBox = &group.gameObject();
    // Walks the enum by number, so its values must run without gaps from 0 to other2. A tab's
    // handler reacts to being turned on alone; the tab the group turns off raises too and is
    // ignored.
    for (int t = 0; t <= static_cast<int>(FurnitureType::other2); ++t) {
        const auto type = static_cast<FurnitureType>(t);
        if (type == FurnitureType::pet) continue;  // pets come with their own home
        auto& to = d.tabsBox->CreateChild(FurnitureTypeName(type));
        auto& tog = to.AddComponent<engine::Toggle>();
        tog.SetText(FurnitureTypeTitle(type));
        tog.SetStyleClass("decor-tab");
        tog.SetGroup(&group);
        tog.onValueChanged.AddForever([dp, type](bool on) {
            if (on) dp->InitialThisSheet(type);
        });
    }
    d.sheetBox = &AddPanel(panel, "Sheet", "row", "decor-sheet");
    panel.SetActive(false);

    // A kind's detail panel.
    auto& info = AddPanel(canvasObj, "Info", "column", "sheet decor-info");
    d.infoPanel = &info;
    info.AddComponent<UIStopPlayer>().close = [dp] { dp->CloseCard(dp->infoPanel); };
    auto& head = AddPanel(info, "Head", "row", "decor-info-head");
    auto& iconObj = head.CreateChild("Icon");
    d.infoIcon = &iconObj.AddComponent<engine::Image>();
    d.infoIcon->SetStyleClass("decor-swatch decor-swatch-big");
    d.infoName = &AddText(head, "Name", "", "title");
    d.infoUsable = &AddText(head, "Usable", "可使用", "small decor-usable");
    d.infoPrice = &AddText(info, "Price", "", "small");
    d.infoComfort = &AddText(info, "Comfort", "", "small");
    d.infoIntro = &AddText(info, "Intro", "", "small decor-intro");
    auto& vgroup = DecorToggleRow(info, "Variants", "decor-variants");
    auto& variants = vgroup.gameObject();
    // Four toggles are made once and shared by all kinds; OpenDetailInfo shows as many as the kind
    // has variants, so variants past the fourth get no toggle.
    for (int i = 0; i < 4; ++i) {
        auto& vo = variants.CreateChild("Variant" + std::to_string(i));
        auto& tog = vo.AddComponent<engine::Toggle>();
        tog.SetStyleClass("decor-variant");
        tog.SetGroup(&vgroup);
        tog.onValueChanged.AddForever([dp, i](bool on) {
            if (on) dp->ToggleFur(i);
        });
        d.variantToggles.push_back(&tog);
    }
    d.infoRows = &AddPanel(info, "Owned", "column", "decor-owned");
    auto& infoButtons = AddPanel(info, "Buttons", "row", "decor-info-buttons");
    AddButton(infoButtons, "Close", "关闭").onClick.AddForever([dp] {
        dp->CloseCard(dp->infoPanel);
    });
    d.previewButton = &AddButton(infoButtons, "Preview", "购买新的", "primary");
    d.previewButton->onClick.AddForever([dp] { dp->Preview(); });
    info.SetActive(false);

    // Stored pieces of the category.
    auto& unused = AddPanel(canvasObj, "Unused", "column", "sheet decor-unused");
    d.unusedPanel = &unused;
    unused.AddComponent<UIStopPlayer>().close = [dp] { dp->CloseCard(dp->unusedPanel); };
    AddText(unused, "Title", "仓库", "title");
    d.unusedRows = &AddPanel(unused, "Rows", "column", "decor-owned");
    AddButton(unused, "Close", "关闭").onClick.AddForever([dp] { dp->CloseCard(dp->unusedPanel); });
    unused.SetActive(false);

    // The placement tool's panels.
    auto& tool = canvasObj.AddComponent<SetFurnitureTool>();
    SetFurnitureTool::ins = &tool;
    SetFurnitureTool* tp = &tool;
    // These layers serve both as surfaces the drag ray can land on and as obstacles for the
    // overlap test.
    tool.LayerCanSet = engine::LayerBit(engine::kLayerFurniture) |
                       engine::LayerBit(engine::kLayerWall) | engine::LayerBit(engine::kLayerFloor);
    auto& buy = AddPanel(canvasObj, "Buy", "row", "decor-tool");
    tool.buyPanel = &buy;
    buy.GetComponent<engine::Panel>()->SetAnchor("bottom");
    tool.buyPriceText = &AddText(buy, "Price", "", "decor-price");
    AddButton(buy, "Fine", "微调").onClick.AddForever([tp] { tp->OpenMiOperationPanel(); });
    AddButton(buy, "Cancel", "取消").onClick.AddForever([tp] { tp->NoBuy(); });
    AddButton(buy, "Buy", "购买", "primary").onClick.AddForever([tp] { tp->ConfirmBuy(); });
    buy.SetActive(false);

    auto& owned = AddPanel(canvasObj, "Owned", "row", "decor-tool");
    tool.ownedPanel = &owned;
    owned.GetComponent<engine::Panel>()->SetAnchor("bottom");
    // Page1 is for a piece tapped where it stands, Page2 for one that follows the pointer. Open
    // picks between them by status.
    auto& page1 = AddPanel(owned, "Page1", "row");
    tool.ownedPage1 = &page1;
    AddButton(page1, "Close", "关闭").onClick.AddForever([tp] { tp->Close(); });
    AddButton(page1, "Store", "收起").onClick.AddForever([tp] { tp->DeleteDecorate(); });
    AddButton(page1, "Move", "移动", "primary").onClick.AddForever([tp] {
        tp->ContinueDecorate();
    });
    auto& page2 = AddPanel(owned, "Page2", "row");
    tool.ownedPage2 = &page2;
    AddButton(page2, "Fine", "微调").onClick.AddForever([tp] { tp->OpenMiOperationPanel(); });
    AddButton(page2, "Store", "收起").onClick.AddForever([tp] { tp->DeleteDecorate(); });
    AddButton(page2, "Cancel", "取消").onClick.AddForever([tp] { tp->Close(); });
    AddButton(page2, "Place", "放置", "primary").onClick.AddForever([tp] {
        tp->ConfirmDecorate();
    });
    owned.SetActive(false);

    auto& fine = AddPanel(canvasObj, "Fine", "column", "sheet decor-fine");
    tool.finePanel = &fine;
    fine.GetComponent<engine::Panel>()->SetAnchor("right");
    auto& mgroup = DecorToggleRow(fine, "Modes", "decor-modes");
    auto& modes = mgroup.gameObject();
    auto& moveTo = modes.CreateChild("MoveToggle");
    tool.moveToggle = &moveTo.AddComponent<engine::Toggle>();
    tool.moveToggle->SetText("移动");
    tool.moveToggle->SetGroup(&mgroup);
    auto& scaleTo = modes.CreateChild("ScaleToggle");
    tool.scaleToggle = &scaleTo.AddComponent<engine::Toggle>();
    tool.scaleToggle->SetText("尺寸");
    tool.scaleToggle->SetGroup(&mgroup);
    auto& moveBox = AddPanel(fine, "MoveBox", "column");
    // The order of these four DecorSlider calls fixes the label indices: moveX takes 0 to 2, moveZ
    // 3 to 5, rotate 6 to 8 and scale 9 to 11. A slider added between them would shift the rest.
    tool.moveX = &DecorSlider(moveBox, "MoveX", "左右", tool.sliderLabels);
    // One hundred steps each way make one unit, as the handler divides by 100.
    tool.moveX->SetRange(-100, 100, true);
    tool.moveZ = &DecorSlider(moveBox, "MoveZ", "前后", tool.sliderLabels);
    tool.moveZ->SetRange(-100, 100, true);
    tool.rotate = &DecorSlider(moveBox, "Rotate", "旋转", tool.sliderLabels);
    tool.rotate->SetRange(-180, 180, true);
    tool.posText = &AddText(moveBox, "Position", "", "small");
    tool.rotText = &AddText(moveBox, "Rotation", "", "small");
    auto& scaleBox = AddPanel(fine, "ScaleBox", "column");
    tool.scaleBox = &scaleBox;
    tool.scale = &DecorSlider(scaleBox, "Scale", "尺寸", tool.sliderLabels);
    tool.sliderPriceText = &AddText(scaleBox, "SliderPrice", "", "small");
    // moveBox is a reference to the panel object and not a local copy, so the capture stays valid
    // after Build returns.
    tool.moveToggle->onValueChanged.AddForever([&moveBox](bool on) { moveBox.SetActive(on); });
    tool.scaleToggle->onValueChanged.AddForever([&scaleBox](bool on) { scaleBox.SetActive(on); });
    tool.moveX->onValueChanged.AddForever([tp](float v) { tp->MovexSliderFunc(v); });
    tool.moveZ->onValueChanged.AddForever([tp](float v) { tp->MovezSliderFunc(v); });
    tool.rotate->onValueChanged.AddForever([tp](float v) { tp->Rotate(v); });
    tool.scale->onValueChanged.AddForever([tp](float v) { tp->ScaleSliderFunc(v); });
    AddButton(fine, "Back", "返回", "primary").onClick.AddForever([tp] {
        tp->CloseMiOperationPanel();
    });
    fine.SetActive(false);

    // Drags arrive for as long as drag_ holds this registration; Drag itself ignores them unless a
    // piece is open and following the pointer.
    tool.drag_ = e.UnhandledInput().Add([tp](const engine::InputEvent& ev) {
        if (ev.type == engine::InputEvent::Type::Drag) tp->Drag(ev.origin, ev.dir);
    });
    return d;
}

// Runs every frame and compares with entryShown_, so the button is switched only when the player
// enters or leaves a furnished room. It is made on the first visit, and if that returns null the
// next frame tries again.
void DecorateCanvas::RefreshEntry() {
    const bool inRoom = FurnitureRoom::ins != nullptr;
    if (!entryButton && inRoom) {
        entryButton = BasicCanvas::AddLowerRightButton("Decorate", "装修", "home");
        if (entryButton) entryButton->onClick.AddForever([this] { ToDecorate(); });
        entryShown_ = true;
    }
    if (entryButton && entryShown_ != inRoom) {
        entryButton->gameObject().SetActive(inRoom);
        entryShown_ = inRoom;
    }
    // Leaving the room while decorating ends the mode.
    if (decorating && !inRoom) ExitDecorate();
}

void DecorateCanvas::Update(float) {
    RefreshEntry();
}

// Leaves the mode first, while the things it must restore are still known, and then drops the
// pointer to the entry button. A later RefreshEntry makes a new one.
void DecorateCanvas::Forget() {
    ExitDecorate();
    entryButton = nullptr;
    entryShown_ = false;
}

// Does nothing when already decorating or outside a room. The steps that stop time and hide the
// usual controls are undone in ExitDecorate, so a new one here needs its counterpart there.
void DecorateCanvas::ToDecorate() {
    if (decorating || !FurnitureRoom::ins) return;
    decorating = true;
    // Pieces still appearing come at once: the player edits the whole room.
    FurnitureRoom::ins->LoadAllNow();
    GameTime::StopTime();
    BasicCanvas::InDecorate(false);
    // The ways of moving sit where the bar's buttons are; nobody walks while furnishing.
    if (BasicCanvas::Go && BasicCanvas::Go->Ways) {
        // Remembers whether the controls were visible, so that leaving the mode does not show ones
        // that were hidden before.
        waysShown_ = BasicCanvas::Go->Ways->ActiveSelf();
        BasicCanvas::Go->Ways->SetActive(false);
    }
    // Every tip hides, the pieces' and the fixed furniture's of a rented home: the whole bar
    // goes, so the avatar standing in a tip's area finds it again afterwards.
    DecorTipBar(false);
    if (paintButton)
        paintButton->gameObject().SetActive(
            static_cast<bool>(GameServices::Current().openRoomPaint));
    decoratePanel->SetActive(true);
    // The first tab fills the sheet when first shown.
    if (tabsBox && !tabsBox->Children().empty())
        if (auto* first = tabsBox->Children().front()->GetComponent<engine::Toggle>()) {
            // On a second visit the tab may already be on and would raise nothing, so it is set
            // silently and the sheet is filled by a direct call. The type passed must match the
            // first tab.
            first->SetIsOn(true, false);
            InitialThisSheet(FurnitureType::chairtable);
        }
}

void DecorateCanvas::ExitDecorate() {
    if (!decorating) return;
    // A preview is thrown away, while an owned piece goes through Close. This happens while
    // decorating is still true, so Close shows the bar again; the loop at the end hides it
    // together with the cards.
    if (SetFurnitureTool::ins && SetFurnitureTool::ins->IsOpen()) {
        if (SetFurnitureTool::ins->status == SetFurnitureTool::FurOpenStatus::preview)
            SetFurnitureTool::ins->NoBuy();
        else
            SetFurnitureTool::ins->Close();
    }
    decorating = false;
    GameTime::ContinueTime();
    BasicCanvas::InDecorate(true);
    if (BasicCanvas::Go && BasicCanvas::Go->Ways) BasicCanvas::Go->Ways->SetActive(waysShown_);
    DecorTipBar(true);
    for (engine::GameObject* p : {decoratePanel, infoPanel, unusedPanel})
        if (p) p->SetActive(false);
}

void DecorateCanvas::HideUIForSet() {
    for (engine::GameObject* p : {decoratePanel, infoPanel, unusedPanel})
        if (p) p->SetActive(false);
}

// The tool calls this from Close, which can also run outside the mode; the check on decorating
// keeps the bar from appearing then.
void DecorateCanvas::ShowUIForSet() {
    if (decorating && decoratePanel) decoratePanel->SetActive(true);
}

// Rebuilds the sheet from the catalogue for one category. furnitureDBs is filled alongside, and
// OpenUnused later uses it to list stored pieces of the same category. Both are emptied before the
// catalogue check, so without a catalogue the sheet is blank and shows no old entries.
void DecorateCanvas::InitialThisSheet(FurnitureType type) {
    sheetType = type;
    furnitureDBs.clear();
    sheetBox->DestroyChildren();
    const FurnitureCatalogueData* cat = FurnitureCatalogueData::ins;
    if (!cat) return;
    for (const auto& g : cat->allFurniture) {
        if (g.type != type) continue;
        for (const auto& f : g.furs) {
            if (!f.Offered()) continue;
            // The buttons and the list keep pointers into the catalogue, so its entries must not
            // move or go away while the sheet exists.
            const FurnitureDB* db = &f;
            auto& entry = AddPanel(*sheetBox, f.id, "column", "decor-entry");
            auto& sw = entry.CreateChild("Icon").AddComponent<engine::Image>();
            sw.SetStyleClass("decor-swatch");
            if (!f.iconAndMats.empty()) sw.SetColor(f.iconAndMats[0].icon);
            AddButton(entry, "Open", f.fName).onClick.AddForever([this, db] {
                OpenDetailInfo(*db);
            });
            furnitureDBs.push_back(db);
        }
    }
}

void DecorateCanvas::CloseCard(engine::GameObject* card) {
    if (card) card->SetActive(false);
    ShowUIForSet();
}

// Fills the card for one kind and shows it with the first variant chosen. thisDBFur collects the
// owned pieces of this kind in all variants once, and RebuildOwnedRows then filters that list each
// time the variant changes.
void DecorateCanvas::OpenDetailInfo(const FurnitureDB& db) {
    infoDb = &db;
    // The card takes the bar's place: at phone height the two would not fit together.
    decoratePanel->SetActive(false);
    unusedPanel->SetActive(false);
    infoPanel->SetActive(true);
    thisDBFur.clear();
    if (FurnitureController::ins)
        for (const auto& e : FurnitureController::ins->AllFurSaveData)
            if (e.save->id == db.id) thisDBFur.push_back(e);
    const std::size_t n = db.iconAndMats.size();
    for (std::size_t i = 0; i < variantToggles.size(); ++i) {
        engine::Toggle* t = variantToggles[i];
        t->gameObject().SetActive(i < n);
        if (i < n) {
            t->SetText(db.iconAndMats[i].name);
            t->SetColor(db.iconAndMats[i].icon);
        }
    }
    // Set silently, since ToggleFur would play a click and rebuild the rows; the index, icon and
    // rows are set directly below.
    if (!variantToggles.empty()) variantToggles[0]->SetIsOn(true, false);
    choosedIndex = 0;
    if (n) infoIcon->SetColor(db.iconAndMats[0].icon);
    infoName->SetText(db.fName);
    infoPrice->SetText("基础价格：" + std::to_string(db.price));
    infoIntro->SetText(db.intro);
    infoComfort->SetText("基础舒适：" + std::to_string(db.comfortValue));
    infoUsable->gameObject().SetActive(db.IfCanUse);
    previewButton->SetInteractable(true);
    RebuildOwnedRows();
}

// The range test guards the lookup below, because a toggle's number may exceed what the current
// kind offers.
void DecorateCanvas::ToggleFur(int index) {
    if (!infoDb || index < 0 || index >= static_cast<int>(infoDb->iconAndMats.size())) return;
    choosedIndex = index;
    infoIcon->SetColor(infoDb->iconAndMats[static_cast<std::size_t>(index)].icon);
    RebuildOwnedRows();
    engine().PlaySound("click");
}

// Shows the owned pieces of the chosen variant. With five rows made and two pieces to list, rows 0
// and 1 are refilled and 2 to 4 are hidden; with seven pieces, two more rows are added.
void DecorateCanvas::RebuildOwnedRows() {
    furSaveList.clear();
    for (const auto& e : thisDBFur)
        if (e.save->matIndex == choosedIndex) furSaveList.push_back(e);
    auto& rows = infoRows->Children();
    // Rows are reused in order; surplus rows hide, missing ones are made.
    for (std::size_t i = 0; i < furSaveList.size(); ++i) {
        engine::GameObject* row = i < rows.size() ? rows[i].get() : nullptr;
        if (!row) {
            row = &AddPanel(*infoRows, "Row" + std::to_string(i), "row", "decor-owned-row");
            AddText(*row, "Mark", "", "small");
            AddText(*row, "Scale", "", "small");
            auto& b = AddButton(*row, "TakeOut", "取出");
            // The handler keeps the row's number and not a key, because a reused row stands for a
            // different piece after each rebuild. The key is looked up in furSaveList when the
            // button is tapped.
            const std::size_t at = i;
            b.onClick.AddForever([this, at] {
                if (at < furSaveList.size()) TakeOut(furSaveList[at].key);
            });
        }
        row->SetActive(true);
        const auto& s = *furSaveList[i].save;
        // An empty storageScene means the piece is in storage. A placed one cannot be taken out
        // again, so its button is disabled.
        const bool placed = !s.storageScene.empty();
        row->Find("Mark")->GetComponent<engine::Text>()->SetText(placed ? "已摆放" : "仓库中");
        row->Find("Scale")->GetComponent<engine::Text>()->SetText(DecorPercent(s.scaleFactor));
        row->Find("TakeOut")->GetComponent<engine::Button>()->SetInteractable(!placed);
    }
    for (std::size_t i = furSaveList.size(); i < rows.size(); ++i) rows[i]->SetActive(false);
}

// Makes a trial piece at the avatar's position with a new save record holding the kind, variant
// and house. The record is not added to the owned list here; ConfirmBuy does that after payment.
SetFurniture* DecorateCanvas::Preview() {
    if (!infoDb || !FurnitureRoom::ins) return nullptr;
    SetFurniture* p = SetFurniture::Instantiate(engine(), *infoDb, true);
    if (!p) return nullptr;
    p->Root->SetLocalPosition(DecorAvatarPos());
    auto save = std::make_shared<FurnitureSave>();
    save->id = infoDb->id;
    save->matIndex = choosedIndex;
    save->storageScene = FurnitureRoom::ins->houseId;
    p->Preview(*infoDb, *p->Root, save);
    OpenSetFurnitureToolPage(*p, SetFurnitureTool::FurOpenStatus::preview);
    return p;
}

// Brings a stored piece into the room by its key and opens the tool on it. The key must name a
// record in storage whose kind is still in the catalogue; a piece already placed is refused, so
// one record cannot stand in two places.
SetFurniture* DecorateCanvas::TakeOut(const std::string& key) {
    if (!FurnitureController::ins || !FurnitureRoom::ins) return nullptr;
    auto save = FurnitureController::ins->GetFurShared(key);
    const FurnitureDB* db =
        save && FurnitureCatalogueData::ins ? FurnitureCatalogueData::ins->Find(save->id) : nullptr;
    if (!db || !save->storageScene.empty()) return nullptr;
    SetFurniture* p = SetFurniture::Instantiate(engine(), *db, false);
    if (!p) return nullptr;
    p->Root->SetLocalPosition(DecorAvatarPos());
    p->New(*db, save, key, *p->Root, true);
    OpenSetFurnitureToolPage(*p, SetFurnitureTool::FurOpenStatus::inCanvas);
    return p;
}

// Builds the storage list anew at each opening. Rows are numbered across all kinds, which keeps
// their names, and so their widget ids, distinct.
void DecorateCanvas::OpenUnused() {
    decoratePanel->SetActive(false);
    infoPanel->SetActive(false);
    unusedPanel->SetActive(true);
    unusedRows->DestroyChildren();
    if (!FurnitureController::ins) return;
    int n = 0;
    for (const FurnitureDB* db : furnitureDBs)
        for (const auto& e : FurnitureController::ins->AllFurSaveData) {
            if (e.save->id != db->id || !e.save->storageScene.empty()) continue;
            auto& row =
                AddPanel(*unusedRows, "Row" + std::to_string(n++), "row", "decor-owned-row");
            auto& sw = row.CreateChild("Icon").AddComponent<engine::Image>();
            sw.SetStyleClass("decor-swatch");
            const int mi =
                std::clamp(e.save->matIndex, 0, static_cast<int>(db->iconAndMats.size()) - 1);
            if (!db->iconAndMats.empty())
                sw.SetColor(db->iconAndMats[static_cast<std::size_t>(mi)].icon);
            AddText(row, "Name", db->fName, "small");
            AddText(row, "Scale", DecorPercent(e.save->scaleFactor), "small");
            // The handler keeps its own copy of the key, as the loop's reference into the saved
            // list may not be valid by the time of the tap.
            const std::string key = e.key;
            AddButton(row, "TakeOut", "取出").onClick.AddForever([this, key] { TakeOut(key); });
        }
    if (n == 0) AddText(*unusedRows, "Empty", "这一类没有收起的家具。", "small");
}

void DecorateCanvas::OpenSetFurnitureToolPage(SetFurniture& piece,
                                              SetFurnitureTool::FurOpenStatus s) {
    if (SetFurnitureTool::ins) SetFurnitureTool::ins->Open(piece, s);
}

// Sends every piece in the room to storage. An open piece is closed first, so the tool does not
// hold a pointer to something about to be removed.
void DecorateCanvas::RecoverAll() {
    FurnitureRoom* room = FurnitureRoom::ins;
    if (!room) return;
    if (SetFurnitureTool::ins && SetFurnitureTool::ins->IsOpen()) SetFurnitureTool::ins->Close();
    int shown = 0;
    // Takes the front piece again on each pass because Delete shortens the list, which would upset
    // an ordinary iteration. With 30 pieces the first 11 raise dust and the rest go without it.
    while (!room->AllFurnitureInScene.empty()) {
        SetFurniture* p = room->AllFurnitureInScene.front();
        if (shown < kDustLimit && SetFurnitureTool::ins && p->Root) {
            SetFurnitureTool::ins->ShowDust(p->Root->WorldPosition());
            ++shown;
        }
        p->Delete();
        // Delete takes it out of the room; a piece that could not leave would loop forever.
        if (!room->AllFurnitureInScene.empty() && room->AllFurnitureInScene.front() == p)
            room->RemoveFur(*p);
    }
    engine().PlaySound("click");
}

void DecorateCanvas::OnDestroy() {
    if (ins == this) ins = nullptr;
}

}  // namespace lifesim
