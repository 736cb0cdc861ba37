// PNG files in and out (stb): screenshots and generated sprites. RGBA8 rows, top row first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::render {

struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;  // Width * Height * 4
};

// Reads a PNG (or any format stb reads) as RGBA; none (logged) when missing or undecodable.
std::optional<Image> LoadImage(const std::filesystem::path& path);
// The width and height a PNG's header announces, read without decoding anything; none unless
// `bytes` start with the PNG signature and a well-formed header chunk.
std::optional<std::pair<int, int>> PngSize(std::span<const std::uint8_t> bytes);
// Decodes PNG bytes (nothing else) as RGBA once the header's size is checked against the caps,
// so a hostile file cannot make the decoder allocate for a huge picture. None, with the reason
// in `why`, when the bytes are no whole PNG (signature to end chunk), too large, or undecodable.
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, int maxWidth, int maxHeight,
                               std::string* why);
// Writes through a temporary file and a rename, so the target is whole or untouched.
bool SavePng(const std::filesystem::path& path, const Image& image);

}  // namespace engine::render
