// OpenSSL EVP backing of the digest helpers.
#include "engine/crypto/Digest.h"

#include <openssl/evp.h>

namespace engine {

// Wraps an EVP context whose lifetime follows the EvpDigest that owns it. The constructor, Update
// and FinalHex share _ok: the first failure clears it, later calls then skip OpenSSL, and the hex
// comes back empty. The one-shot helpers run the same path with a single chunk.
struct EvpDigest::Context {
    EVP_MD_CTX* Ctx = nullptr;
    ~Context() { EVP_MD_CTX_free(Ctx); }
};

EvpDigest::EvpDigest(Kind kind) : _ctx(std::make_unique<Context>()) {
    _ctx->Ctx = EVP_MD_CTX_new();
    const EVP_MD* md = kind == Kind::Md5 ? EVP_md5() : EVP_sha256();
    // The short-circuit keeps a failed allocation from reaching the init call.
    _ok = _ctx->Ctx != nullptr && EVP_DigestInit_ex(_ctx->Ctx, md, nullptr) == 1;
}

EvpDigest::~EvpDigest() = default;

bool EvpDigest::Update(const void* data, std::size_t size) {
    // An empty chunk is a no-op, so a null pointer from an empty span never reaches OpenSSL.
    if (_ok && size > 0) {
        _ok = EVP_DigestUpdate(_ctx->Ctx, data, size) == 1;
    }
    return _ok;
}

std::string EvpDigest::FinalHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!_ok || EVP_DigestFinal_ex(_ctx->Ctx, digest, &length) != 1) {
        _ok = false;
        return {};
    }
    _ok = false;  // a finished context cannot be fed again
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first: 0x3C gives '3' then 'C'.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

std::string Md5::HexOf(std::span<const std::uint8_t> data) {
    Md5 md5;
    md5.Update(data.data(), data.size());
    return md5.FinalHex();
}

std::string Md5::HexOf(std::string_view text) {
    Md5 md5;
    md5.Update(text.data(), text.size());
    return md5.FinalHex();
}

std::string Sha256::HexOf(std::string_view text) {
    Sha256 sha;
    sha.Update(text.data(), text.size());
    return sha.FinalHex();
}

}  // namespace engine
