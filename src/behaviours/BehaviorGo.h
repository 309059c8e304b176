// World entry points of the behaviours: the generic entry on an object, the home's cleaning
// entry, the proximity tip that makes an object's buttons usable while the avatar is near,
// objects bound to hours and weather or present by chance, and minimap markers.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "behaviours/BehaviorData.h"
#include "core/GameTime.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Scenes.h"
#include "engine/Ui.h"
#include "ui/ObjRef.h"

namespace lifesim {

// Something a proximity tip's button does: each entry component on an object offers one.
class TipAction {
public:
    virtual ~TipAction() = default;
    virtual std::string TipText() const = 0;
    virtual std::string TipIcon() const { return {}; }
    // A short name for the button's id.
    virtual std::string TipId() const = 0;
    virtual void OnTip() = 0;
    // False when another entry on the object offers the same thing (a café seat's machine).
    virtual bool OffersTip() const { return true; }
};

class BehaviorGo : public engine::Component, public TipAction {
public:
    const BehaviorData* data = nullptr;
    std::string anim;
    std::vector<BehaviorExtraProperty> extraproperty;
    engine::Event<> OpenBehavior;
    BehaviorOtherAction otherAction;
    BehaviorOpenAction openAction;
    // The tip button's caption (the record's name when empty) and icon.
    std::string tipText;
    std::string tipIcon;

    void Open();
    void SetExtraProperty(std::vector<BehaviorExtraProperty> array);

    std::string TipText() const override;
    std::string TipIcon() const override { return tipIcon; }
    std::string TipId() const override;
    void OnTip() override { Open(); }
};

// The home's cleaning entry: one extra line with the room's clean gain, and the cleaning itself.
class RoomBehavior : public engine::Component {
public:
    BehaviorGo* bgo = nullptr;
    std::string bgoId;  // the entry's record, when the object has several
    // The line shown until the housing subsystem gives the current home's own values.
    std::vector<int> roomCleanValue;
    std::string lineName = "房间干净度";

    void SetExtra();
    void CleanRoom(int step);

    void Start() override;
    void OnDestroy() override;

private:
    std::uint64_t listener_ = 0;
};

class GOWithTip : public engine::Component {
public:
    BehaviorOpenAction TriggerEnterEvent;
    BehaviorOpenAction TriggerExitEvent;
    int triggerCol = 0;
    // A faded tip shows only while the avatar is this close: a town full of doors would
    // otherwise fill the tip bar with places far out of sight.
    float showRadius = 14.0f;

    // The object's button group on the tip bar.
    engine::GameObject* tip() const { return tip_.Get(); }
    bool Usable() const { return usable_; }
    // Presses the tip's button `index` (as a tap does: nothing while faded).
    bool Tap(std::size_t index = 0);
    // Decoration mode takes the avatar out of every count.
    void Decorate() { triggerCol = 0; }

    // A point inside this object's trigger where the avatar can stand; false without a trigger.
    bool StandPoint(glm::vec3& out) const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnPointerClick() override;
    void Update(float dt) override;

private:
    void BuildTip();
    void SetUsable(bool usable);
    // Shows or hides the tip group by the avatar's distance (a usable tip always shows).
    void ShowByDistance();
    std::vector<TipAction*> Actions() const;
    // Whether no wall stands between the avatar in the area and this object.
    bool InReach() const;

    ObjRef tip_;
    ObjRef body_;  // the avatar last seen entering the area
    bool usable_ = false;
    bool near_ = true;
};

class GOShowByTime : public engine::Component {
public:
    ObjectShowTime ShowDuring;
    bool IfShowInRain = true;

    void Awake() override;
    void OnDestroy() override;
};

class GOShowController : public engine::Component {
public:
    static std::vector<GOShowByTime*> GOs;

    void Show();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription clock_;
};

class GoShowRandom : public engine::Component {
public:
    float RandomValue = 100;  // percent chance of being present

    void Start() override;
};

// One marker on the minimap (drawn by the client once the minimap exists).
struct GotipMiniMap {
    std::uint32_t owner = 0;  // the object's id
    std::string name;
    std::string iconIMG;
    glm::vec3 pos{0.0f};
    float size = 0;
    float heading = 0;

    void OnZoom(float val) { size = val * 0.25f; }
    void OnRotate(float angle) { heading = angle; }
};

class GoTip : public engine::Component {
public:
    std::string iconIMG;
    std::string MiniMapTip = "marker";  // the marker's look

    // Whether the current scene is a city scene, once scenes carry their type.
    static std::function<bool()> IsCityScene;
    // The minimap's zoom and heading; markers follow them.
    static engine::Event<float> MiniMapZoom;
    static engine::Event<float> MiniMapRotate;
    // Every marker of the loaded scene.
    static std::vector<GotipMiniMap>& Markers();

    void Start() override;
    void OnDestroy() override;

private:
    engine::Co MakeMarker();
    engine::Subscription zoom_, rotate_;
};

void RegisterEntryComponents(engine::ComponentRegistry& registry);

}  // namespace lifesim
