// What one subsystem offers the others while a game runs: the seams where later subsystems
// (weather, houses, the markets, achievements, the avatar's animations) plug in. The running
// game owns one set and installs it; with no game running every service is empty.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lifesim {

// What the TV's finance channel needs of the stock market.
class StockNewsSource {
public:
    virtual ~StockNewsSource() = default;
    virtual int StockCount() const = 0;
    virtual std::string StockName(int index) const = 0;
    // Whether the stock's next price is above its current one.
    virtual bool NextAboveCurrent(int index) const = 0;
};

// What the TV's house channel needs of the housing market.
class HouseNewsSource {
public:
    virtual ~HouseNewsSource() = default;
    // The market's next change (above 0: prices rise).
    virtual double NextChange() const = 0;
};

struct GameServices {
    // Weather: picks the next day's weather, just before the daily tick.
    std::function<void()> nextDayWeather;
    // Weather: whether today is a rainy day.
    std::function<bool()> isRainToday;
    // Rooms: the current home's clean gain per step; nothing: the object's own line stands.
    std::function<std::optional<std::vector<int>>()> currentRoomCleanValue;
    // Rooms: cleans the current room by one step of the cleaning behaviour.
    std::function<void(int step)> cleanCurrentRoom;
    // Housing: the ID of the house whose room is `scene` ("" when it is no house's room).
    std::function<std::string(const std::string& scene)> houseOfScene;
    // Housing: the current room's comfort changes by `delta` (a piece set down or put away).
    std::function<void(int delta)> addRoomComfort;
    // Housing: opens the current room's paint panel (a button of decorate mode).
    std::function<void()> openRoomPaint;
    // The markets, for the TV's news.
    StockNewsSource* stockMarket = nullptr;
    HouseNewsSource* houseMarket = nullptr;
    // Achievements: grants one by ID (true when it exists).
    std::function<bool(const std::string& id)> achieve;
    // The bag: units of an item kind the player carries, and using one up (false: none left).
    // Actions with a richer version for a carried item (a bath pack in the shower) ask these.
    std::function<int(const std::string& item)> bagCount;
    std::function<bool(const std::string& item)> useFromBag;
    // The avatar: plays one of its animations by name.
    std::function<void(const std::string& anim)> playAnim;
    // The running game's whole-game save at a scene change (the loading scene calls it once its
    // bar is full); false when a file could not be written.
    std::function<bool()> saveGame;
    // The save button: the whole-game save, then "手动保存成功" or the warning that it failed.
    std::function<void()> manualSave;
    // Scenes: whether the avatar's position in the scene last started is kept by saving.
    std::function<bool()> saveScenePosition;
    // Scenes: the scene this game opens in (its remembered one, or a new game's first).
    std::function<std::string()> firstScene;
    // Settings: opens the settings panel (the main interface's settings button).
    std::function<void()> openSettings;
    // Settings: the camera distance (0 near to 1 far) and the drag sensitivity factor.
    std::function<float()> cameraDistance;
    std::function<float()> cameraSensitivity;
    // Scenes: the current scene's entrances as {x, y, z, yaw in degrees}, in register order.
    std::function<std::vector<std::array<float, 4>>()> sceneEntrances;
    // Items: opens the player's bag (the main interface's bag button).
    std::function<void()> openBag;

    // The running game's services; an empty set (that stays empty) when no game runs.
    static GameServices& Current();
    // Only the running game calls these: `services` stands until Uninstall.
    static void Install(GameServices* services);
    static void Uninstall(GameServices* services);
};

}  // namespace lifesim
