// The sensitive-word filter: every text the player types that other people in the game would
// see is tested against a list of forbidden words. The list is fetched once per run from a
// configured address; until it arrives, or when it cannot be had, nothing is blocked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Content.h"

namespace engine {
struct HttpResult;
}

namespace lifesim {

class SensitiveCheck {
public:
    // The forbidden words; absent until a download succeeded.
    static std::optional<std::vector<std::string>> AllSensitiveStr;
    // What a caller shows when Check refuses a text.
    static constexpr const char* waringStr = "名字中含有不合规内容，请更改";
    // The authored address of the word list; empty means the game's own endpoint.
    static std::string url;
    // The game's own endpoint, known once the program's server listens (empty without one).
    static std::string ownUrl;
    // Sets ownUrl; a download asked for before any address was known starts now.
    static void SetOwnEndpoint(std::string address);
    // Where the program's server serves the authored list.
    static constexpr const char* kOwnRoute = "/words";

    // Starts the download (the start page calls it when it opens). Once per run: a list that
    // arrived, or a download under way, is not fetched again; a failed one is tried again.
    static void InitialSensitive();
    // True when the text contains a forbidden word.
    static bool Check(std::string_view inputStr);

    // The address a download goes to: `url`, or the game's own endpoint when it is empty.
    static std::string Address();
    static bool Pending() { return pending_; }

    // Reads a word-list document: a JSON object whose third member is a string of Base64 text
    // ("\/" standing for "/") of UTF-8 words separated by "|". False with the reason otherwise.
    static bool ParseDocument(std::string_view body, std::vector<std::string>& words,
                              std::string& problem);
    // The document form of a list, as the game's own endpoint serves it.
    static std::string MakeDocument(const std::vector<std::string>& words);
    // The authored list in document form.
    static std::string ServedDocument();
    // Applies one download's result: a good document replaces the list, anything else leaves
    // it as it was, with one log line.
    static void Apply(const engine::HttpResult& result);

    // Back to the start of a run: no list, no download under way (a running one is ignored).
    static void Reset();

private:
    static bool pending_;
    static bool waiting_;  // asked for while no address was known
    static int generation_;
};

// data/apps/words.json and the authored list it names.
const engine::Catalogue& WordsCatalogue();

}  // namespace lifesim
