// Rich-text helpers. The client turns only <color>, <size>, <b> and <i> into styling; text inside
// <noparse>…</noparse> is always shown literally, which is how typed text is embedded safely.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct RichText {
    // Wraps text so that no tag inside it takes effect (a typed "</noparse>" cannot end it early).
    static std::string Escape(std::string_view text) {
        std::string out = "<noparse>";
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t at = text.find("</noparse>", i);
            if (at == std::string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            // Break the closing tag with a zero-width space so it stays literal.
            out.append(text.substr(i, at - i));
            out.append("<\xE2\x80\x8B/noparse>");
            i = at + 10;
        }
        out += "</noparse>";
        return out;
    }
};

}  // namespace engine
