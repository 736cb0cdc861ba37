// libsodium secretbox with a key file made once per installation.
#include "engine/crypto/SecretBox.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine::crypto {

namespace {

namespace fs = std::filesystem;
using Key = std::array<std::uint8_t, SecretBox::kKeyBytes>;

// Loads or creates a per-installation key, then seals text with it and opens it again. FromKeyFile
// drives ReadKey and CreateKey: a missing or wrongly sized file leads to a new key that is read
// back from disk, while a refused file ends the attempt. Seal emits the prefix followed by base64
// of nonce, tag and ciphertext, and Open undoes those layers in reverse, giving nullopt when one
// does not fit.
static_assert(SecretBox::kKeyBytes == crypto_secretbox_KEYBYTES);

bool SodiumReady() {
    static std::once_flag once;
    static bool ready = false;
    // sodium_init answers 1 when it already ran, so only a negative result is a failure.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

enum class ReadResult { Ok, Missing, WrongSize, Refused };

// The key is meaningful only on Ok; `why` is written on Refused alone, since the caller recovers
// from Missing and WrongSize.
ReadResult ReadKey(const fs::path& path, Key& key, std::string* why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadResult::Missing;
        }
        *why = Errno(("cannot open " + path.string()).c_str());
        return ReadResult::Refused;
    }
    struct stat st {};
    ReadResult result = ReadResult::Ok;
    // Checked on the open descriptor, so the file examined is the file read, even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        *why = path.string() + " is not a regular file of this user";
        result = ReadResult::Refused;
    } else if (st.st_size != static_cast<off_t>(key.size()) ||
               ::read(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) {
        result = ReadResult::WrongSize;
    } else if ((st.st_mode & 077) != 0) {
        // Readable by others: the key is only as safe as the store, so narrow it at once.
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
            *why = Errno(("cannot narrow the permissions of " + path.string()).c_str());
            result = ReadResult::Refused;
        } else {
            Log().warn("{} was readable by others; now only by its user", path.string());
        }
    }
    ::close(fd);
    return result;
}

// Writes a fresh key under a temporary name and links it into place, so the key file is
// whole or absent and a key another process made at the same moment is never overwritten.
bool CreateKey(const fs::path& path, std::string* why) {
    std::error_code ec;
    // An error here is not tested, because the open below then fails and reports it.
    fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = path.string() + ".new-" + std::to_string(::getpid());
    // O_EXCL never reuses an existing file, and the mode keeps the key private from its first
    // byte.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *why = Errno(("cannot create " + tmp.string()).c_str());
        return false;
    }
    Key fresh{};
    randombytes_buf(fresh.data(), fresh.size());
    const bool written =
        ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
        ::fsync(fd) == 0;
    sodium_memzero(fresh.data(), fresh.size());
    ::close(fd);
    if (!written) {
        *why = Errno(("cannot write " + tmp.string()).c_str());
        ::unlink(tmp.c_str());
        return false;
    }
    // link fails instead of replacing an existing path. EEXIST counts as success: another process
    // placed its key first, and the caller reads that one.
    const bool linked = ::link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST;
    if (!linked) {
        *why = Errno(("cannot place " + path.string()).c_str());
    }
    ::unlink(tmp.c_str());
    return linked;
}

}  // namespace

std::optional<SecretBox> SecretBox::FromKeyFile(const fs::path& keyFile, std::string* why) {
    std::string ignored;
    std::string& reason = why != nullptr ? *why : ignored;
    if (!SodiumReady()) {
        reason = "libsodium cannot start";
        return std::nullopt;
    }
    Key key{};
    // The first pass may have to create the key; the second reads back whatever is then in place,
    // possibly another process's key.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (ReadKey(keyFile, key, &reason)) {
            case ReadResult::Ok: {
                SecretBox box(key);
                sodium_memzero(key.data(), key.size());
                return box;
            }
            case ReadResult::Refused:
                return std::nullopt;
            case ReadResult::WrongSize: {
                const fs::path aside = keyFile.string() + ".broken";
                std::error_code ec;
                // Renaming frees the path, without which CreateKey's link would meet EEXIST and
                // keep the damaged file.
                fs::rename(keyFile, aside, ec);
                if (ec) {
                    reason = "cannot move the damaged " + keyFile.string() + " aside";
                    return std::nullopt;
                }
                Log().error("{} was damaged; kept as {} and replaced: what it sealed is lost",
                            keyFile.string(), aside.string());
                [[fallthrough]];
            }
            case ReadResult::Missing:
                if (!CreateKey(keyFile, &reason)) {
                    return std::nullopt;
                }
                break;
        }
    }
    reason = "the key file " + keyFile.string() + " cannot be read back";
    return std::nullopt;
}

SecretBox::SecretBox(const Key& key) : _key(key) {
    SodiumReady();
}

std::string SecretBox::Seal(std::string_view plain) const {
    // Layout is nonce, tag, ciphertext: 5 plain bytes give 24 + 16 + 5 = 45 bytes, or 60 base64
    // characters.
    std::vector<unsigned char> packed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                      plain.size());
    unsigned char* nonce = packed.data();
    // A nonce must not repeat under one key; it is drawn at random and travels with the box, since
    // opening needs it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(packed.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          _key.data());
    std::string text(sodium_base64_ENCODED_LEN(packed.size(), sodium_base64_VARIANT_ORIGINAL),
                     '\0');
    sodium_bin2base64(text.data(), text.size(), packed.data(), packed.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The encoded length includes a terminating zero, which must not end up in the result.
    text.resize(std::strlen(text.c_str()));
    return std::string(kPrefix) + text;
}

std::optional<std::string> SecretBox::Open(std::string_view sealed) const {
    if (!LooksSealed(sealed)) {
        return std::nullopt;
    }
    const std::string_view encoded = sealed.substr(kPrefix.size());
    // The prefix alone holds no box; the decoder must not be handed an empty buffer either.
    if (encoded.empty()) {
        return std::nullopt;
    }
    // Decoded bytes never outnumber the base64 characters, so this size is enough.
    std::vector<unsigned char> packed(encoded.size());
    size_t length = 0;
    // No ignore set and no end pointer: a stray character fails the decoding. The length check
    // keeps the subtractions below from wrapping.
    if (sodium_base642bin(packed.data(), packed.size(), encoded.data(), encoded.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return std::nullopt;
    }
    const unsigned char* nonce = packed.data();
    const unsigned char* box = packed.data() + crypto_secretbox_NONCEBYTES;
    const size_t boxLength = length - crypto_secretbox_NONCEBYTES;
    // For 45 packed bytes, boxLength is 21 and the text 5 bytes.
    std::string plain(boxLength - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified first, so altered text or a different key gives nullopt, not garbled
    // output.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, boxLength,
                                   nonce, _key.data()) != 0) {
        return std::nullopt;
    }
    return plain;
}

}  // namespace engine::crypto
