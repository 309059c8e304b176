// Rich-text helpers. The client turns only <color>, <size>, <b> and <i> into styling, shows <lt> as
// '<', and shows text inside <noparse>…</noparse> literally.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct RichText {
    // Makes typed text safe to embed: every '<' is written as <lt>, so no spelling of any tag,
    // a closing </noparse> included, survives it.
    static std::string Escape(std::string_view text) {
        std::string out;
        out.reserve(text.size());
        for (char c : text) {
            if (c == '<')
                out += "<lt>";
            else
                out += c;
        }
        return out;
    }
};

}  // namespace engine
