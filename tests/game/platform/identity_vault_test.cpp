// The accepted identity at rest: sealed under the installation's key, values left in clear by
// an older build sealed in place, and values no key opens dropped without showing them.
#include "game/platform/IdentityVault.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/crypto/SecretBox.h"
#include "engine/prefs/PrefStore.h"

namespace game {
namespace {

// Stores, loads and tampers with the saved identity to check that it is sealed at rest and
// readable through IdentityVault alone. The default preference store is shared by the process, so
// both keys are cleared before and after each test. Stored returns the raw text under a key while
// Load returns the opened identity; the tests compare the two views.
class IdentityVaultTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        engine::PrefStore::Default().DeleteKey(IdentityVault::NameKey);
        engine::PrefStore::Default().DeleteKey(IdentityVault::CardKey);
    }
    static std::string Stored(const char* key) {
        return engine::PrefStore::Default().GetString(key);
    }
};

TEST_F(IdentityVaultTest, StoresSealedAndReadsBack) {
    // With nothing stored, Load gives an empty identity and not an error.
    EXPECT_TRUE(IdentityVault::Load().Empty());
    ASSERT_TRUE(IdentityVault::Store({"李四", "110101199001011237"}));
    EXPECT_TRUE(engine::crypto::SecretBox::LooksSealed(Stored(IdentityVault::CardKey)));
    EXPECT_EQ(Stored(IdentityVault::NameKey).find("李四"), std::string::npos);
    const RealNameIdentity identity = IdentityVault::Load();
    EXPECT_EQ(identity.Name, "李四");
    EXPECT_EQ(identity.Card, "110101199001011237");
}

TEST_F(IdentityVaultTest, ClearValuesAreSealedInPlaceAndForeignOnesDropped) {
    engine::PrefStore::Default().SetString(IdentityVault::NameKey, "王五");
    engine::PrefStore::Default().SetString(IdentityVault::CardKey, "110101198001011234");
    // Load returns the clear value and, in the same call, replaces it in the store with a sealed
    // one, as the next line checks.
    EXPECT_EQ(IdentityVault::Load().Card, "110101198001011234");
    EXPECT_TRUE(engine::crypto::SecretBox::LooksSealed(Stored(IdentityVault::CardKey)));
    // This Load runs after the rewrite, so it shows that the name survived it.
    EXPECT_EQ(IdentityVault::Load().Name, "王五");

    // Sealed under another installation's key: unreadable here, dropped, never logged.
    std::array<std::uint8_t, engine::crypto::SecretBox::kKeyBytes> otherKey{};
    // Any key other than the installation's own will do, so a fixed fill keeps the test
    // repeatable.
    otherKey.fill(7);
    const engine::crypto::SecretBox other(otherKey);
    engine::PrefStore::Default().SetString(IdentityVault::NameKey, other.Seal("赵六"));
    engine::PrefStore::Default().SetString(IdentityVault::CardKey, other.Seal("1101"));
    engine::LogCapture captured;
    // These values have the sealed form, so they must not be taken for clear text and sealed once
    // more. Both fail to open, and Load reports an empty identity.
    EXPECT_TRUE(IdentityVault::Load().Empty());
    EXPECT_TRUE(captured.Contains("cannot be opened"));
    EXPECT_FALSE(captured.Contains("1101"));
    // The stored text is removed as well, so a later Load does not fail on it again.
    EXPECT_TRUE(Stored(IdentityVault::CardKey).empty());
}

}  // namespace
}  // namespace game
