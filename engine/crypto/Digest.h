// Message digests through OpenSSL's EVP interface (never hand-written): one-shot and
// streaming MD5 and SHA-256, shown as upper-case hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// One streaming digest of the algorithm its kind picks. Feed any number of chunks, then
// `FinalHex()` once.
class EvpDigest {
public:
    enum class Kind { Md5, Sha256 };
    explicit EvpDigest(Kind kind);
    ~EvpDigest();
    EvpDigest(const EvpDigest&) = delete;
    EvpDigest& operator=(const EvpDigest&) = delete;

    // False when the digest could not be set up or updated (then FinalHex gives "").
    bool Update(const void* data, std::size_t size);
    // Upper-case hexadecimal digits, or the empty text after any failure.
    std::string FinalHex();

private:
    struct Context;
    std::unique_ptr<Context> _ctx;
    bool _ok = true;
};

// Streaming MD5 (32 hexadecimal digits): the stored checksums of downloaded files.
class Md5 : public EvpDigest {
public:
    Md5() : EvpDigest(Kind::Md5) {}
    static std::string HexOf(std::span<const std::uint8_t> data);
    static std::string HexOf(std::string_view text);
};

// Streaming SHA-256 (64 hexadecimal digits): checks that a file we wrote came back whole.
class Sha256 : public EvpDigest {
public:
    Sha256() : EvpDigest(Kind::Sha256) {}
    static std::string HexOf(std::string_view text);
};

}  // namespace engine
