// Script text: one step per line, '#' starts a comment, blank lines are skipped.
#include "engine/platform/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Turns script text into a list of typed steps, or into one error that names the line at fault.
// The text is cut at newlines, comments and outer blanks are removed, and the first word of what
// remains selects the step and how its arguments are read. The parsing helpers answer either a
// bool or a reason string that is empty on success, and the first failure discards the whole
// script. Nothing is carried out here: the steps are plain data for a player.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The views point into `s` and own nothing, so whatever outlives the line has to be copied, as
// ParseStep does for names.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') {
            ++i;
        }
        // Trailing blanks end the inner loops with nothing collected; without this test they would
        // add an empty word.
        if (i > start) {
            words.push_back(s.substr(start, i - start));
        }
    }
    return words;
}

bool ParseCount(std::string_view word, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be consumed, so "10x" is refused, as are negative numbers and values too
    // large for an int. `out` is untouched on failure, which lets callers preset a default.
    if (ec != std::errc{} || end != word.data() + word.size() || value < 0) {
        return false;
    }
    out = value;
    return true;
}

bool ParseCoordinate(std::string_view word, float& out) {
    // from_chars for floats is missing from some standard libraries we build with.
    std::string text(word);
    std::istringstream in(text);
    // The classic locale keeps '.' as the decimal point whatever locale the program runs under.
    in.imbue(std::locale::classic());
    float value = 0.0f;
    // Reading a number that fills the word runs into its end and sets eof; "12px" stops at the 'p'
    // and is refused.
    if (!(in >> value) || !in.eof() || !std::isfinite(value) || value < 0.0f) {
        return false;
    }
    out = value;
    return true;
}

// Expects a code point already checked by Unescape. The lead byte carries the top bits and each
// following byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Text with \uXXXX / \UXXXXXXXX escapes resolved; the reason when an escape is malformed.
std::string Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size() || (text[i + 1] != 'u' && text[i + 1] != 'U')) {
            out += text[i];
            continue;
        }
        const std::size_t digits = text[i + 1] == 'u' ? 4 : 8;
        if (i + 2 + digits > text.size()) {
            return "a \\u escape needs 4 hex digits (\\U 8)";
        }
        char32_t cp = 0;
        for (std::size_t d = 0; d < digits; ++d) {
            const char c = text[i + 2 + d];
            const int v = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (v < 0) {
                return "a \\u escape needs 4 hex digits (\\U 8)";
            }
            cp = cp * 16 + static_cast<char32_t>(v);
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return "escape names no character";
        }
        AppendUtf8(cp, out);
        i += 1 + digits;
    }
    return "";
}

// One line into one step; answers the reason when it cannot.
std::string ParseStep(std::string_view line, ScriptStep& step) {
    const std::vector<std::string_view> w = Words(line);
    // Needs at least one word; ParseScript guarantees it by skipping lines that are empty after
    // trimming.
    const std::string_view op = w[0];
    const std::size_t args = w.size() - 1;
    using Op = ScriptStep::Op;
    const auto key = [&](Op kind) -> std::string {
        if (args != 1) {
            return "expected one key name";
        }
        step.Kind = kind;
        step.KeyCode = KeyFromName(w[1]);
        return step.KeyCode == Key::Unknown ? "unknown key '" + std::string(w[1]) + "'" : "";
    };
    // Indexes two words without checking, so callers must test the argument count first.
    const auto point = [&](std::size_t first, glm::vec2& out) {
        return ParseCoordinate(w[first], out.x) && ParseCoordinate(w[first + 1], out.y);
    };
    if (op == "wait") {
        step.Kind = Op::Wait;
        return args == 1 && ParseCount(w[1], step.Frames) ? "" : "expected a number of frames";
    }
    if (op == "press") {
        return key(Op::Press);
    }
    if (op == "release") {
        return key(Op::Release);
    }
    if (op == "tap") {
        return key(Op::Tap);
    }
    if (op == "click") {
        step.Kind = Op::Click;
        // Two numbers are taken as a point before a name is considered: "click 40 80" is a
        // position, "click Start 80" a name with a limit. Name stays empty for a point, and that
        // is how the player tells the two apart.
        if (args == 2 && point(1, step.From)) {
            return "";
        }
        // Otherwise a name, and perhaps the most frames to wait for it.
        step.Frames = kDefaultClickWaitFrames;
        if (args == 1 || (args == 2 && ParseCount(w[2], step.Frames))) {
            step.Name = std::string(w[1]);
            return "";
        }
        return "expected an element name (and the most frames to wait for it) or pixel X Y";
    }
    if (op == "drag") {
        step.Kind = Op::Drag;
        step.Frames = kDefaultDragFrames;
        // The count is tested first, since `point` would otherwise read past the last word.
        if ((args != 4 && args != 5) || !point(1, step.From) || !point(3, step.To)) {
            return "expected pixel X1 Y1 X2 Y2 and an optional number of frames";
        }
        // The player divides by this number to place the pointer along the path, so 0 is refused.
        if (args == 5 && (!ParseCount(w[5], step.Frames) || step.Frames < 1)) {
            return "expected a number of frames of at least 1";
        }
        return "";
    }
    if (op == "scene") {
        step.Kind = Op::Scene;
        step.Frames = kDefaultSceneWaitFrames;
        if (args < 1 || args > 2 || (args == 2 && !ParseCount(w[2], step.Frames))) {
            return "expected a scene name and an optional number of frames";
        }
        step.Name = std::string(w[1]);
        return "";
    }
    if (op == "screenshot") {
        step.Kind = Op::Screenshot;
        // The rest of the line is the path, spaces included.
        const std::string_view rest = Trim(line.substr(line.find(op) + op.size()));
        if (rest.empty()) {
            return "expected a file path";
        }
        step.Path = std::filesystem::path(std::string(rest));
        return "";
    }
    if (op == "type") {
        step.Kind = Op::Type;
        // The rest of the line, spaces included; \uXXXX and \UXXXXXXXX write characters that
        // a script file would rather not hold raw (emoji, invisible ones).
        const std::string_view rest = Trim(line.substr(line.find(op) + op.size()));
        if (rest.empty()) {
            return "expected the text to type";
        }
        return Unescape(rest, step.Name);
    }
    return "unknown step '" + std::string(op) + "'";
}

}  // namespace

std::optional<Script> ParseScript(std::string_view text, std::string& error) {
    Script script;
    int number = 0;
    std::size_t start = 0;
    // With <= the empty remainder after a final newline gets one more pass, which is skipped as
    // blank. Empty text therefore gives a script without steps, not an error.
    while (start <= text.size()) {
        // The last line may lack a newline; find then answers npos, and min turns that into the
        // end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the numbers match those in a text
        // editor.
        ++number;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        line = Trim(line);
        if (line.empty()) {
            continue;
        }
        ScriptStep step;
        step.Line = number;
        step.Text = std::string(line);
        if (const std::string why = ParseStep(line, step); !why.empty()) {
            error = "line " + std::to_string(number) + " (" + step.Text + "): " + why;
            return std::nullopt;
        }
        script.Steps.push_back(std::move(step));
    }
    return script;
}

std::optional<Script> LoadScript(const std::filesystem::path& path, std::string& error) {
    // Binary mode leaves the line endings alone; Trim removes the '\r' of files written with CRLF.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), error);
}

}  // namespace engine
