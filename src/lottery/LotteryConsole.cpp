// Console commands of the lottery. They tap the panel's widgets as a player does; buying walks
// the avatar to the kiosk on the square and taps its tip when the panel is not open.
#include "engine/Console.h"
#include "engine/ConsoleDrive.h"
#include "engine/Engine.h"
#include "lottery/Lottery.h"
#include "lottery/LotterySubsystem.h"
#include "ui/WarningController.h"

namespace lifesim {

namespace {

using engine::ConsoleResult;
using engine::Json;

// Each command here checks that its step is possible, drives the engine's input or frames, and
// answers with a JSON snapshot taken afterwards. A card has to be bought, then scratched, then
// collected, and each handler tests that stage on Lottery::ins, which it looks up anew on every
// run. The commands never set the card's state themselves; the panel does so in reaction to the
// input. Refusal texts come from the shared warning list, read by comparing its length before and
// after the attempt.
std::string LotteryLastMessage(std::size_t before) {
    auto recent = WarningController::Recent();
    return recent.size() > before ? recent.back().text : "";
}

Json LotteryState() {
    Lottery* l = Lottery::ins;
    if (!l) return Json{{"open", false}};
    Json j{{"open", l->IsOpen()},
           {"bought", l->Bought()},
           {"progress", l->Progress()},
           {"completeProgress", l->completeProgress},
           {"canCollect", l->CanCollect()}};
    // The prize is shown once the card is paid for, as the player sees it by scratching.
    if (l->Bought()) {
        j["prize"] = l->currentPrice;
        j["row"] = l->rewardIndex;
    }
    return j;
}

}  // namespace

// The handlers keep plain pointers to the console and the engine, so both must outlive the
// registered commands.
void RegisterLotteryConsole(engine::ConsoleCommands& console, engine::Engine& engine) {
    engine::ConsoleCommands* con = &console;
    engine::Engine* ep = &engine;
    console.Register("lottery", "lottery", [](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: lottery");
        return ConsoleResult::Answer(LotteryState());
    });
    console.Register("lottery.buy", "lottery.buy", [con, ep](const std::vector<std::string>& args) {
        if (!args.empty()) return ConsoleResult::Error("usage: lottery.buy");
        Lottery* l = Lottery::ins;
        if (!l) return ConsoleResult::Error("no lottery panel");
        // Counted before the kiosk is tapped, so a warning from either the kiosk or the buy button
        // is found as the refusal.
        const std::size_t before = WarningController::Recent().size();
        if (!l->IsOpen()) {
            if (!ep->FindByName("LotteryKiosk"))
                return ConsoleResult::Error(
                    "the kiosk stands on the square of Village1: goto there first");
            ConsoleResult near = con->Run("near LotteryKiosk");
            if (!near.error.empty()) return near;
            ConsoleResult tap = con->Run("tap LotteryKiosk");
            if (!tap.error.empty()) return tap;
            engine::drive::Frames(*ep, 1);
            // A panel that is still closed after the frame means the kiosk declined; this is an
            // answer with the reason, not a usage error.
            if (!l->IsOpen())
                return ConsoleResult::Answer(Json{{"refused", LotteryLastMessage(before)}});
        }
        // Tested only once the panel is open, since a paid card survives closing and may be
        // waiting there.
        if (l->Bought())
            return ConsoleResult::Error("a bought card waits: lottery.scratch, lottery.collect");
        engine::drive::Frames(*ep, 1);
        if (!l->buyButton || !l->buyButton->CanReceiveInput())
            return ConsoleResult::Error("the buy button cannot be tapped now");
        engine::drive::Tap(*ep, l->buyButton->Id());
        Json j = LotteryState();
        if (!l->Bought()) j["refused"] = LotteryLastMessage(before);
        return ConsoleResult::Answer(std::move(j));
    });
    console.Register(
        "lottery.scratch", "lottery.scratch FRACTION", [ep](const std::vector<std::string>& args) {
            float f = 0;
            // The range is written negated so that NaN, which fails both comparisons, is rejected
            // too.
            if (args.size() != 1 || !engine::ParseArg(args[0], f) || !(f >= 0 && f <= 1))
                return ConsoleResult::Error("usage: lottery.scratch FRACTION (0–1)");
            Lottery* l = Lottery::ins;
            if (!l || !l->Bought() || !l->surface)
                return ConsoleResult::Error("no bought card: lottery.buy first");
            engine::InputEvent e;
            e.type = engine::InputEvent::Type::Scratch;
            e.id = l->surface->Id();
            e.value = f;
            ep->Inputs().Push(e);
            engine::drive::Frames(*ep, 1);
            return ConsoleResult::Answer(LotteryState());
        });
    console.Register(
        "lottery.collect", "lottery.collect", [ep](const std::vector<std::string>& args) {
            if (!args.empty()) return ConsoleResult::Error("usage: lottery.collect");
            Lottery* l = Lottery::ins;
            if (!l || !l->Bought())
                return ConsoleResult::Error("no bought card: lottery.buy first");
            // The comparison behind this is strict: with a needed share of 0.8, progress of
            // exactly 0.8 is refused and 0.81 passes.
            if (!l->CanCollect())
                return ConsoleResult::Error("scratch more than the needed share first");
            // Copied before the tap, because the snapshot leaves out the prize once the card is
            // collected and the next card overwrites currentPrice.
            const int prize = l->currentPrice;
            engine::drive::Tap(*ep, l->collectButton->Id());
            Json j = LotteryState();
            j["collected"] = prize;
            return ConsoleResult::Answer(std::move(j));
        });
}

}  // namespace lifesim
