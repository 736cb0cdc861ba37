// PNG reading and writing through stb_image and stb_image_write.
#include "engine/render/Image.h"

// The implementations come from Debian's libstb.
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"

namespace engine::render {

// Moves RGBA8 pictures between PNG data and Image, with stb doing the coding. DecodePng asks
// PngSize for the announced dimensions and refuses oversized or truncated input before the decoder
// runs, while LoadImage goes straight to stb without caps. Both copy the pixels into the Image's
// own vector and free stb's buffer. The two functions that work on files log their failures;
// DecodePng reports through its reason string and PngSize just answers none.
std::optional<Image> LoadImage(const std::filesystem::path& path) {
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        Log().error("image {} cannot be read: {}", path.string(), stbi_failure_reason());
        return std::nullopt;
    }
    Image image;
    image.Width = w;
    image.Height = h;
    image.Rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return image;
}

std::optional<std::pair<int, int>> PngSize(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the first chunk: length 13, type "IHDR", width and height big-endian.
    if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
        return std::nullopt;
    }
    // Each byte is widened to 32 bits before its shift. The caller keeps at + 3 inside the span:
    // the highest offset used is 20, which the 24-byte minimum covers. Bytes 00 00 01 2C give 256
    // + 44 = 300.
    const auto be32 = [&](std::size_t at) {
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
    };
    if (be32(8) != 13 || bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' ||
        bytes[15] != 'R') {
        return std::nullopt;
    }
    // Offset 16 follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type.
    const std::uint32_t w = be32(16);
    const std::uint32_t h = be32(20);
    // Zero and values past 2^31 - 1 are not PNG dimensions.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) {
        return std::nullopt;
    }
    // The range check above makes both casts to int lossless.
    return std::pair<int, int>(static_cast<int>(w), static_cast<int>(h));
}

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, int maxWidth, int maxHeight,
                               std::string* why) {
    // A null `why` is redirected to a local string, so the failure paths can assign the reason
    // without testing the pointer. Success leaves `why` as it was.
    std::string ignored;
    std::string& reason = why != nullptr ? *why : ignored;
    const auto size = PngSize(bytes);
    if (!size) {
        reason = "not a PNG";
        return std::nullopt;
    }
    // Either side alone can fail the check; a picture exactly at a cap passes.
    if (size->first > maxWidth || size->second > maxHeight) {
        reason = "PNG of " + std::to_string(size->first) + "x" + std::to_string(size->second) +
                 " exceeds " + std::to_string(maxWidth) + "x" + std::to_string(maxHeight);
        return std::nullopt;
    }
    // stb takes the length as an int, so a longer span could not be passed whole.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        reason = "PNG too long";
        return std::nullopt;
    }
    // A whole file ends with its IEND chunk; the decoder alone would show a cut-off one.
    static constexpr std::uint8_t kEnd[12] = {0,   0,   0,    0,    'I',  'E',
                                              'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // The end chunk must be the very last 12 bytes, so data appended after it is refused as well.
    // The size test keeps this comparison clear of the 24 header bytes.
    if (bytes.size() < 24 + sizeof kEnd || !std::equal(kEnd, kEnd + 12, bytes.end() - 12)) {
        reason = "PNG cut short (no end chunk)";
        return std::nullopt;
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    // The final 4 makes stb deliver four bytes per pixel whatever the file holds; `channels`
    // receives the file's own count.
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        reason = std::string("undecodable PNG: ") + stbi_failure_reason();
        return std::nullopt;
    }
    Image image;
    image.Width = w;
    image.Height = h;
    // The cast comes first so that the whole product is computed as size_t, not int.
    image.Rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    // The caps were applied to the header's size, so the decoded size has to match it. stb's
    // buffer is already freed here, so this exit leaks nothing.
    if (w != size->first || h != size->second) {
        reason = "PNG header and picture disagree";
        return std::nullopt;
    }
    return image;
}

bool SavePng(const std::filesystem::path& path, const Image& image) {
    // The writer reads Height rows of Width * 4 bytes, so the buffer must hold exactly that many;
    // a 2x3 image needs 24.
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Rgba.size() != static_cast<std::size_t>(image.Width) * image.Height * 4) {
        Log().error("image for {} has no pixels or a wrong size", path.string());
        return false;
    }
    // The temporary name lies in the target's own directory, so the rename does not cross
    // directories.
    const std::filesystem::path tmp = path.string() + ".tmp";
    if (stbi_write_png(tmp.c_str(), image.Width, image.Height, 4, image.Rgba.data(),
                       image.Width * 4) == 0) {
        Log().error("cannot write {}", path.string());
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing, which lets the temporary file be
    // removed.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Log().error("cannot write {}: {}", path.string(), ec.message());
        // This reuses `ec`, so the rename's message has to be logged first.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::render
