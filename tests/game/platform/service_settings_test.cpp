// Platform service settings from the build settings record and the credentials file: what is
// read, what a wrong type or a broken file falls back to, and that no secret reaches the log.
#include "game/platform/ServiceSettings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "game/core/GUtil.h"
#include "support/ScratchDir.h"
#include "support/TempAssetsRoot.h"

namespace game {
namespace {

void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ServiceSettings, ReadsTheServicesMemberAndKeepsDefaultsForWrongTypes) {
    testsupport::TempAssetsRoot assets("service_settings");
    ASSERT_TRUE(assets.Made());
    Write(assets.Path() / "BuildConfig.json", R"({"_Channel":"Desktop","Services":{
        "ClockGuard": false, "CaFile": 7,
        "RealName": {"BaseUrl": "https://svc.example/", "TimeoutMs": "soon"},
        "StoreServiceUrl": "https://store.example"}})");
    const ServiceSettings settings = ServiceSettings::Load();
    EXPECT_FALSE(settings.ClockGuard);
    EXPECT_EQ(settings.CaFile, "");  // wrong type: default
    EXPECT_EQ(settings.RealName.BaseUrl, "https://svc.example/");
    EXPECT_EQ(settings.RealName.TimeoutMs, 15000);
    EXPECT_EQ(settings.RealName.AuthPath, "authentication/check");
    EXPECT_EQ(settings.StoreServiceUrl, "https://store.example");

    for (const char* broken : {R"({"Services": [1]})", "not json", R"({"Services": null})"}) {
        Write(assets.Path() / "BuildConfig.json", broken);
        EXPECT_TRUE(ServiceSettings::Load().ClockGuard) << broken;  // the phone default
    }
}

TEST(ServiceSettings, CredentialsComeFromTheirFileAndAreNeverLogged) {
    testsupport::ScratchDir dir("credentials");
    ServiceSettings settings;
    EXPECT_TRUE(LoadServiceCredentials(settings).GameId.empty());  // no file named

    settings.CredentialsFile = (dir.Path() / "credentials.json").string();
    engine::LogCapture captured;
    EXPECT_TRUE(LoadServiceCredentials(settings).GameSecret.empty());  // missing
    Write(settings.CredentialsFile, "[\"abcdef\"]");
    EXPECT_TRUE(LoadServiceCredentials(settings).GameId.empty());  // not an object

    Write(settings.CredentialsFile,
          R"({"game_id":"abcdef","game_secret":"0123456789abcdef0123456789abcdef",
              "store_client_id":"store-id","store_client_token":"store-token"})");
    const ServiceCredentials credentials = LoadServiceCredentials(settings);
    EXPECT_EQ(credentials.GameId, "abcdef");
    EXPECT_EQ(credentials.GameSecret, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(credentials.StoreClientId, "store-id");
    EXPECT_EQ(credentials.StoreClientToken, "store-token");
    EXPECT_FALSE(captured.Contains("0123456789abcdef"));
    EXPECT_FALSE(captured.Contains("store-token"));
}

// Desktop play goes on offline and without the store's login.
TEST(ServiceSettings, ShippedDesktopSettingsKeepTheGuardOff) {
    ServiceSettings::ResetCurrent();
    EXPECT_FALSE(ServiceSettings::Current().ClockGuard);
    ServiceSettings::ResetCurrent();
    EXPECT_FALSE(GUtil::ChannelIsTapTap());
}

}  // namespace
}  // namespace game
