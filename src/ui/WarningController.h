// Pop-up messages: warnings for refusals, infos for results, tips for hints. Each message is a
// new widget in its style's container that removes itself when its animation ends; messages
// stack, with no queue, no de-duplication and no limit.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "ui/ObjRef.h"

namespace lifesim {

enum class MessageStyle { Warn, Info, Tip };
const char* MessageStyleName(MessageStyle s);  // "warn", "info", "tip"
bool MessageStyleFromName(std::string_view name, MessageStyle& out);

// One message on screen. Its animation is an appearance followed by a hold; then it is removed.
class Warning : public engine::Component {
public:
    engine::Text* text = nullptr;
    MessageStyle style = MessageStyle::Warn;

    void Play(const std::string& motion, float appearSeconds, float holdSeconds);
};

class WarningController : public engine::Component {
public:
    // The first controller set up is the game's; later copies do nothing.
    inline static WarningController* ins = nullptr;

    static constexpr std::string_view NotEnoughProperty = "属性不足！";
    static constexpr std::string_view NotEnoughMoney = "金钱不足！";
    static constexpr std::string_view NotInTime = "未在时间范围内或在本次行为使用后超过时间范围！";
    static constexpr std::string_view NoRubbish = "没有找到什么有用的……";
    static constexpr std::string_view BusinessTime = "营业时间：";
    static constexpr std::string_view SuccessBuyHouse = "已成功购买：";
    static constexpr std::string_view SuccessRentHouse = "已支付租金！30天后将再次自动扣取租金！";
    static constexpr std::string_view SuccessOutRentHouse = "已退租！";
    static constexpr std::string_view SuccessSellHouse = "已售出！";
    static constexpr std::string_view NotEnoughFurniture = "该家具种类数量为0，请购买！";
    static constexpr std::string_view FoundAnEgg = "找到一枚彩蛋！";
    static constexpr std::string_view NeedOneFragment = "需要至少一个片段！";
    static constexpr std::string_view FinishVideo = "视频已发布，请在个人信息中查看！";

    // A message style: the container its messages go into.
    struct Template {
        ObjRef container;
    };
    Template warnTemplate, infoTemplate, tipTemplate;

    static void Warn(std::string_view text);
    static void Info(std::string_view text);
    static void Tip(std::string_view text);
    // Shows one message through this controller; null when it has no container for the style.
    Warning* Show(MessageStyle style, std::string_view text);

    struct Shown {
        std::string id;  // widget id while on screen
        MessageStyle style = MessageStyle::Warn;
        std::string text;
    };
    // The messages on screen now, container by container, oldest first.
    static std::vector<Shown> OnScreen();
    // The last messages shown (on screen or gone), oldest first; for tests and the console.
    static std::vector<Shown> Recent();

    void Awake() override;
    void OnDestroy() override;

private:
    static void ShowStatic(MessageStyle style, std::string_view text);
    Template& TemplateFor(MessageStyle style);

    std::uint64_t nextMessage_ = 0;
    std::deque<Shown> recent_;
};

}  // namespace lifesim
