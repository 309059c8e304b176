// Text resources: authored plain-text files under "<content>/text/", read as lines or as one
// comma-separated cell. A path that would leave that folder is refused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lifesim {

class TxtController {
public:
    // The resource's lines, split on "\r\n" with empty lines kept (a final "\r\n" gives a last
    // empty line). A missing or refused resource logs an error and gives no lines.
    static std::vector<std::string> GetTxt(std::string_view path);
    // Line `row` split on ',' and its item `column`, both from 0; "" (and an error line) when the
    // resource or the cell does not exist.
    static std::string GetCSVTxtByRowOrColumn(std::string_view path, int row, int column);

    // The folder resources are read from: "<content>/text" of the running engine.
    static std::filesystem::path Root();
    static std::vector<std::string> SplitLines(std::string_view text);
    // The file for a resource path inside `root` ("Data/StallStuff" finds "Data/StallStuff",
    // ".txt" or ".csv"), or nullopt when it does not exist or would lie outside `root`.
    static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root,
                                                        std::string_view path,
                                                        std::string& problem);
};

}  // namespace lifesim
