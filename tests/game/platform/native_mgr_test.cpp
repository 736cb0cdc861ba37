// Vibration and shake switches: on by default, stored when set, read back by the next run.
#include "game/platform/NativeMgr.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"

namespace game {
namespace {

TEST(NativeMgr, SwitchesDefaultOnAndAreStored) {
    auto& prefs = engine::PrefStore::Default();
    prefs.DeleteKey(NativeMgr::VibrateKey);
    prefs.DeleteKey(NativeMgr::ShakeKey);
    {
        engine::Engine engine;
        NativeMgr& mgr = NativeMgr::Instance();
        EXPECT_EQ(NativeMgr::S_VibrateOpenFlag, 1);
        EXPECT_EQ(NativeMgr::S_ShakeOpenFlag, 1);
        mgr.SetVibrateFlag(0);
        mgr.SetShakeFlag(0);
        mgr.SetShakeFlag(1);
    }
    engine::PrefStore::CloseDefault();  // a fresh run reads the file
    {
        engine::Engine engine;
        NativeMgr::Instance();
        EXPECT_EQ(NativeMgr::S_VibrateOpenFlag, 0);
        EXPECT_EQ(NativeMgr::S_ShakeOpenFlag, 1);
    }
    engine::PrefStore::Default().DeleteKey(NativeMgr::VibrateKey);
    engine::PrefStore::Default().DeleteKey(NativeMgr::ShakeKey);
    engine::PrefStore::Default().Save();
}

}  // namespace
}  // namespace game
