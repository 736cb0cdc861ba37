// Save store behaviours against a real preference file, across simulated restarts (the store
// closed, with or without a flush, and opened again by a fresh SaveSys).
#include "game/core/SaveSys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

// Tests a record store layered on a preference file: records become JSON text under their own
// keys, and a separate comma-separated key list says which ones count as saved. The fixture gives
// a test its own temporary directory, and Restart() closes both objects and opens new ones on the
// same file. Saving a record under a key puts its text in the store at once, but only the Save()
// without arguments commits the key list, and loading depends on that list. The last test leaves
// the fixture and uses the process-wide instance and default store.
struct ProgressRecord {
    int CurHardLvId = 1;
    std::string MasterName = "Tumblewick";
};
// The fields named here are the ones stored, and they appear in the JSON in this order.
VALDRIX_SAVE_RECORD(ProgressRecord, CurHardLvId, MasterName)

struct CollectionRecord {
    std::vector<int> Unlocked{1};
    int Worn = 1;
    // An empty optional is written as null rather than left out, and reads back as empty.
    std::optional<std::string> Note;
};
VALDRIX_SAVE_RECORD(CollectionRecord, Unlocked, Worn, Note)

struct VolumeRecord {
    float Music = 1.0f;
};
VALDRIX_SAVE_RECORD(VolumeRecord, Music)

class SaveSysTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "valdrix_save_XXXXXX").string();
        // mkdtemp creates the directory and replaces the X characters in place, so pattern holds
        // the real path only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        Start();
    }
    void TearDown() override {
        // SaveSys was built on a reference to the store, so it has to go first.
        _save.reset();
        _store.reset();
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(_dir, ec);
    }

    void Start() {
        _store = std::make_unique<engine::PrefStore>(_dir / engine::PrefStore::kFileName);
        _save = std::make_unique<game::SaveSys>(*_store);
    }
    // The process ends; `flushPrefs` is whether the preference store itself was flushed (by a
    // settings write or the quit hook) even though SaveSys::Save() may not have run.
    void Restart(bool flushPrefs = false) {
        if (flushPrefs) {
            _store->Save();
        }
        // Same order as in TearDown: the user of the store goes before the store. Both must be
        // closed before Start() opens the file again.
        _save.reset();
        _store.reset();
        Start();
    }

    fs::path _dir;
    std::unique_ptr<engine::PrefStore> _store;
    std::unique_ptr<game::SaveSys> _save;
};

TEST_F(SaveSysTest, FreshSaveStoresKeyListAndCompactRecordsThatLoadAfterRestart) {
    _save->Save("SkinSysStorage", CollectionRecord{{1, 4, 2}, 4, std::nullopt});
    _save->Save("MapSysStorage", CollectionRecord{{1}, 1, "a\"b\\c\n\x01"});
    _save->Save("GameSysStorage", ProgressRecord{3, "Tumblewick"});
    ASSERT_TRUE(_save->Save());

    // Keys are listed in the order they were first saved, with a comma after the last one too.
    EXPECT_EQ(_store->GetString("SaveSys"), "SkinSysStorage,MapSysStorage,GameSysStorage,");
    EXPECT_EQ(_store->GetString("GameSysStorage"),
              R"({"CurHardLvId":3,"MasterName":"Tumblewick"})");
    EXPECT_EQ(_store->GetString("SkinSysStorage"), R"({"Unlocked":[1,4,2],"Worn":4,"Note":null})");
    EXPECT_EQ(_store->GetString("MapSysStorage"),
              R"({"Unlocked":[1],"Worn":1,"Note":"a\"b\\c\n\u0001"})");

    // The store is not flushed here, so whatever loads below must have reached the file through
    // Save().
    Restart();
    ProgressRecord progress;
    CollectionRecord skins, maps;
    ASSERT_TRUE(_save->Load("GameSysStorage", progress));
    ASSERT_TRUE(_save->Load("SkinSysStorage", skins));
    ASSERT_TRUE(_save->Load("MapSysStorage", maps));
    EXPECT_EQ(progress.CurHardLvId, 3);
    EXPECT_EQ(skins.Unlocked, (std::vector<int>{1, 4, 2}));
    EXPECT_FALSE(skins.Note.has_value());
    EXPECT_EQ(maps.Note, "a\"b\\c\n\x01");
}

TEST_F(SaveSysTest, NonAsciiIsWrittenAsIs) {
    EXPECT_EQ(game::SaveSys::ObjToJson(ProgressRecord{2, "挖坑王😀"}),
              "{\"CurHardLvId\":2,\"MasterName\":\"挖坑王😀\"}");
    // Bytes that are not UTF-8 must not cost the whole save.
    EXPECT_EQ(game::SaveSys::ObjToJson(ProgressRecord{2, "a\xff"}),
              "{\"CurHardLvId\":2,\"MasterName\":\"a\xEF\xBF\xBD\"}");
}

TEST_F(SaveSysTest, RecordWithoutSaveIsNotLoadedAfterRestartEvenIfTheValueWasKept) {
    _save->Save("GameSysStorage", ProgressRecord{5, "x"});
    // Only the store is flushed. The record's text reaches the file but the key list does not, so
    // after the restart the value exists without being listed.
    Restart(/*flushPrefs=*/true);
    EXPECT_TRUE(_store->HasKey("GameSysStorage"));
    // Values unlike the defaults show that a failed Load leaves the caller's object alone.
    ProgressRecord progress{9, "untouched"};
    EXPECT_FALSE(_save->Load("GameSysStorage", progress));
    EXPECT_EQ(progress.CurHardLvId, 9);
    EXPECT_EQ(progress.MasterName, "untouched");
}

// Empty pieces are dropped, while duplicates and surrounding spaces are kept, so " A " and "A" are
// different keys.
TEST_F(SaveSysTest, KeyListParsing) {
    struct Case {
        const char* Stored;
        std::vector<std::string> Keys;
    };
    const Case cases[] = {
        {"", {}},
        {",,GameSysStorage,,", {"GameSysStorage"}},
        {"GameSysStorage", {"GameSysStorage"}},
        {"A,A,", {"A", "A"}},
        {" A ,B,", {" A ", "B"}},
        {",", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        _store->SetString("SaveSys", c.Stored);
        // Loading replaces the list in memory instead of adding to it; the cases share one SaveSys
        // and would otherwise pile up.
        _save->LoadAllKeys();
        EXPECT_EQ(_save->AllKeys(), c.Keys);
    }
    // A missing list entry gives the same empty result as an empty string.
    _store->DeleteKey("SaveSys");
    _save->LoadAllKeys();
    EXPECT_TRUE(_save->AllKeys().empty());
}

TEST_F(SaveSysTest, WritingARecordTwiceListsItOnce) {
    _save->Save("GameSysStorage", ProgressRecord{1, "a"});
    _save->Save("GameSysStorage", ProgressRecord{2, "b"});
    // False here means the key is already listed, not that it is invalid.
    EXPECT_FALSE(_save->TryAddKey("GameSysStorage"));
    ASSERT_TRUE(_save->Save());
    EXPECT_EQ(_store->GetString("SaveSys"), "GameSysStorage,");
}

TEST_F(SaveSysTest, MissingMemberKeepsDefaultAndUnknownMemberIsIgnored) {
    _store->SetString("SaveSys", "GameSysStorage,");
    _store->SetString("GameSysStorage", R"({"MasterName":"Bo","Extra":[1,2],"CurHardLvIdX":8})");
    // The strings were put in the store behind SaveSys's back, so the key list has to be read
    // again before Load will accept the key.
    _save->LoadAllKeys();
    // Load fills a newly constructed record and then replaces the caller's object as a whole, so
    // nothing of the 7 or "old" survives.
    ProgressRecord progress{7, "old"};
    ASSERT_TRUE(_save->Load("GameSysStorage", progress));
    EXPECT_EQ(progress.CurHardLvId, 1);  // the constructor's value, not the caller's 7
    EXPECT_EQ(progress.MasterName, "Bo");
}

TEST_F(SaveSysTest, BrokenRecordIsNotLoadedAndItsTextIsKeptUntilTheNextSave) {
    const char* broken[] = {
        R"({"CurHardLvId":3,"MasterName":)",  // cut short
        R"([3,"x"])",                         // not an object
        R"({"CurHardLvId":"three"})",         // wrong type
        R"({"CurHardLvId":1e30})",            // not an integer
        R"({"CurHardLvId":99999999999})",     // out of range
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        _store->SetString("SaveSys", "GameSysStorage,");
        _store->SetString("GameSysStorage", text);
        _save->LoadAllKeys();
        // A new capture for each text, so the count of one line below applies to this Load alone.
        engine::LogCapture capture;
        ProgressRecord progress{9, "untouched"};
        EXPECT_FALSE(_save->Load("GameSysStorage", progress));
        EXPECT_EQ(progress.CurHardLvId, 9);
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].Level, spdlog::level::err);
        EXPECT_NE(capture.Lines()[0].Text.find("\"GameSysStorage\""), std::string::npos);
        // The unreadable text is copied unchanged to the record's key plus ".broken", so a later
        // save under the original key cannot destroy it.
        EXPECT_EQ(_store->GetString("GameSysStorage.broken"), text);
    }
    // The owner writes a fresh record; the backup goes with the save that commits it.
    _save->Save("GameSysStorage", ProgressRecord{});
    ASSERT_TRUE(_save->Save());
    EXPECT_FALSE(_store->HasKey("GameSysStorage.broken"));
    Restart();
    // Checked again after reopening, to show that removing the backup reached the file and not
    // just memory.
    EXPECT_FALSE(_store->HasKey("GameSysStorage.broken"));
    ProgressRecord progress;
    EXPECT_TRUE(_save->Load("GameSysStorage", progress));
}

// One bad number rejects the whole record; it is not clamped, rounded or skipped.
TEST_F(SaveSysTest, NumbersOutsideTheirFieldRejectTheRecord) {
    using game::SaveSys;
    EXPECT_EQ(SaveSys::JsonToObj<VolumeRecord>(R"({"Music":0.25})")->Music, 0.25f);
    // An integer literal is accepted for a float field, but the reverse fails: 2.5 in an int list
    // is refused below.
    EXPECT_EQ(SaveSys::JsonToObj<VolumeRecord>(R"({"Music":2})")->Music, 2.0f);
    // 1e300 fits a double but not a float.
    EXPECT_FALSE(SaveSys::JsonToObj<VolumeRecord>(R"({"Music":1e300})"));
    EXPECT_FALSE(SaveSys::JsonToObj<VolumeRecord>(R"({"Music":"loud"})"));
    EXPECT_FALSE(SaveSys::JsonToObj<CollectionRecord>(R"({"Unlocked":[1,2.5]})"));
    EXPECT_FALSE(SaveSys::JsonToObj<CollectionRecord>(R"({"Unlocked":[1,-3000000000]})"));
    EXPECT_FALSE(SaveSys::JsonToObj<CollectionRecord>(R"({"Unlocked":{"a":1}})"));
    // The smallest and largest int are still inside the accepted range.
    EXPECT_EQ(
        SaveSys::JsonToObj<CollectionRecord>(R"({"Unlocked":[-2147483648,2147483647]})")->Unlocked,
        (std::vector<int>{-2147483648, 2147483647}));
}

TEST_F(SaveSysTest, ListedRecordWithoutTextIsNotLoaded) {
    _store->SetString("SaveSys", "GameSysStorage,");
    _save->LoadAllKeys();
    engine::LogCapture capture;
    ProgressRecord progress;
    EXPECT_FALSE(_save->Load("GameSysStorage", progress));
    EXPECT_TRUE(capture.Contains("\"GameSysStorage\" is listed but has no stored text"));
    // With no text there is nothing to back up, so no backup key is created.
    EXPECT_FALSE(_store->HasKey("GameSysStorage.broken"));
}

// Delete goes by the key list and not by what the store holds, which protects settings that other
// code keeps in the same store.
TEST_F(SaveSysTest, DeleteRemovesOnlyListedRecords) {
    _store->SetInt("Volume", 5);  // a direct setting, not a record
    _save->Save("GameSysStorage", ProgressRecord{});
    EXPECT_FALSE(_save->Delete("Volume"));
    EXPECT_TRUE(_store->HasKey("Volume"));
    EXPECT_TRUE(_save->Delete("GameSysStorage"));
    EXPECT_FALSE(_store->HasKey("GameSysStorage"));
    EXPECT_TRUE(_save->AllKeys().empty());
    // The first Delete also took the key off the list, so the second finds nothing to delete.
    EXPECT_FALSE(_save->Delete("GameSysStorage"));
}

TEST_F(SaveSysTest, AfterDeleteAllNothingIsWrittenAndEachSaveLogsTheDeletedLine) {
    _save->Save("SkinSysStorage", CollectionRecord{});
    _save->Save("GameSysStorage", ProgressRecord{4, "x"});
    ASSERT_TRUE(_save->Save());
    // Written after the last Save(), so it reaches the file only through the flush in Restart()
    // below.
    _store->SetInt("Volume", 5);

    _save->DeleteAll();
    EXPECT_TRUE(_save->HasDeletedAll());
    EXPECT_FALSE(_store->HasKey("SkinSysStorage"));
    EXPECT_FALSE(_store->HasKey("GameSysStorage"));
    EXPECT_TRUE(_store->HasKey("Volume"));  // not a record: left to its owner

    engine::LogCapture capture;
    _save->Save("GameSysStorage", ProgressRecord{8, "back from the dead"});
    EXPECT_FALSE(_save->TryAddKey("MapSysStorage"));
    EXPECT_FALSE(_save->Save());
    EXPECT_FALSE(_save->Save());
    // One line for each refused call: the record save, TryAddKey and the two commits make 4.
    EXPECT_EQ(capture.Count("已删除存档，无法保存！"), 4);
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.Level, spdlog::level::info);
    }
    EXPECT_FALSE(_store->HasKey("GameSysStorage"));
    EXPECT_TRUE(_save->AllKeys().empty());
    // The stored key list is not rewritten by DeleteAll() or the refused saves.
    EXPECT_EQ(_store->GetString("SaveSys"), "SkinSysStorage,GameSysStorage,");

    // The quit hook still flushes the store: the deletion, not the records, reaches the file.
    Restart(/*flushPrefs=*/true);
    ProgressRecord progress;
    EXPECT_FALSE(_save->Load("GameSysStorage", progress));
    // The old key list is still in the file, so both names come back as listed although their
    // texts are gone. Load therefore has to fail on a listed key here.
    EXPECT_EQ(_save->AllKeys(), (std::vector<std::string>{"SkinSysStorage", "GameSysStorage"}));
    EXPECT_FALSE(_store->HasKey("GameSysStorage"));
    EXPECT_EQ(_store->GetInt("Volume"), 5);
}

// A comma would split the key when the list is read back, and an empty key would be dropped.
// "SaveSys" is where the list itself is stored, and names ending in ".broken" belong to the
// backups.
TEST_F(SaveSysTest, KeyThatCannotSurviveTheKeyListOrIsReservedIsRefused) {
    engine::LogCapture capture;
    _save->Save("Game,Sys", ProgressRecord{});
    _save->Save("", ProgressRecord{});
    _save->Save("SaveSys", ProgressRecord{});
    _save->Save("GameSysStorage.broken", ProgressRecord{});
    EXPECT_FALSE(_save->TryAddKey("a,b"));
    EXPECT_TRUE(_save->AllKeys().empty());
    EXPECT_FALSE(_store->HasKey("Game,Sys"));
    EXPECT_FALSE(_store->HasKey("SaveSys"));
    EXPECT_FALSE(_store->HasKey("GameSysStorage.broken"));
    // Four saves and one TryAddKey, with one line logged for each.
    EXPECT_EQ(capture.Lines().size(), 5u);
}

TEST(SaveSysInstance, FollowsTheProgramStoreAndReloadsAfterReset) {
    // The instance is dropped before the store is emptied, so the next Instance() starts from an
    // empty key list.
    game::SaveSys::ResetInstance();
    engine::PrefStore::Default().DeleteAll();
    auto& save = game::SaveSys::Instance();
    EXPECT_EQ(&save, &game::SaveSys::Instance());
    save.Save("GameSysStorage", ProgressRecord{6, "inst"});
    ASSERT_TRUE(save.Save());
    game::SaveSys::ResetInstance();
    // Closing the default store forces the next access to read the file, so the Load below cannot
    // be served from memory.
    engine::PrefStore::CloseDefault();
    ProgressRecord progress;
    ASSERT_TRUE(game::SaveSys::Instance().Load("GameSysStorage", progress));
    EXPECT_EQ(progress.CurHardLvId, 6);
    game::SaveSys::ResetInstance();
    engine::PrefStore::Default().DeleteAll();
    // Flushes the emptied store, so that no test record stays behind in the file.
    engine::PrefStore::Default().Save();
}

}  // namespace
