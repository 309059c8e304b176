// Reading and checking the stall's data.
#include "stall/StallData.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/Log.h"

namespace lifesim {

// Loads the stall's goods, its settings and its haggling flowchart, checking them on the way.
// StallRead fills a staged GroundStallData from three files and collects the problems in one
// DataErrors instead of stopping at the first. ReadStallStuff handles the CSV part from text
// alone, without touching the disk. StallCatalogue joins the reader and the staged holder into the
// catalogue that the engine loads.
GroundStallData* GroundStallData::ins = nullptr;

namespace {

// These names are only shown in messages; the real paths are built from contentDir in StallRead.
constexpr const char* kStuffFile = "data/stall/StallStuff.csv";
constexpr const char* kStallFile = "data/stall/stall.json";
constexpr const char* kHaggleFile = "data/stall/haggle.json";
engine::LoadedContent<GroundStallData> g_stallLoaded(GroundStallData::ins);

// Accepts spaces around the number but no tabs, plus sign or fraction. A negative number passes,
// so the caller must check the range. `out` may be changed even when the result is false: "12x"
// stores 12 and then fails.
bool StallWholeNumber(std::string_view s, int& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Both tests are needed: the error code catches overflow and text without digits, the end
    // position catches leftovers such as the ".5" of "3.5".
    return ec == std::errc() && end == s.data() + s.size();
}

// Keeps empty fields, so "a,,b" gives three parts and an empty line gives one. There is no
// quoting: a comma inside a name would shift the columns after it.
std::vector<std::string> StallSplit(std::string_view line, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = line.find(sep, start);
        out.emplace_back(line.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

}  // namespace

// Returns only the rows that passed every check; a faulty row is reported in `errors` and left
// out, and reading goes on with the next.
std::vector<GroundStallStuffFormat> ReadStallStuff(const std::string& text,
                                                   const std::string& shownName,
                                                   engine::DataErrors& errors) {
    std::vector<GroundStallStuffFormat> out;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only "\r\n" ends a line. The `<=` lets a text that ends in a line break yield one last empty
    // line, which the column check below drops silently.
    while (start <= text.size()) {
        const std::size_t at = text.find("\r\n", start);
        lines.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 2;
    }
    if (lines.empty() || lines[0].empty()) {
        errors.Add(shownName, "line 1", "the header line is missing");
        return out;
    }
    std::set<std::string> keys;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1);
        const auto cols = StallSplit(lines[i], ',');
        // A trailing line break or a line cut short is not a goods: it is skipped, not read
        // past its end.
        if (cols.size() < 6) {
            // Any other short line is logged but is not an error, so it does not count as a fault
            // in the data.
            if (i + 1 < lines.size() || !lines[i].empty())
                engine::Log::Info(shownName + ": " + where + ": " + std::to_string(cols.size()) +
                                  " of 6 columns, skipped");
            continue;
        }
        GroundStallStuffFormat f;
        // A fault clears the flag instead of leaving the loop, so one pass reports every bad
        // column of the row.
        bool ok = true;
        if (cols[0].empty()) {
            errors.Add(shownName, where + ".Key", "the key suffix is empty");
            ok = false;
        }
        // The prefix must stay equal to GroundStallCanvas::keystring, whose length the console
        // cuts off again to show the ID.
        f.Key = "GroundStall" + cols[0];
        f.Name = cols[1];
        if (f.Name.empty()) {
            errors.Add(shownName, where + ".Name", "the name is empty");
            ok = false;
        }
        struct Column {
            const char* name;
            int* field;
            int min;
            const char* problem;
        };
        // The order must match CSV columns 2 to 5, since entry c is read from cols[c + 2]. The
        // pointers lead into `f`, which is therefore moved away only after the loop.
        const Column nums[] = {
            {"Price", &f.Price, 0, "a wholesale price cannot be negative"},
            {"Wholesale", &f.Wholesale, 1, "a wholesale lot holds at least 1 unit"},
            {"SaleRate", &f.SaleRate, 0, "a guest weight cannot be negative"},
            {"MaxBuyCount", &f.MaxBuyCount, 1, "a guest wants at least 1 unit"},
        };
        for (std::size_t c = 0; c < 4; ++c) {
            const std::string path = where + "." + nums[c].name;
            if (!StallWholeNumber(cols[c + 2], *nums[c].field)) {
                errors.Add(shownName, path, "\"" + cols[c + 2] + "\" is not a whole number");
                ok = false;
            } else if (*nums[c].field < nums[c].min) {
                errors.Add(shownName, path, nums[c].problem);
                ok = false;
            }
        }
        // Only a row without faults claims its key, so a broken row does not make a later good one
        // a duplicate.
        if (ok && !keys.insert(f.Key).second) {
            errors.Add(shownName, where + ".Key", "duplicate key \"" + cols[0] + "\"");
            ok = false;
        }
        if (ok) out.push_back(std::move(f));
    }
    long long total = 0;
    // Summed as long long so that large weights cannot overflow int. Weights 0, 0 and 1 add up to
    // 1, and a draw from 1 to 0 has no number to pick.
    for (const auto& f : out) total += f.SaleRate;
    // A guest's goods is drawn from 1 to total - 1.
    if (!out.empty() && total < 2)
        errors.Add(shownName, "SaleRate", "the weights must add up to at least 2");
    // Reported only when nothing else was, as rejected rows already explain an empty list.
    if (out.empty() && errors.Empty()) errors.Add(shownName, "", "the catalogue lists no goods");
    return out;
}

namespace {

// A file that fails does not keep the others from being read, so one run shows the problems of all
// three.
void StallRead(const std::string& contentDir, engine::DataErrors& errors) {
    GroundStallData* data = &g_stallLoaded.Stage();

    // Binary mode keeps "\r\n" intact; text mode on Windows would turn it into "\n", and
    // ReadStallStuff would see a single line.
    std::ifstream in(contentDir + "/stall/StallStuff.csv", std::ios::binary);
    if (!in) {
        errors.Add(kStuffFile, "", "the file cannot be read");
    } else {
        std::stringstream ss;
        ss << in.rdbuf();
        data->stuff = ReadStallStuff(ss.str(), kStuffFile, errors);
    }

    if (auto json = engine::ReadJsonFile(contentDir + "/stall/stall.json", kStallFile, errors)) {
        engine::JsonReader r(*json, kStallFile, "", errors);
        if (r.IsObject()) {
            r.Get("openHour", data->openHour);
            r.Get("closeHour", data->closeHour);
            if (data->openHour < 0 || data->openHour > 23)
                r.Fail("openHour", "an hour from 0 to 23");
            // Hours cannot run past midnight: 18 to 24 is accepted, 18 to 2 is refused.
            if (data->closeHour <= data->openHour || data->closeHour > 24)
                r.Fail("closeHour", "an hour after openHour, at most 24");
            r.Get("maxSalePrice", data->maxSalePrice);
            if (data->maxSalePrice < 1) r.Fail("maxSalePrice", "must be at least 1");
            r.Get("closedText", data->closedText);
            r.Get("rainText", data->rainText);
            r.Get("hawkLines", data->hawkLines);
            if (data->hawkLines.empty()) r.Fail("hawkLines", "at least one line is needed");
            r.Finish();
        }
    }

    if (auto json = engine::ReadJsonFile(contentDir + "/stall/haggle.json", kHaggleFile, errors)) {
        data->haggle =
            engine::ReadFlowchart(*json, "haggle", kHaggleFile, errors, &StallDialogueOperations());
        // The block is looked up only if a flowchart was produced, which also keeps a null one
        // from being dereferenced.
        if (data->haggle && !data->haggle->Find("Main"))
            errors.Add(kHaggleFile, "blocks.Main", "the haggling starts at block \"Main\"");
    }
}

}  // namespace

// Built on the first call and shared by later ones, so the returned reference stays valid.
const engine::Catalogue& StallCatalogue() {
    static const engine::Catalogue catalogue =
        engine::ContentCatalogue("stall", g_stallLoaded, StallRead);
    return catalogue;
}

}  // namespace lifesim
