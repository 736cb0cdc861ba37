// A short world effect as authored data ("Effects/DigBurst"): bursts of small particles
// (clods, dust, sparkles) thrown out and pulled down, and rings that grow and fade. Effects
// are drawn from their description and their age alone, so they cost nothing until drawn.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct ParticleBurstDesc {
    int Count = 6;
    bool Cube = false;            // cubes instead of faceted balls
    glm::vec2 Size{0.06f, 0.1f};  // range, units
    std::vector<glm::vec4> Colors{{0.48f, 0.33f, 0.2f, 1.0f}};
    glm::vec2 Speed{1.0f, 2.0f};  // outward, units per second
    glm::vec2 Up{1.5f, 3.0f};     // upward, units per second
    float Gravity = 9.0f;
    glm::vec2 Life{0.3f, 0.5f};  // seconds
    float Spin = 360.0f;         // degrees per second
    bool Glow = false;           // unlit and additive (sparkles)
};

struct RingDesc {
    glm::vec4 Color{1.0f, 0.9f, 0.5f, 1.0f};
    glm::vec2 Radius{0.2f, 1.4f};  // from, to
    float Life = 0.45f;
    float Delay = 0.0f;
};

struct EffectDesc {
    std::string Name;
    float Radius = 2.0f;  // how far the effect reaches, for culling
    std::vector<ParticleBurstDesc> Bursts;
    std::vector<RingDesc> Rings;
};

std::shared_ptr<const EffectDesc> ParseEffectDesc(const nlohmann::json& values,
                                                  const std::string& name,
                                                  std::vector<std::string>& errors);
// "Effects/DigBurst" from the assets, once per path; null when missing or broken (the broken
// one logged).
std::shared_ptr<const EffectDesc> LoadEffectDesc(const std::string& path);

}  // namespace game
