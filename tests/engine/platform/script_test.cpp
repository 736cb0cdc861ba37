// Script files: every step's syntax, and malformed lines named by number and text.
#include "engine/platform/Script.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Op = ScriptStep::Op;

TEST(Script, EveryStepParsesWithItsArguments) {
    std::string error;
    const auto script = ParseScript(
        "# a comment line\n"
        "\n"
        "wait 120   # trailing comment\n"
        "press W\n"
        "release w\n"
        "tap Escape\n"
        "click StartBtn\n"
        "click 640 360.5\n"
        "click ReturnBtn 3000\n"
        "drag 10 20 300 400\n"
        "drag 10 20 300 400 30\n"
        "scene StartBattle\n"
        "scene Battle_Dev 900\n"
        "screenshot shots/start scene.png\r\n",
        error);
    // Asserted rather than expected, because `script` is dereferenced on the next line.
    ASSERT_TRUE(script) << error;
    const auto& s = script->Steps;
    ASSERT_EQ(s.size(), 12u);
    EXPECT_EQ(s[0].Kind, Op::Wait);
    EXPECT_EQ(s[0].Frames, 120);
    EXPECT_EQ(s[0].Line, 3);
    EXPECT_EQ(s[1].Kind, Op::Press);
    EXPECT_EQ(s[1].KeyCode, Key::W);
    EXPECT_EQ(s[2].Kind, Op::Release);
    // The text says "release w" in lower case and still gives the key that "press W" gives, so key
    // names ignore case here.
    EXPECT_EQ(s[2].KeyCode, Key::W);
    EXPECT_EQ(s[3].Kind, Op::Tap);
    EXPECT_EQ(s[3].KeyCode, Key::Escape);
    EXPECT_EQ(s[4].Kind, Op::Click);
    EXPECT_EQ(s[4].Name, "StartBtn");
    EXPECT_EQ(s[4].Frames, kDefaultClickWaitFrames);
    // Two numbers after "click" make a pixel click: the point goes to From and Name stays empty. A
    // name followed by one number, as in step 6, is an element with its own wait.
    EXPECT_TRUE(s[5].Name.empty());
    EXPECT_EQ(s[5].From, glm::vec2(640.0f, 360.5f));
    EXPECT_EQ(s[6].Name, "ReturnBtn");
    EXPECT_EQ(s[6].Frames, 3000);
    EXPECT_EQ(s[7].Kind, Op::Drag);
    // Four numbers leave the frames at the default; the fifth number of the next drag sets them to
    // 30.
    EXPECT_EQ(s[7].Frames, kDefaultDragFrames);
    EXPECT_EQ(s[7].To, glm::vec2(300.0f, 400.0f));
    EXPECT_EQ(s[8].Frames, 30);
    EXPECT_EQ(s[9].Kind, Op::Scene);
    EXPECT_EQ(s[9].Frames, kDefaultSceneWaitFrames);
    EXPECT_EQ(s[10].Name, "Battle_Dev");
    EXPECT_EQ(s[10].Frames, 900);
    EXPECT_EQ(s[11].Kind, Op::Screenshot);
    // The path is the rest of the line, so its inner space stays, while the carriage return of the
    // "\r\n" ending is dropped.
    EXPECT_EQ(s[11].Path, "shots/start scene.png");
    EXPECT_EQ(s[11].Line, 14);
}

TEST(Script, TypedTextKeepsItsSpacesAndResolvesEscapes) {
    std::string error;
    // Each doubled backslash reaches the parser as one. The first line has two spaces after the
    // step and one at the end; those go, and only the space between the words is kept.
    const auto script = ParseScript("type  Ann Lee \ntype \\U0001F600x\\u2702\\n\n", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->Steps.size(), 2u);
    EXPECT_EQ(script->Steps[0].Kind, ScriptStep::Op::Type);
    EXPECT_EQ(script->Steps[0].Name, "Ann Lee");
    // An emoji, x, the scissors sign; an escape that is not \u or \U stays as written.
    EXPECT_EQ(script->Steps[1].Name, "\xF0\x9F\x98\x80x\xE2\x9C\x82\\n");
}

TEST(Script, AnEmptyScriptHasNoSteps) {
    std::string error;
    const auto script = ParseScript("# nothing to do\n\n", error);
    // A script without steps is a success with an empty list, unlike a malformed one, which gives
    // no script at all.
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->Steps.empty());
}

#define CLICK_USAGE "expected an element name (and the most frames to wait for it) or pixel X Y"

TEST(Script, AMalformedLineIsNamedByNumberAndStep) {
    const struct {
        const char* Text;
        const char* Error;
    } cases[] = {
        {"wait", "line 1 (wait): expected a number of frames"},
        {"wait -3", "line 1 (wait -3): expected a number of frames"},
        {"wait 2.5", "line 1 (wait 2.5): expected a number of frames"},
        {"wait 1 2", "line 1 (wait 1 2): expected a number of frames"},
        {"press Foo", "line 1 (press Foo): unknown key 'Foo'"},
        {"release", "line 1 (release): expected one key name"},
        {"tap A B", "line 1 (tap A B): expected one key name"},
        {"click", "line 1 (click): " CLICK_USAGE},
        {"click 10 -4", "line 1 (click 10 -4): " CLICK_USAGE},
        {"click 10 nan", "line 1 (click 10 nan): " CLICK_USAGE},
        {"click Btn soon", "line 1 (click Btn soon): " CLICK_USAGE},
        {"click Btn 1 2", "line 1 (click Btn 1 2): " CLICK_USAGE},
        {"drag 1 2 3",
         "line 1 (drag 1 2 3): expected pixel X1 Y1 X2 Y2 and an optional number "
         "of frames"},
        {"drag 1 2 3 4 0", "line 1 (drag 1 2 3 4 0): expected a number of frames of at least 1"},
        {"scene", "line 1 (scene): expected a scene name and an optional number of frames"},
        {"scene A b",
         "line 1 (scene A b): expected a scene name and an optional number of "
         "frames"},
        {"screenshot", "line 1 (screenshot): expected a file path"},
        {"type", "line 1 (type): expected the text to type"},
        {"type a\\u12", "line 1 (type a\\u12): a \\u escape needs 4 hex digits (\\U 8)"},
        {"type \\uD800", "line 1 (type \\uD800): escape names no character"},
        {"jump 3", "line 1 (jump 3): unknown step 'jump'"},
        {"# header\n\nwait 1\n  presss W  ", "line 4 (presss W): unknown step 'presss'"},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so a message left by an earlier row cannot pass for this one's.
        std::string error;
        EXPECT_FALSE(ParseScript(c.Text, error)) << c.Text;
        EXPECT_EQ(error, c.Error);
    }
}

TEST(Script, AFileThatCannotBeReadIsAnError) {
    std::string error;
    EXPECT_FALSE(LoadScript("/nonexistent/valdrix/script.txt", error));
    EXPECT_EQ(error, "cannot read /nonexistent/valdrix/script.txt");
}

}  // namespace
}  // namespace engine
