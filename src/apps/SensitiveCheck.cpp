// The word list's download, its document form and the check itself.
#include "apps/SensitiveCheck.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace lifesim {

// Fetches the list of forbidden words with one HTTP download and tells whether a text contains one
// of them. InitialSensitive picks the address and starts the request; its callback hands the
// result to Apply, which stores the words in AllSensitiveStr if ParseDocument accepts the body,
// and Check then searches that list. MakeDocument writes the same document form in the other
// direction, so the authored words can be served to this very download. The catalogue at the end
// reads the address and the authored words into a staged copy before they replace the live ones.
// The state is static, and Reset must run between runs.
std::optional<std::vector<std::string>> SensitiveCheck::AllSensitiveStr;
std::string SensitiveCheck::url;
std::string SensitiveCheck::ownUrl;
bool SensitiveCheck::pending_ = false;
bool SensitiveCheck::waiting_ = false;
// Counts the resets. A download callback carries the value from its start, so a difference tells
// it that its run has ended.
int SensitiveCheck::generation_ = 0;

namespace {

// The index of a character is its six-bit value. Sextet is the inverse of this table, so the two
// must change together.
constexpr const char* kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The authored list as loaded, for the game's own endpoint.
std::vector<std::string>& AuthoredWords() {
    static std::vector<std::string> words;
    return words;
}

// Turns a character into its six-bit value: 'b' gives 1 + 26 = 27. The padding sign '=' gives -1
// too, so DecodeBase64 has to handle it before calling this.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard Base64 with padding; line breaks and spaces between the characters are allowed.
bool DecodeBase64(std::string_view text, std::string& out, std::string& problem) {
    // The first pass drops white space, so that the groups of four below count real characters. It
    // lets '=' through at any place; the second pass checks where it stands.
    std::string chars;
    chars.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c != '=' && Sextet(c) < 0) {
            problem = "the Base64 text holds a character that is not Base64";
            return false;
        }
        chars += c;
    }
    // Empty input passes this test with length 0 and decodes to an empty text.
    if (chars.size() % 4 != 0) {
        problem = "the Base64 text's length is not a multiple of 4";
        return false;
    }
    out.clear();
    for (std::size_t i = 0; i < chars.size(); i += 4) {
        bool last = i + 4 == chars.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = chars[i + k];
            // Padding counts just as the third or fourth character of the last group; elsewhere
            // '=' falls through to Sextet and is refused.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // Once a '=' was seen, nothing but '=' may follow in the group, so "QQ=A" fails here.
            if (pad > 0 || (v[k] = Sextet(c)) < 0) {
                problem = "the Base64 text holds a character that is not Base64";
                return false;
            }
        }
        // Four six-bit values make 24 bits, then three bytes less the padding. "QUI=" has the
        // values 16, 20, 8 and 0, giving 0x414200; with one '=' the last byte is dropped and "AB"
        // remains.
        unsigned n = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12) |
                     (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
        out += static_cast<char>((n >> 16) & 0xff);
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xff);
        if (pad < 1) out += static_cast<char>(n & 0xff);
    }
    return true;
}

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended and spoiling
        // the higher bits.
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        // Bytes that the last group lacks are written as '=': the single byte "A" becomes "QQ==".
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence. A continuation byte in this place
        // matches none of the patterns and gets 0.
        int len = b < 0x80           ? 1
                  : (b >> 5) == 0x6  ? 2
                  : (b >> 4) == 0xe  ? 3
                  : (b >> 3) == 0x1e ? 4
                                     : 0;
        // A sequence cut off by the end of the text must be refused before the loop below reads
        // its bytes.
        if (len == 0 || i + len > s.size()) return false;
        unsigned cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
        for (int k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3f);
        }
        // Refuses a value that a shorter sequence could hold: the bytes C0 80 decode to 0, which
        // is below 0x80.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += len;
    }
    return true;
}

// Keeps empty parts: "a||b" gives three entries and an empty text gives one empty entry. Check
// skips them, but they do count in the list's size.
std::vector<std::string> SplitBar(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        std::size_t bar = text.find('|', from);
        parts.emplace_back(text.substr(from, bar == std::string_view::npos ? bar : bar - from));
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    return parts;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text. Otherwise replacing "/" by "\/" would find its
    // own slash again without end. The text searched for must not be empty.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

std::string SensitiveCheck::Address() {
    return url.empty() ? ownUrl : url;
}

void SensitiveCheck::InitialSensitive() {
    // A failed download leaves the list absent and pending_ false, which is what lets a later call
    // try again.
    if (AllSensitiveStr || pending_) return;
    engine::Engine* engine = engine::Engine::Current();
    std::string address = Address();
    if (!engine || address.empty()) {
        // Logged for the first of several waiting calls; the flag also tells SetOwnEndpoint to
        // resume the download.
        if (!waiting_) engine::Log::Info("word list: no address to fetch it from yet");
        waiting_ = true;
        return;
    }
    waiting_ = false;
    // Set before the request goes out, so the callback is the last to write it even if it should
    // run at once.
    pending_ = true;
    int generation = generation_;
    engine->http().Get(address, [generation](const engine::HttpResult& result) {
        // A download started before a reset belongs to a run that is over.
        if (generation != generation_) return;
        // Cleared before Apply, so a failed or refused document does not block the next attempt.
        pending_ = false;
        Apply(result);
    });
}

void SensitiveCheck::SetOwnEndpoint(std::string address) {
    ownUrl = std::move(address);
    if (waiting_) InitialSensitive();
}

bool SensitiveCheck::Check(std::string_view inputStr) {
    // An empty document still parses to one empty entry, so a list this short counts as no list.
    if (!AllSensitiveStr || AllSensitiveStr->size() < 2) return false;
    // A plain byte search, so upper and lower case differ. Empty entries must be skipped because
    // an empty word is found in every text.
    for (const std::string& word : *AllSensitiveStr)
        if (!word.empty() && inputStr.find(word) != std::string_view::npos) return true;
    return false;
}

bool SensitiveCheck::ParseDocument(std::string_view body, std::vector<std::string>& words,
                                   std::string& problem) {
    // Members by position: the ordered form keeps them as written.
    engine::OrderedJson doc = engine::OrderedJson::parse(body, nullptr, false);
    // Parsing runs without exceptions; a syntax error comes back as a discarded value instead.
    if (doc.is_discarded()) {
        problem = "the document is not JSON";
        return false;
    }
    if (!doc.is_object()) {
        problem = "the document is not a JSON object";
        return false;
    }
    if (doc.size() < 3) {
        problem = "the document has " + std::to_string(doc.size()) + " members, not three or more";
        return false;
    }
    // The member's name plays no part, just its position. The size test above makes this step
    // forward valid.
    const auto& third = *std::next(doc.begin(), 2);
    if (!third.is_string()) {
        problem = "the document's third member is not a text";
        return false;
    }
    std::string text = third.get<std::string>();
    // The JSON parser has already turned "\/" into "/". This handles a backslash that is still
    // there after parsing, which DecodeBase64 would refuse.
    ReplaceAll(text, "\\/", "/");
    std::string bytes;
    if (!DecodeBase64(text, bytes, problem)) return false;
    if (!IsUtf8(bytes)) {
        problem = "the decoded words are not UTF-8 text";
        return false;
    }
    // The caller's list is written on success alone.
    words = SplitBar(bytes);
    return true;
}

std::string SensitiveCheck::MakeDocument(const std::vector<std::string>& wordList) {
    // Words are joined without escaping, so one that holds "|" would come back as two. Read
    // refuses such words when loading.
    std::string joined;
    for (std::size_t i = 0; i < wordList.size(); ++i) {
        if (i) joined += '|';
        joined += wordList[i];
    }
    std::string b64 = EncodeBase64(joined);
    // Slashes written escaped, as the list's publishers do.
    ReplaceAll(b64, "/", "\\/");
    // The Base64 text holds no quotes or control characters, so it can stand in the string as it
    // is. "data" must stay the third member, since ParseDocument goes by position.
    return "{\"code\":0,\"msg\":\"ok\",\"data\":\"" + b64 + "\"}";
}

std::string SensitiveCheck::ServedDocument() {
    return MakeDocument(AuthoredWords());
}

void SensitiveCheck::Apply(const engine::HttpResult& result) {
    if (!result.ok) {
        engine::Log::Info("word list: download from " + Address() + " failed: " + result.error);
        return;
    }
    std::vector<std::string> words;
    std::string problem;
    // Parses into a local list, so a refused document leaves AllSensitiveStr untouched.
    if (!ParseDocument(result.body, words, problem)) {
        engine::Log::Error("word list: the document from " + Address() + " is ignored: " + problem);
        return;
    }
    engine::Log::Info("word list: " + std::to_string(words.size()) + " entries");
    AllSensitiveStr = std::move(words);
}

void SensitiveCheck::Reset() {
    AllSensitiveStr.reset();
    pending_ = false;
    waiting_ = false;
    // Makes the callback of a running download return early. Since pending_ is cleared as well, a
    // new download may start before the old one ends.
    ++generation_;
}

namespace {

const char* const kShown = "data/apps/words.json";

struct WordsData {
    std::string url;
    std::vector<std::string> words;
};
// Holds freshly read content until the catalogue's last step installs or drops it; until then the
// live address and words are not replaced by it.
std::unique_ptr<WordsData> g_staged;

void Read(const std::string& contentDir, WordsData& d, engine::DataErrors& errors) {
    std::filesystem::path dir = std::filesystem::path(contentDir) / "apps";
    auto doc = engine::ReadJsonFile((dir / "words.json").string(), kShown, errors);
    if (!doc) return;
    engine::JsonReader r(*doc, kShown, "", errors);
    std::string list;
    r.Get("url", d.url);
    r.Get("list", list);
    r.Finish();
    if (list.empty()) return;
    // The name is joined to the apps directory, so a separator or a dot name could lead out of it.
    if (list.find('/') != std::string::npos || list.find('\\') != std::string::npos ||
        list == "." || list == "..") {
        errors.Add(kShown, "list", "must be a file name in data/apps/");
        return;
    }
    std::string shown = "data/apps/" + list;
    std::ifstream in(dir / list, std::ios::binary);
    if (!in) {
        errors.Add(shown, "", "cannot be read");
        return;
    }
    std::set<std::string> seen;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines and notes are counted too, so that the number in an error matches the line
        // in an editor.
        ++number;
        std::string at = "line " + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t b = line.find_first_not_of(" \t");
        std::size_t e = line.find_last_not_of(" \t");
        line = b == std::string::npos ? "" : line.substr(b, e - b + 1);
        // Blank lines and # notes are for the list's editors.
        if (line.empty() || line.front() == '#') continue;
        // Each line reports its first problem alone. One word that is not UTF-8 would make
        // ParseDocument refuse the whole document.
        if (!IsUtf8(line))
            errors.Add(shown, at, "is not UTF-8 text");
        else if (line.find('|') != std::string::npos)
            errors.Add(shown, at, "holds \"|\", which separates the words in the document");
        else if (!seen.insert(line).second)
            errors.Add(shown, at, "repeats \"" + line + "\"");
        else
            d.words.push_back(line);
    }
    // A list of fewer than two words never blocks anything.
    if (d.words.size() < 2) errors.Add(shown, "", "needs at least two words");
}

void Check(const WordsData& d, engine::DataErrors& errors) {
    // An empty address is allowed, because Address then falls back to the game's own endpoint.
    if (d.url.empty()) return;
    engine::HttpUrl parsed;
    std::string problem;
    if (!engine::HttpUrl::Parse(d.url, parsed, problem)) errors.Add(kShown, "url", problem);
}

}  // namespace

const engine::Catalogue& WordsCatalogue() {
    static const engine::Catalogue catalogue{
        "words",
        [](const std::string& contentDir, engine::DataErrors& errors) {
            g_staged = std::make_unique<WordsData>();
            Read(contentDir, *g_staged, errors);
        },
        nullptr,
        [](engine::DataErrors& errors) {
            if (g_staged) Check(*g_staged, errors);
        },
        [] {
            // Clears the authored content; a list already downloaded stays in AllSensitiveStr.
            SensitiveCheck::url.clear();
            AuthoredWords().clear();
        },
        [](bool install) {
            // The words are moved out of the staged copy, which is dropped afterwards whether it
            // was installed or not.
            if (install && g_staged) {
                SensitiveCheck::url = g_staged->url;
                AuthoredWords() = std::move(g_staged->words);
            }
            g_staged.reset();
        }};
    return catalogue;
}

}  // namespace lifesim
