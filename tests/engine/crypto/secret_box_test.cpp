// Sealed secrets: they open only with their own key and unaltered; the key file is made once,
// for its user alone, and a damaged or foreign one is handled without opening anything wrong.
#include "engine/crypto/SecretBox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/ScratchDir.h"

namespace engine::crypto {
namespace {

namespace fs = std::filesystem;

// Every key byte gets the same value, so boxes made with different fills have different keys.
SecretBox BoxOf(std::uint8_t fill) {
    std::array<std::uint8_t, SecretBox::kKeyBytes> key{};
    key.fill(fill);
    return SecretBox(key);
}

unsigned ModeOf(const fs::path& path) {
    // Zeroed first, so a failed stat yields mode 0, which no check here accepts.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Drops the file type bits: a regular file's 0100600 compares as 0600.
    return st.st_mode & 0777;
}

TEST(SecretBox, OpensOnlyWhatItSealedUnaltered) {
    const SecretBox box = BoxOf(1);
    for (const std::string plain : {"", "张三", "11010519491231002X"}) {
        const std::string sealed = box.Seal(plain);
        EXPECT_TRUE(SecretBox::LooksSealed(sealed));
        // An empty string is found in any text, so for the empty secret the search is for a raw
        // 0x01 byte instead.
        EXPECT_EQ(sealed.find(plain.empty() ? "\x01" : plain), std::string::npos);
        EXPECT_EQ(box.Open(sealed), plain);
        EXPECT_NE(box.Seal(plain), sealed) << "a fresh nonce every time";
        EXPECT_FALSE(BoxOf(2).Open(sealed)) << "another installation's key";
        std::string altered = sealed;
        // Flips one bit and keeps the length. The index falls past a four-character prefix: a
        // sealed text of 40 characters is changed at index 22.
        altered[altered.size() / 2 + 2] ^= 0x01;
        EXPECT_FALSE(box.Open(altered));
    }
    for (const char* garbage : {"", "sb1:", "sb1:!!!!", "sb1:AAAA", "11010519491231002X"}) {
        EXPECT_FALSE(box.Open(garbage)) << garbage;
    }
}

TEST(SecretBox, KeyFileIsMadeOnceForItsUserAlone) {
    testsupport::ScratchDir dir("secretbox");
    // The test does not create "sub", so FromKeyFile has to make the folder as well.
    const fs::path file = dir.Path() / "sub" / "identity.key";
    std::string why;
    const auto first = SecretBox::FromKeyFile(file, &why);
    ASSERT_TRUE(first) << why;
    // The file is exactly as long as the key, which leaves no room for a header or a line end.
    EXPECT_EQ(fs::file_size(file), SecretBox::kKeyBytes);
    EXPECT_EQ(ModeOf(file), 0600u);
    const auto again = SecretBox::FromKeyFile(file, &why);
    ASSERT_TRUE(again) << why;
    // Opening with the second box what the first one sealed proves that the key was read back, not
    // made anew.
    EXPECT_EQ(again->Open(first->Seal("x")), "x") << "the same key on the next start";

    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(SecretBox::FromKeyFile(file, &why)) << why;
    EXPECT_EQ(ModeOf(file), 0600u) << "narrowed to its user";
}

TEST(SecretBox, DamagedKeyIsSetAsideAndForeignOnesRefused) {
    testsupport::ScratchDir dir("secretbox");
    const fs::path file = dir.Path() / "identity.key";
    // The temporary stream closes at the end of this statement, so the five bytes are on disk
    // before the key file is read.
    std::ofstream(file) << "short";
    std::string why;
    const auto box = SecretBox::FromKeyFile(file, &why);
    ASSERT_TRUE(box) << why;
    EXPECT_EQ(fs::file_size(file), SecretBox::kKeyBytes);
    EXPECT_TRUE(fs::exists(dir.Path() / "identity.key.broken"));

    // The target is a good key file by now, so the refusal can only be about the link itself.
    const fs::path link = dir.Path() / "link.key";
    fs::create_symlink(file, link);
    EXPECT_FALSE(SecretBox::FromKeyFile(link, &why));
    EXPECT_FALSE(why.empty());
    // A folder in the key's place is refused, not set aside and replaced as the short file was.
    const fs::path folder = dir.Path() / "folder.key";
    fs::create_directories(folder);
    EXPECT_FALSE(SecretBox::FromKeyFile(folder, &why));
}

}  // namespace
}  // namespace engine::crypto
