// Small secrets at rest: authenticated encryption (libsodium's secretbox, XSalsa20-Poly1305)
// under a per-installation key kept in a file only its user may read, so a copied preference
// store alone reveals nothing.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::crypto {

class SecretBox {
public:
    static constexpr std::size_t kKeyBytes = 32;
    // Every sealed text starts with this, so a value written another way is recognised.
    static constexpr std::string_view kPrefix = "sb1:";

    // The key in `keyFile`, created (mode 0600) with fresh random bytes when the file does not
    // exist. A file of the wrong size is moved aside as "<name>.broken" and replaced (what it
    // sealed can no longer be opened); one readable by others is narrowed to its user; one that
    // is not a regular file of this user is refused. None, with the reason in `why`, when no
    // key can be had.
    static std::optional<SecretBox> FromKeyFile(const std::filesystem::path& keyFile,
                                                std::string* why);
    // A box over a given key (tests, fuzzing).
    explicit SecretBox(const std::array<std::uint8_t, kKeyBytes>& key);

    // kPrefix + base64 of a fresh random nonce and the ciphertext with its tag.
    std::string Seal(std::string_view plain) const;
    // The plain text, or none when `sealed` is not a sealed text or fails authentication (a
    // different key, or altered bytes).
    std::optional<std::string> Open(std::string_view sealed) const;
    static bool LooksSealed(std::string_view text) { return text.substr(0, 4) == kPrefix; }

private:
    std::array<std::uint8_t, kKeyBytes> _key{};
};

}  // namespace engine::crypto
