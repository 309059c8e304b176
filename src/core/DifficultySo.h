// The authored difficulties (data/difficulty/difficulties.json): what each is called, how it
// describes itself, its icon and tint, and the properties that age under it.
#pragma once

#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Event.h"

namespace lifesim {

class Property;
struct PropertyDataBase;

class DifficultySo {
public:
    enum class Type : int { easy = 0, diff = 1 };

    // One ageing property: the authored record and, once in effect, the character's value.
    struct Prop {
        std::string pId;
        const PropertyDataBase* pData = nullptr;

        void Init();
        // One day of ageing: −ceil(1 % of the final value), only while it is above 0.
        void SetVal();
        Property* GetP() const { return p_; }
        // Forgets the character's value (its game is gone).
        void Clear() { p_ = nullptr; }

    private:
        Property* p_ = nullptr;
    };

    struct Diff {
        std::string typeName;
        std::string intro;
        // The ageing rule, written by SetIntro when the data loads; authored only for a
        // difficulty without ageing.
        std::string intro2;
        Type dType = Type::easy;
        std::vector<Prop> props;
        std::string icon;   // a name from the client's icon set
        std::string color;  // "#rrggbb"

        std::string GetIntro() const { return intro + "\n" + intro2; }
        // Resolves the ageing properties and ages them on every daily tick from now on; a second
        // call replaces the first, so a difficulty never ages twice a day.
        void Init();
        void SetAllVal();
        void SetIntro();
        // Stops the daily ageing (the game is torn down).
        void Stop();

    private:
        engine::Subscription daily_;
    };

    // The loaded catalogue, or null before the data loaded.
    static DifficultySo* ins;

    std::vector<Diff> diffs;

    // The first difficulty of that type in the loaded catalogue, or null.
    static Diff* Find(int dType);
    Diff* FindIn(int dType);
};

// Difficulty type as saved and as typed in the console: 0 easy, 1 hard.
bool IsDifficultyType(int dType);

const engine::Catalogue& DifficultyCatalogue();

}  // namespace lifesim
