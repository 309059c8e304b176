// Text resources.
#include "ui/TxtController.h"

#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scenes.h"

namespace lifesim {

namespace fs = std::filesystem;

// With no engine running, the folder is "data/text" relative to the working directory.
fs::path TxtController::Root() {
    engine::Engine* e = engine::Engine::Current();
    fs::path content = e ? fs::path(e->scenes().ContentDir()) : fs::path("data");
    return content / "text";
}

// Only "\r\n" ends a line; a lone "\n" stays inside its line. "a\r\nb\r\n" gives "a", "b" and an
// empty last line. The result has at least one entry even for empty text, so GetTxt returns an
// empty list only on failure.
std::vector<std::string> TxtController::SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find("\r\n", start);
        if (at == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, at - start));
        start = at + 2;
    }
}

namespace {
// True when `p` is `root` or lies below it (both already canonical).
bool Inside(const fs::path& root, const fs::path& p) {
    // Compares whole path components, so "data/text2" does not count as inside "data/text", as it
    // would with a string prefix.
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (q == p.end() || *r != *q) return false;
    }
    return true;
}
}  // namespace

// Returns the canonical path of the first match; on failure it sets `problem` to words that GetTxt
// puts after the resource's name.
std::optional<fs::path> TxtController::Resolve(const fs::path& root, std::string_view path,
                                               std::string& problem) {
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        problem = "is not a resource path";
        return std::nullopt;
    }
    fs::path rel(path);
    // Joining a rooted path to `root` with "/" would drop `root` altogether. The root name is
    // tested separately because "C:file" on Windows has one without being absolute.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        problem = "must be relative to the text folder";
        return std::nullopt;
    }
    for (const auto& part : rel) {
        if (part == "..") {
            problem = "leaves the text folder";
            return std::nullopt;
        }
    }
    std::error_code ec;
    // The folder itself may be reached through a link, so it is made canonical too before Inside()
    // compares it.
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) {
        problem = "has no text folder";
        return std::nullopt;
    }
    // The exact name comes first, then .txt, then .csv: "names" finds names.txt even if names.csv
    // exists.
    for (const char* ext : {"", ".txt", ".csv"}) {
        fs::path candidate = root / rel;
        // += appends to the file name itself, while / would add a new path component.
        candidate += ext;
        if (!fs::is_regular_file(candidate, ec)) continue;
        // Links inside the folder must not lead out of it either.
        fs::path real = fs::canonical(candidate, ec);
        // The first existing candidate decides; if it leads outside, the remaining extensions are
        // not tried.
        if (ec || !Inside(base, real)) {
            problem = "leaves the text folder";
            return std::nullopt;
        }
        return real;
    }
    problem = "does not exist";
    return std::nullopt;
}

std::vector<std::string> TxtController::GetTxt(std::string_view path) {
    std::string problem;
    auto file = Resolve(Root(), path, problem);
    if (!file) {
        engine::Log::Error("text resource \"" + std::string(path) + "\" " + problem);
        return {};
    }
    // Binary mode keeps "\r\n" intact on Windows, where text mode would turn it into "\n" and
    // SplitLines would find no line ends.
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        engine::Log::Error("text resource \"" + std::string(path) + "\" cannot be read");
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // A byte-order mark from an editor is not part of the first line.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return SplitLines(text);
}

// Rows and columns count from 0. Cells are split at every comma, and quotes have no special
// meaning.
std::string TxtController::GetCSVTxtByRowOrColumn(std::string_view path, int row, int column) {
    std::vector<std::string> lines = GetTxt(path);
    // GetTxt has already logged the reason, so no second error is written.
    if (lines.empty()) return {};
    auto where = [&] {
        return "text resource \"" + std::string(path) + "\": no cell at row " +
               std::to_string(row) + ", column " + std::to_string(column);
    };
    if (row < 0 || static_cast<std::size_t>(row) >= lines.size() || column < 0) {
        engine::Log::Error(where());
        return {};
    }
    const std::string& line = lines[static_cast<std::size_t>(row)];
    std::size_t start = 0;
    for (int i = 0;; ++i) {
        std::size_t comma = line.find(',', start);
        // In "a,b,c" column 1 starts at 2 with the comma at 3, giving "b". The last cell has no
        // comma after it, and npos as the length takes the rest of the line.
        if (i == column)
            return line.substr(start, comma == std::string::npos ? comma : comma - start);
        // The line has fewer cells than asked for, which ends in the error below. An empty cell
        // that does exist returns the same empty string without an error.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    engine::Log::Error(where());
    return {};
}

}  // namespace lifesim
