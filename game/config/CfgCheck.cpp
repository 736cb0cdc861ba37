// Start-up content check over all tables.
#include "game/config/CfgCheck.h"

#include <set>

#include "engine/core/Log.h"
#include "game/config/ActorAttrCfg.h"
#include "game/config/BattleCfg.h"
#include "game/config/CfgLoader.h"
#include "game/config/CommonCfg.h"
#include "game/config/HardLvAdjustCfg.h"
#include "game/config/HoleAttrCfg.h"
#include "game/config/MapCfg.h"
#include "game/config/NickNameList.h"
#include "game/config/RobotCfg.h"
#include "game/config/SkinCfg.h"
#include "game/config/TreeAttrCfg.h"

namespace game {

namespace {

// Loads the tables into locals that die with the call and checks them in two stages. The first
// stage runs to its end whatever fails, so one start can report problems in several files; any
// error there returns false before the cross-table checks, which would otherwise judge default
// tables. The second stage only logs warnings and cannot change the result. WarnDuplicates takes a
// key function for each table and reports every row whose key an earlier row holds, so keys 1, 2,
// 2, 2 give two warnings.
template <class Rows, class Key>
void WarnDuplicates(std::string_view path, const Rows& rows, Key key, const char* what) {
    std::set<int32_t> seen;
    for (const auto& row : rows) {
        if (!seen.insert(key(row)).second) {
            engine::Log().warn("{}: duplicate {} {}; the first row is used", path, what, key(row));
        }
    }
}

}  // namespace

bool CheckRequiredContent() {
    ActorAttrCfg levels;
    HoleAttrCfg holes;
    RobotCfg robots;
    BattleCfg battles;
    TreeAttrCfg trees;
    HardLvAdjustCfg adjust;
    CommonCfg common;
    SkinCfg skins;
    MapCfg maps;
    bool ok = LoadCfg(levels);
    ok = LoadCfg(holes) && ok;
    ok = LoadCfg(robots) && ok;
    ok = LoadCfg(battles) && ok;
    ok = LoadCfg(trees) && ok;
    ok = LoadCfg(adjust) && ok;
    ok = LoadCfg(common) && ok;
    bool skinsRead = LoadCfg(skins);
    bool mapsRead = LoadCfg(maps);
    ok = skinsRead && mapsRead && ok;
    // Catalogue ids must be unique; Init logs each duplicate.
    ok = (!skinsRead || skins.Init()) && ok;
    // A catalogue that failed to load is not indexed; its error is already logged and `ok` is
    // already false.
    ok = (!mapsRead || maps.Init()) && ok;
    auto names = LoadNickNames();
    ok = names.has_value() && ok;
    if (!ok) {
        return false;
    }

    // Generic so that one key function serves four row types, which need only have an LvId.
    auto lvId = [](const auto& row) { return row.LvId; };
    WarnDuplicates(ActorAttrCfg::Path, levels.EntryList, lvId, "level");
    WarnDuplicates(HoleAttrCfg::Path, holes.EntryList, lvId, "level");
    WarnDuplicates(RobotCfg::Path, robots.EntryList, lvId, "profile");
    WarnDuplicates(TreeAttrCfg::Path, trees.Entries(), lvId, "level");
    WarnDuplicates(
        HardLvAdjustCfg::Path, adjust.Entries(),
        [](const HardLvAdjustEntry& row) { return row.Ranking; }, "place");
    for (const auto& row : battles.EntryList) {
        // A missing profile is reported per occurrence: a roster of 7, 7 without profile 7 logs
        // two lines.
        for (int32_t id : row.RobotCfgIdList) {
            if (robots.GetEntry(id) == nullptr) {
                engine::Log().warn("{}: hard level {} names robot profile {} which {} lacks",
                                   BattleCfg::Path, row.HardLvId, id, RobotCfg::Path);
            }
        }
    }
    if (battles.EntryList.empty()) {
        engine::Log().warn("{}: no hard levels; battles will have no robots", BattleCfg::Path);
    }
    // IsValidId searches the index that Init built above; without that step every id would seem to
    // be missing.
    if (!skins.IsValidId(common.DefaultUnlockedSkinId)) {
        engine::Log().warn("{}: default skin {} is not in {}", CommonCfg::Path,
                           common.DefaultUnlockedSkinId, SkinCfg::Path);
    }
    if (!maps.IsValidId(common.DefaultUnlockedMapId)) {
        engine::Log().warn("{}: default map {} is not in {}", CommonCfg::Path,
                           common.DefaultUnlockedMapId, MapCfg::Path);
    }
    // The cast keeps the comparison signed. Equal counts are enough: 10 names for 10 robots pass,
    // 8 names warn.
    if (static_cast<int64_t>(names->size()) < battles.MaxRobotCnt()) {
        engine::Log().warn("{}: {} nicknames for up to {} robots; the rest go unnamed",
                           NickNamesPath, names->size(), battles.MaxRobotCnt());
    }
    return true;
}

}  // namespace game
