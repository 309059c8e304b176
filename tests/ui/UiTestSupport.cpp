// Helpers of the interface-kit tests.
#include "ui/UiTestSupport.h"

#include <fstream>

namespace lifesim::test {

// Writes a test's file under the temporary folder, creating missing parent folders first; binary
// mode keeps content byte for byte.
void TempDir::Write(const std::filesystem::path& rel, std::string_view content) const {
    std::filesystem::path p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

}  // namespace lifesim::test
