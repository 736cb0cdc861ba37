// PNG files in and out (stb): screenshots and generated sprites. RGBA8 rows, top row first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine::render {

struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;  // Width * Height * 4
};

// Reads a PNG (or any format stb reads) as RGBA; none (logged) when missing or undecodable.
std::optional<Image> LoadImage(const std::filesystem::path& path);
// Writes through a temporary file and a rename, so the target is whole or untouched.
bool SavePng(const std::filesystem::path& path, const Image& image);

}  // namespace engine::render
