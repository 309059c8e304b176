// The game's one seeded source of randomness: every draw goes through it so runs can be replayed.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}

    void Seed(std::uint64_t seed) { gen_.seed(seed); }
    // Integer in [a, b); a when b <= a.
    int Range(int a, int b);
    // Float in [a, b], both ends included.
    float Range(float a, float b);
    // Uniform fraction in [0, 1].
    float Value();
    std::mt19937_64& Generator() { return gen_; }

    // The game's source: set by the engine for the game's lifetime, a default one otherwise.
    static Random& Global();
    static void SetGlobal(Random* source);

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
