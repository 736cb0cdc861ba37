// PNG reading and writing through stb_image and stb_image_write.
#include "engine/render/Image.h"

// The implementations come from Debian's libstb.
#include <stb_image.h>
#include <stb_image_write.h>

#include <system_error>

#include "engine/core/Log.h"

namespace engine::render {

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

bool SavePng(const std::filesystem::path& path, const Image& image) {
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Rgba.size() != static_cast<std::size_t>(image.Width) * image.Height * 4) {
        Log().error("image for {} has no pixels or a wrong size", path.string());
        return false;
    }
    const std::filesystem::path tmp = path.string() + ".tmp";
    if (stbi_write_png(tmp.c_str(), image.Width, image.Height, 4, image.Rgba.data(),
                       image.Width * 4) == 0) {
        Log().error("cannot write {}", path.string());
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Log().error("cannot write {}: {}", path.string(), ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::render
