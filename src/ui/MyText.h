// Rich-text helpers for labels (colour and size tags) and floating numbers.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace lifesim {

// How a floating number looks and how long it lives; Default() takes the kit's authored look.
struct FloatingNumberTemplate {
    std::string cls = "number";
    std::string motion = "fadeUp";
    float seconds = 1.2f;
    static FloatingNumberTemplate Default();
};

class MyText {
public:
    // "<color=#" + hex + ">" + content + "</color>"; hex is written as given.
    static std::string ColorText(std::string_view hex, std::string_view content);
    // The colour (r, g, b in [0, 1]; alpha ignored) as six upper-case hex digits.
    static std::string ColorText(const glm::vec4& color, std::string_view content);
    static std::string ToHexRGB(const glm::vec4& color);
    // "<size=" + size + ">" + content + "</size>".
    static std::string SizeText(int size, std::string_view content);
    static std::string SizeText(float size, std::string_view content);

    // A floating number at the centre of `parent` in the colour (hex, with or without '#'),
    // `symbol` before the number. It removes itself when its motion ends.
    static engine::Text* SpawnDMG(const FloatingNumberTemplate& tmpl, engine::GameObject& parent,
                                  int value, std::string_view color, std::string_view symbol);
    // The look from the sign: above zero the "up" colour and "+", below zero the "down" colour
    // (the number carries its minus), zero the "equal" colour; no symbol for either.
    static engine::Text* SpawnDMG(const FloatingNumberTemplate& tmpl, engine::GameObject& parent,
                                  int value);
};

}  // namespace lifesim
