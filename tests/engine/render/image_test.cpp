// PNG bytes from the network: the header's size is read without decoding, pictures over the
// caps are refused before the decoder runs, and anything but a whole PNG is refused.
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/ScratchDir.h"

namespace engine::render {
namespace {

std::vector<std::uint8_t> PngBytes(int w, int h) {
    testsupport::ScratchDir dir("image");
    Image image;
    image.Width = w;
    image.Height = h;
    image.Rgba.assign(static_cast<size_t>(w) * h * 4, 200);
    const auto file = dir.Path() / "a.png";
    EXPECT_TRUE(SavePng(file, image));
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DecodePng, ChecksTheHeaderSizeBeforeDecoding) {
    const auto png = PngBytes(30, 20);
    EXPECT_EQ(PngSize(png), (std::pair<int, int>(30, 20)));
    std::string why;
    const auto image = DecodePng(png, 30, 20, &why);
    ASSERT_TRUE(image) << why;
    EXPECT_EQ(image->Width, 30);
    EXPECT_EQ(image->Rgba.size(), 30u * 20u * 4u);
    EXPECT_FALSE(DecodePng(png, 29, 20, &why));
    EXPECT_NE(why.find("30x20 exceeds 29x20"), std::string::npos) << why;

    // A header announcing a huge picture is refused from its 24 bytes alone.
    auto huge = png;
    huge[16] = 0x7f;  // width 2^31 - ...
    EXPECT_GT(PngSize(huge)->first, 1 << 30);
    EXPECT_FALSE(DecodePng(huge, 440, 440, &why));
    EXPECT_NE(why.find("exceeds"), std::string::npos) << why;
}

TEST(DecodePng, RefusesWhatIsNoWholePng) {
    const auto png = PngBytes(8, 8);
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'<', 'h', 't', 'm', 'l', '>'},
        std::vector<std::uint8_t>(png.begin(), png.begin() + 24),  // header only
        std::vector<std::uint8_t>(png.begin(), png.end() - 20),    // cut short
    };
    auto zeroWidth = png;
    zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0;
    bad.push_back(zeroWidth);
    for (const auto& bytes : bad) {
        std::string why;
        EXPECT_FALSE(DecodePng(bytes, 440, 440, &why)) << bytes.size();
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
}  // namespace engine::render
