// What the start page reads and changes of the save slots, the difficulty of each and the word
// filter: one place, so the page and its console commands agree on keys and defaults.
#pragma once

#include <string>
#include <vector>

namespace lifesim {

// One slot as the save list shows it; the defaults stand for missing or damaged files.
struct StartSlot {
    std::string key;
    std::string name = "默认存档名";
    int minutes = 480;
    int money = 500;
    std::string scene = "Village1";
    int difficulty = 0;
};

// How a difficulty shows in the list.
struct StartDifficulty {
    int type = 0;
    std::string name;
    std::string icon;
    std::string color;
};

namespace StartSlots {

// The slot folders under the save root, in the order the store lists them.
std::vector<std::string> List();
// Whether a key from outside names one of those folders (never empty, ".", "..", a path).
bool Listed(const std::string& key);
// The slot's summary; a slot without a name gets the default one written at once.
StartSlot Read(const std::string& key);
// False (logged) for a key that is not listed or a file that could not be written.
bool Rename(const std::string& key, const std::string& name);
bool Delete(const std::string& key);
StartDifficulty Difficulty(int type);

// The word filter: whether a typed text is refused, its warning, and the list's download.
bool NameBlocked(const std::string& text);
const std::string& BlockedWarning();
void LoadWordList();

}  // namespace StartSlots

}  // namespace lifesim
