// Message digests through OpenSSL's EVP interface (never hand-written): one-shot and
// streaming MD5, shown as upper-case hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// Streaming MD5. Feed any number of chunks, then `FinalHex()` once.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    // False when the digest could not be set up or updated (then FinalHex gives "").
    bool Update(const void* data, std::size_t size);
    // 32 upper-case hexadecimal digits, or the empty text after any failure.
    std::string FinalHex();

    static std::string HexOf(std::span<const std::uint8_t> data);
    static std::string HexOf(std::string_view text);

private:
    struct Context;
    std::unique_ptr<Context> _ctx;
    bool _ok = true;
};

}  // namespace engine
