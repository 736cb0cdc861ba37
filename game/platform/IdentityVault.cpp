// Sealed identity in the preference store.
#include "game/platform/IdentityVault.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/crypto/SecretBox.h"
#include "engine/prefs/PrefStore.h"

namespace game {

namespace {

// Keeps the name and card sealed in the preference store and opens them again on a later run. Load
// and Store each take the box from InstallationBox, whose key file lies beside the preference
// file. ReadValue opens one value and tells Load whether the store needs rewriting, and Load then
// rewrites the pair together.
std::optional<engine::crypto::SecretBox> InstallationBox() {
    engine::PrefStore& prefs = engine::PrefStore::Default();
    std::string why;
    auto box = engine::crypto::SecretBox::FromKeyFile(
        prefs.File().parent_path() / IdentityVault::KeyFileName, &why);
    if (!box) {
        engine::Log().error("IdentityVault: no installation key ({}); the identity is not kept",
                            why);
    }
    return box;
}

// Opens one stored value; answers whether the store must be rewritten (a clear or a dead
// value found).
bool ReadValue(const engine::crypto::SecretBox* box, const char* key, std::string& out) {
    engine::PrefStore& prefs = engine::PrefStore::Default();
    const std::string stored = prefs.GetString(key);
    if (stored.empty()) {
        return false;
    }
    // Checked before the box is needed, so a clear value is still answered when no key can be had.
    if (!engine::crypto::SecretBox::LooksSealed(stored)) {
        out = stored;  // written in clear before values were sealed
        return true;
    }
    if (box != nullptr) {
        if (auto plain = box->Open(stored)) {
            out = std::move(*plain);
            return false;
        }
    }
    engine::Log().error(
        "IdentityVault: the stored \"{}\" cannot be opened with this "
        "installation's key; it is dropped",
        key);
    return true;
}

}  // namespace

RealNameIdentity IdentityVault::Load() {
    engine::PrefStore& prefs = engine::PrefStore::Default();
    // With nothing stored, the key file is not touched at all.
    if (prefs.GetString(NameKey).empty() && prefs.GetString(CardKey).empty()) {
        return {};
    }
    const auto box = InstallationBox();
    RealNameIdentity identity;
    // Both reads go into variables first; calling them inside the `||` would skip the card
    // whenever the name needs a rewrite.
    const bool rewriteName = ReadValue(box ? &*box : nullptr, NameKey, identity.Name);
    const bool rewriteCard = ReadValue(box ? &*box : nullptr, CardKey, identity.Card);
    if (rewriteName || rewriteCard) {
        // Deleted before anything is sealed, so a clear value leaves the store even without a box.
        // With a clear name and a sealed card, both go and both are sealed afresh.
        prefs.DeleteKey(NameKey);
        prefs.DeleteKey(CardKey);
        if (box && !identity.Empty()) {
            prefs.SetString(NameKey, box->Seal(identity.Name));
            prefs.SetString(CardKey, box->Seal(identity.Card));
        }
        prefs.Save();
    }
    return identity;
}

bool IdentityVault::Store(const RealNameIdentity& identity) {
    const auto box = InstallationBox();
    // Leaves before the first write, so an identity stored earlier stays as it was.
    if (!box) {
        return false;
    }
    engine::PrefStore& prefs = engine::PrefStore::Default();
    prefs.SetString(NameKey, box->Seal(identity.Name));
    prefs.SetString(CardKey, box->Seal(identity.Card));
    prefs.Save();
    return true;
}

}  // namespace game
