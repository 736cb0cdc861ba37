// The windowed program from the outside: scripted runs under a display write screenshots of
// the asked size that are not blank, of every screen a player meets; a malformed script exits 2
// naming its line; no OpenGL 3.3 exits 1 with the reason; no display at all plays the headless demo
// (a script cannot).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/render/Image.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

using testsupport::HaveDisplay;

// A folder for one run's script, data and screenshots.
class Scratch : public testsupport::ScratchDir {
public:
    Scratch() : ScratchDir("window") {}
    fs::path Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is closed and flushed when this statement ends. The
        // program under test can therefore read the file as soon as the path is returned.
        std::ofstream(Path() / name) << text;
        return Path() / name;
    }
    std::string Read(const std::string& name) const {
        // A file that cannot be opened reads as an empty string, so a missing stderr.txt looks the
        // same as a run that printed nothing to it.
        std::ifstream in(Path() / name);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// Quoted for the command line, so a scratch folder with a space in its path stays one argument.
std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

struct ProgramResult {
    int ExitCode = -1;
    std::string Stdout;
    std::string Stderr;
};

// Keeps the data folder inside the scratch folder, so the first run of each Scratch is a first
// launch and no run touches a player's saved progress. Standard error goes to a file there and is
// read back once the program has ended; a second run on the same Scratch shares the data and
// replaces that file.
ProgramResult RunIn(const Scratch& scratch, const std::string& args, const std::string& env = "") {
    const auto program =
        testsupport::RunValdrix(args + " --data-dir " + Quoted(scratch.Path() / "data"),
                                "2>" + Quoted(scratch.Path() / "stderr.txt"), env);
    return {program.ExitCode, program.Stdout, scratch.Read("stderr.txt")};
}

// Distinct colours among the pixels (capped): 1 is a uniform picture.
int Colours(const engine::render::Image& image) {
    std::vector<std::uint32_t> seen;
    // Stops at 16 colours, which keeps the linear search below short; the callers need to know no
    // more than whether there is more than one. The i + 3 bound leaves out an incomplete last
    // pixel.
    for (std::size_t i = 0; i + 3 < image.Rgba.size() && seen.size() < 16; i += 4) {
        // Red goes into the low byte, then green and blue: (1, 2, 3) packs to 1 + 512 + 196608 =
        // 197121. Alpha is left out, so pixels that differ in nothing else count as one colour.
        const std::uint32_t c = image.Rgba[i] | image.Rgba[i + 1] << 8 | image.Rgba[i + 2] << 16;
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
            seen.push_back(c);
        }
    }
    return static_cast<int>(seen.size());
}

TEST(Windowed, AScriptedRunPlaysAWholeBattleWithKeysAndReturnsToTheStartScene) {
    if (!HaveDisplay()) {
        GTEST_SKIP() << "needs a display: scripts/test runs the tests under xvfb-run";
    }
    Scratch scratch;
    const fs::path shots = scratch.Path() / "shots";
    const auto shot = [&](const char* name) { return (shots / name).string(); };
    // The data folder is new, so the privacy dialog has to be agreed to before the start scene can
    // be used. The number after a scene name is the most frames to wait for it. W stays down from
    // before the first wait until after the battle picture, so that D turns a robot that is
    // already driving.
    const fs::path script = scratch.Write("battle.txt",
                                          "click Btn_agree   # the privacy dialog of a "
                                          "first launch\n"
                                          "scene StartBattle\n"
                                          "screenshot " +
                                              shot("start.png") +
                                              "\n"
                                              "click StartBattleBtn\n"
                                              "scene Battle_Dev 1200\n"
                                              "press W\n"
                                              "wait 90\n"
                                              "press D   # a turn\n"
                                              "wait 40\n"
                                              "release D\n"
                                              "tap F3    # the frame-rate overlay\n"
                                              "wait 60\n"
                                              "screenshot " +
                                              shot("battle.png") +
                                              "\n"
                                              "release W\n"
                                              "click ReturnBtn   # waits for the end window\n"
                                              "screenshot " +
                                              shot("end.png") +
                                              "\n"
                                              "scene StartBattle 600\n");
    // The waits before the battle picture add up to 90 + 40 + 60 = 190 frames, a little over 3 s
    // at 60 frames a second, so a battle of 5 s is still running when it is taken. Change the two
    // together.
    const ProgramResult run = RunIn(
        scratch, "--script " + Quoted(script) + " --size 480x270 --seed 3 --battle-seconds 5");
    // Stops here on a failed run: the pictures may not exist then, and standard error already
    // names the step that failed.
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    for (const char* name : {"start.png", "battle.png", "end.png"}) {
        const auto image = engine::render::LoadImage(shots / name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->Width, 480) << name;
        EXPECT_EQ(image->Height, 270) << name;
        EXPECT_GT(Colours(*image), 1) << name << " is blank or one colour";
    }
}

// Share of the picture held by its most common colour, and its mean brightness (0..255).
struct PictureStats {
    // The starting values are those of the worst picture, one black colour throughout. An image
    // without pixels keeps them and so fails both the share and the brightness check.
    double TopColourShare = 1.0;
    double MeanLuma = 0.0;
};

PictureStats StatsOf(const engine::render::Image& image) {
    std::unordered_map<std::uint32_t, std::size_t> counts;
    double luma = 0.0;
    const std::size_t pixels = image.Rgba.size() / 4;
    for (std::size_t i = 0; i + 3 < image.Rgba.size(); i += 4) {
        const std::uint8_t r = image.Rgba[i], g = image.Rgba[i + 1], b = image.Rgba[i + 2];
        ++counts[r | g << 8 | b << 16];
        // The Rec. 709 weights add up to 1, so white gives 255 and pure green about 182.
        luma += 0.2126 * r + 0.7152 * g + 0.0722 * b;
    }
    std::size_t top = 0;
    for (const auto& [colour, n] : counts) {
        top = std::max(top, n);
    }
    PictureStats stats;
    // Without this guard an empty image would divide zero by zero, and the shares would be NaN.
    if (pixels > 0) {
        stats.TopColourShare = static_cast<double>(top) / static_cast<double>(pixels);
        stats.MeanLuma = luma / static_cast<double>(pixels);
    }
    return stats;
}

// The screens a player meets, from one scripted run: the start scene, a battle 17 s in with
// holes dug and a rival falling, the pause menu over it, and the end window. Each picture has the
// window's size and real content (no single colour covers most of it); the menu and the end window
// dim the battle behind them. VALDRIX_SCREENSHOT_DIR keeps the pictures for a person to look at.
TEST(Windowed, ScreenshotsOfTheStartScreenABattleThePauseMenuAndTheEndWindow) {
    if (!HaveDisplay()) {
        GTEST_SKIP() << "needs a display: scripts/test runs the tests under xvfb-run";
    }
    Scratch scratch;
    const char* keep = std::getenv("VALDRIX_SCREENSHOT_DIR");
    // An empty variable counts as unset, so the pictures then go to the scratch folder.
    const fs::path shots = keep != nullptr && *keep != '\0' ? fs::path(keep) : scratch.Path();
    // A folder named by the variable may not exist yet; one that does is left as it is.
    fs::create_directories(shots);
    const auto shot = [&](const char* name) {
        return "screenshot " + (shots / name).string() + "\n";
    };
    // A zigzag from the start: 17 s in, a rival that crossed it is falling into its hole (the
    // moment moves with every frame before it, the start screen's picture included).
    const std::string zigzag = R"(press W
wait 150
press D
wait 25
release D
wait 150
press A
wait 25
release A
wait 150
press D
wait 25
release D
wait 150
press A
wait 25
release A
wait 364
)";
    // The zigzag holds 4 x 150 + 4 x 25 + 364 = 1064 frames, 17.7 s at 60 a second. The 1480
    // frames after the pause bring that to 2544, or 42.4 s, which is past the 40 s battle asked
    // for below, so the end window is up for its picture. A change to one wait or to the battle's
    // length has to keep that sum.
    const fs::path script = scratch.Write(
        "screens.txt", "click Btn_agree\nscene StartBattle\nwait 29\n" + shot("start.png") +
                           "click StartBattleBtn\nscene Battle_Dev 1200\n" + zigzag +
                           shot("battle.png") + "release W\ntap Esc\nwait 15\n" +
                           shot("pause.png") + "tap Esc\nwait 1480\n" + shot("end.png") +
                           "click ReturnBtn 600\nscene StartBattle 600\n");
    const ProgramResult run = RunIn(
        scratch, "--script " + Quoted(script) + " --size 640x360 --seed 7 --battle-seconds 40");
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    std::map<std::string, PictureStats> stats;
    for (const char* name : {"start.png", "battle.png", "pause.png", "end.png"}) {
        const auto image = engine::render::LoadImage(shots / name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->Width, 640) << name;
        EXPECT_EQ(image->Height, 360) << name;
        stats[name] = StatsOf(*image);
        // At 640x360 there are 230400 pixels, so one colour must cover fewer than 138240 of them.
        EXPECT_LT(stats[name].TopColourShare, 0.6) << name << " is blank or nearly one colour";
        EXPECT_GT(stats[name].MeanLuma, 20.0) << name << " is nearly black";
    }
    // Compared with the battle picture of the same run, not with a fixed level: if the battle
    // averages 100, the menu and the end window must stay below 80. The loop above has stopped the
    // test if one of the pictures was missing, so these look-ups find real figures.
    EXPECT_LT(stats["pause.png"].MeanLuma, stats["battle.png"].MeanLuma * 0.8);
    EXPECT_LT(stats["end.png"].MeanLuma, stats["battle.png"].MeanLuma * 0.8);
}

TEST(Windowed, AStepThatCannotBeDoneExitsOneWithOneLineNamingIt) {
    if (!HaveDisplay()) {
        GTEST_SKIP() << "needs a display: scripts/test runs the tests under xvfb-run";
    }
    Scratch scratch;
    const fs::path script = scratch.Write("s.txt", "wait 1\nscene NoSuchScene 3\n");
    const ProgramResult run = RunIn(scratch, "--script " + Quoted(script) + " --size 320x180");
    EXPECT_EQ(run.ExitCode, 1);
    // The whole of standard error is compared, so a second line or a stray warning fails the test
    // too.
    EXPECT_EQ(run.Stderr, "valdrix: script " + script.string() +
                              ": line 2 (scene NoSuchScene 3): scene 'NoSuchScene' did not "
                              "become active within 3 frames\n");
}

// Has no display check: a bad script must be refused with exit code 2 whether or not a window
// could be opened.
TEST(Windowed, AMalformedScriptExitsTwoNamingItsLineAndStep) {
    Scratch scratch;
    const fs::path script = scratch.Write("bad.txt", "wait 3\n\nclack StartBtn\n");
    const ProgramResult run = RunIn(scratch, "--script " + Quoted(script));
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Stderr, "valdrix: script " + script.string() +
                              ": line 3 (clack StartBtn): unknown step 'clack'\n");
    const ProgramResult missing = RunIn(scratch, "--script " + Quoted(scratch.Path() / "none.txt"));
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Stderr.find("cannot read"), std::string::npos) << missing.Stderr;
}

TEST(Windowed, WindowOptionsAreCheckedLikeEveryOther) {
    Scratch scratch;
    // Sizes that are incomplete, have too many parts or are out of range, options that contradict
    // each other, and safe areas with three or five numbers instead of four, or with one out of
    // range.
    const char* cases[] = {
        "--size 1280",
        "--size 1280x",
        "--size x720",
        "--size 12x720",
        "--size 1280x720x2",
        "--size -1280x720",
        "--size 99999x720",
        "--headless --fullscreen",
        "--headless --script s.txt",
        "--replay r.replay --script s.txt",
        "--replay r.replay --battle-seconds 5",
        "--safe-area 44,0,44",
        "--safe-area 44,0,44,21,1",
        "--safe-area 44,-1,44,21",
        "--safe-area 44,0,9999,21",
        "--headless --safe-area 44,0,44,21",
    };
    for (const char* args : cases) {
        const ProgramResult run = RunIn(scratch, args);
        EXPECT_EQ(run.ExitCode, 2) << args;
        // One newline means one line of explanation, with no usage text after it.
        EXPECT_EQ(std::count(run.Stderr.begin(), run.Stderr.end(), '\n'), 1)
            << args << ": " << run.Stderr;
    }
}

TEST(Windowed, NoOpenGl33ExitsOneWithTheReason) {
    Scratch scratch;
    const fs::path script = scratch.Write("s.txt", "wait 1\n");
    // SDL's dummy video driver opens no OpenGL windows at all.
    const ProgramResult run =
        RunIn(scratch, "--script " + Quoted(script), "env SDL_VIDEODRIVER=dummy");
    // Exit code 1, not 2: the command line and the script are fine, but the machine cannot do what
    // they ask.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("valdrix: cannot start the game window: "), std::string::npos)
        << run.Stderr;
    EXPECT_NE(run.Stderr.find("OpenGL"), std::string::npos) << run.Stderr;
}

TEST(Windowed, WithoutADisplayAPlainLaunchPlaysHeadlessAndAScriptCannot) {
    Scratch scratch;
    // Clearing both variables is not enough, as SDL could pick another video driver; naming x11
    // makes it fail for want of a display.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11";
    const ProgramResult plain = RunIn(scratch, "", noDisplay);
    EXPECT_EQ(plain.ExitCode, 0) << plain.Stderr;
    // With a start position of 0, rfind can match at the very beginning and nowhere else, so this
    // checks how the output starts.
    EXPECT_EQ(
        plain.Stdout.rfind("valdrix: no display - playing one 30 s battle headless instead", 0), 0u)
        << plain.Stdout;
    EXPECT_NE(plain.Stdout.find("battle 1: place"), std::string::npos) << plain.Stdout;

    const fs::path script = scratch.Write("s.txt", "wait 1\n");
    const ProgramResult scripted = RunIn(scratch, "--script " + Quoted(script), noDisplay);
    // A script clicks and takes pictures, so falling back to the headless battle would pass over
    // its steps unnoticed; the run has to fail instead.
    EXPECT_EQ(scripted.ExitCode, 1);
    EXPECT_NE(scripted.Stderr.find("valdrix: --script needs a display"), std::string::npos)
        << scripted.Stderr;
}

}  // namespace
