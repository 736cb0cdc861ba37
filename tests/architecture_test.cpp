// Layering rules: engine/ never includes game/, game/ reaches SDL, GL, Bullet, curl and SQLite
// only through engine/ interfaces, and the game's own folders depend one way (scenes build the
// battle, the battle runs the world, the world is handed what it needs).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// `allowed`: folders (relative to `root`, any depth) whose files may include what is forbidden
// elsewhere, e.g. a backend's own folder.
std::vector<std::string> IncludeViolations(const fs::path& root, const std::regex& forbidden,
                                           const std::regex& allowed = std::regex("$^")) {
    std::vector<std::string> found;
    const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        return found;  // a layer with no sources yet has nothing to violate
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc" && ext != ".inl") {
            continue;
        }
        if (std::regex_search(fs::relative(entry.path(), root).generic_string(), allowed)) {
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (std::regex_search(line, m, include) && std::regex_search(m[1].str(), forbidden)) {
                found.push_back(entry.path().string() + ":" + std::to_string(number) + ": " + line);
            }
        }
    }
    return found;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l + "\n";
    }
    return out;
}

const fs::path kSource = VALDRIX_SOURCE_DIR;

}  // namespace

TEST(Architecture, EngineNeverIncludesGame) {
    auto bad = IncludeViolations(kSource / "engine", std::regex(R"(^(\.\./)*game/)"));
    EXPECT_TRUE(bad.empty()) << Join(bad);
}

TEST(Architecture, GameReachesBackendsOnlyThroughEngine) {
    const std::regex backend(
        R"(^(SDL2?/|SDL[_.]|GL/|epoxy/|btBullet|Bullet|LinearMath/|BulletCollision/|BulletDynamics/|curl/|sqlite3))");
    auto bad = IncludeViolations(kSource / "game", backend);
    EXPECT_TRUE(bad.empty()) << Join(bad);
}

TEST(Architecture, WindowSoundAndGraphicsLibrariesStayInTheirBackendFolders) {
    // The interface kit, the renderer's front and the input state never see a backend: only
    // folders named after one (sdl/, gl/, ttf/) do, as the null twins need none.
    const std::regex media(R"(^(SDL2?/|SDL[_.]|GL/|epoxy/|fontconfig/|ft2build|freetype))");
    const std::regex backendFolders(R"((^|/)(sdl|gl|ttf)/)");
    auto bad = IncludeViolations(kSource / "engine", media, backendFolders);
    EXPECT_TRUE(bad.empty()) << Join(bad);
}

TEST(Architecture, GameFoldersDependOneWay) {
    // Each folder with the folders it must not reach; everything else below it is fair game.
    struct Rule {
        const char* Folder;
        const char* Forbidden;
    };
    const Rule rules[] = {
        // The battle does not know the scenes that load it.
        {"game/battle", R"(^game/scenes/)"},
        // Diggers, trees, robots and the view get what they need passed in: no progress, no
        // battle controller.
        {"game/battle/world", R"(^game/(progress|battle/match|battle/view)/)"},
        {"game/battle/robots", R"(^game/(progress|battle/match|battle/view|battle/world)/)"},
        {"game/battle/view", R"(^game/(progress|battle/match)/)"},
        // Progress outlives battles and scenes and knows neither.
        {"game/progress", R"(^game/(scenes|battle/match|battle/world|battle/view)/)"},
        // The services under everything know no game folder above them.
        {"game/core", R"(^game/(scenes|battle|progress|config|words|nettime)/)"},
        {"game/config", R"(^game/(scenes|battle|progress)/)"},
        {"game/words", R"(^game/(scenes|battle|progress)/)"},
        {"game/nettime", R"(^game/(scenes|battle|progress)/)"},
    };
    for (const Rule& rule : rules) {
        auto bad = IncludeViolations(kSource / rule.Folder, std::regex(rule.Forbidden));
        EXPECT_TRUE(bad.empty()) << rule.Folder << " reaches above itself:\n" << Join(bad);
    }
}

TEST(Architecture, ProgressHeadersDoNotPullInTheBattle) {
    // Progress owns the robot names, but only its sources see them: whatever includes a
    // progress header (every scene, the battle) would otherwise compile against battle folders.
    auto bad = IncludeViolations(kSource / "game/progress", std::regex(R"(^game/battle/)"));
    std::erase_if(bad,
                  [](const std::string& line) { return line.find(".h:") == std::string::npos; });
    EXPECT_TRUE(bad.empty()) << Join(bad);
}

TEST(Architecture, GameTestsReachBackendsOnlyThroughEngine) {
    // Engine tests may compare the engine with its backends; game tests test the game.
    const std::regex backend(
        R"(^(SDL2?/|SDL[_.]|GL/|epoxy/|btBullet|Bullet|LinearMath/|BulletCollision/|BulletDynamics/|curl/|sqlite3))");
    auto bad = IncludeViolations(kSource / "tests" / "game", backend);
    EXPECT_TRUE(bad.empty()) << Join(bad);
}

TEST(Architecture, ViolationScannerSeesForbiddenIncludes) {
    // Guards the scanner itself: a fixture folder with one bad include of each kind.
    auto dir = fs::temp_directory_path() / ("valdrix_arch_fixture_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.cpp")
        << "#include \"game/core/MonoSys.h\"\n#include <SDL2/SDL.h>\n"
        << "  #  include <btBulletDynamicsCommon.h>\n#include <curl/curl.h>\n";
    EXPECT_EQ(IncludeViolations(dir, std::regex(R"(^game/)")).size(), 1u);
    EXPECT_EQ(IncludeViolations(dir, std::regex(R"(^(SDL2/|btBullet|curl/))")).size(), 3u);
    fs::create_directories(dir / "gl");
    std::ofstream(dir / "gl" / "b.cpp") << "#include <SDL2/SDL.h>\n";
    EXPECT_EQ(IncludeViolations(dir, std::regex(R"(^SDL2/)"), std::regex(R"((^|/)gl/)")).size(),
              1u);
    fs::remove_all(dir);
}
