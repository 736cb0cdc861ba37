// The identity the real-name service accepted ("idName", "idcard"), kept in the preference
// store sealed under the installation's key file ("identity.key" beside the store, readable
// only by its user). Never stored or logged in clear.
#pragma once

#include <string>

namespace game {

struct RealNameIdentity {
    std::string Name;
    std::string Card;
    bool Empty() const { return Name.empty() && Card.empty(); }
};

class IdentityVault {
public:
    static constexpr const char* NameKey = "idName";
    static constexpr const char* CardKey = "idcard";
    static constexpr const char* KeyFileName = "identity.key";

    // The stored identity. A value stored in clear (by an older build) is read and sealed in
    // place; one that cannot be opened (another installation's key, altered bytes) is dropped
    // with a log line that does not show it. Empty when nothing usable is stored.
    static RealNameIdentity Load();
    // Seals both values and saves the store. False (logged, nothing stored) when no key can be
    // had: the identity is then kept for this run only, never written in clear.
    static bool Store(const RealNameIdentity& identity);
};

}  // namespace game
