// Replay text: per battle a header line, one line per frame and a seal line with the SHA-256 of
// the lines before it. Reading checks the version first, then every field, then the seal.
#include "game/battle/replay/BattleReplay.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "engine/crypto/Digest.h"

namespace game {

namespace {

using Json = nlohmann::ordered_json;

// Far beyond any loop's clamp: a longer step is damage, not a slow frame.
constexpr std::int64_t kMaxFrameNanos = 60'000'000'000;
// These bounds apply on reading only. WriteReplay writes whatever the battle holds, so a loop
// setting raised past one of them needs the bound raised here too, or the recording will not load.
constexpr int kMaxFixedSteps = 1000;
constexpr float kMaxTimeScale = 100.0f;
// The message in ReadHeader spells this number out, so the two change together.
constexpr std::size_t kStateHashDigits = 16;

// An indent of -1 keeps the value on one line, and JSON escapes a newline inside a name, so the
// reader can split the text at newlines.
std::string Dump(const Json& j) {
    // Names may hold ill-formed UTF-8; they are written replaced rather than failing the file.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The ordered JSON type keeps keys in the order they are set, so equal battles give equal bytes.
// The reader looks fields up by name, so their order matters only to the text.
Json HeaderOf(const BattleReplay& b) {
    Json clock;
    clock["time"] = b.Clock.Time;
    clock["unscaled_time"] = b.Clock.UnscaledTime;
    clock["fixed_accum_ns"] = b.Clock.FixedAccumNanos;
    clock["fixed_dt"] = b.Clock.FixedDeltaTime;
    clock["time_scale"] = b.Clock.TimeScale;
    clock["max_fixed_steps"] = b.Clock.MaxFixedStepsPerFrame;
    Json j;
    j["format"] = kReplayFormatName;
    j["version"] = kReplayFormatVersion;
    j["battle"] = b.Battle;
    j["run_seed"] = b.RunSeed;
    j["seed"] = b.Seed;
    j["hard_level"] = b.HardLevel;
    j["skin"] = b.SkinId;
    j["map"] = b.MapId;
    j["battle_seconds"] = b.BattleSeconds;
    j["master_autopilot"] = b.MasterAutopilot;
    j["master_name"] = b.MasterName;
    j["robot_names"] = b.RobotNames;
    j["clock"] = std::move(clock);
    // Tells the reader how many lines to take as frames before it expects the seal.
    j["frames"] = b.Frames.size();
    j["state_hash"] = b.StateHash;
    return j;
}

// --- reading -------------------------------------------------------------------------------

// A field check that failed; the reader turns it into one line naming the field.
struct FieldError {
    // Holds the reason without a line number; ReadBattle adds the header's line when it catches
    // this.
    std::string Why;
};

// The reference points into `object`, so it is valid only while that JSON value lives.
const Json& Field(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        throw FieldError{std::string("field '") + key + "' is missing"};
    }
    return *it;
}

// Reads a whole number in [lo, hi] without wrapping. A number written with a fraction, such as
// 3.0, is refused even though its value is whole.
template <class Int>
Int IntField(const Json& object, const char* key, Int lo, Int hi) {
    const Json& v = Field(object, key);
    if (!v.is_number_integer()) {
        throw FieldError{std::string("field '") + key + "' is not a whole number"};
    }
    // The cmp functions compare by mathematical value across signed and unsigned types. A run_seed
    // of -1 fails against the lower bound 0 instead of turning into a huge unsigned number.
    const auto inRange = [&](auto n) {
        return std::cmp_less_equal(lo, n) && std::cmp_less_equal(n, hi);
    };
    // The parser stores non-negative integers as unsigned and negative ones as signed. Each is
    // taken out in its own type, so seeds above the int64 range survive.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (inRange(u)) {
            return static_cast<Int>(u);
        }
    } else if (const auto s = v.get<std::int64_t>(); inRange(s)) {
        return static_cast<Int>(s);
    }
    throw FieldError{std::string("field '") + key + "' is out of range"};
}

double DoubleField(const Json& object, const char* key, double lo, double hi) {
    const Json& v = Field(object, key);
    if (!v.is_number()) {
        throw FieldError{std::string("field '") + key + "' is not a number"};
    }
    const double d = v.get<double>();
    // NaN is neither below `lo` nor above `hi`, so it takes the finiteness test to refuse it.
    if (!std::isfinite(d) || d < lo || d > hi) {
        throw FieldError{std::string("field '") + key + "' is out of range"};
    }
    return d;
}

// The range is checked on the double before narrowing, so the cast cannot overflow a float.
float FloatField(const Json& object, const char* key, float lo, float hi) {
    return static_cast<float>(DoubleField(object, key, lo, hi));
}

std::string StringField(const Json& object, const char* key) {
    const Json& v = Field(object, key);
    if (!v.is_string()) {
        throw FieldError{std::string("field '") + key + "' is not a text"};
    }
    return v.get<std::string>();
}

// Lowercase digits only: a hash in capitals is refused.
bool IsStateHash(const std::string& text) {
    if (text.size() != kStateHashDigits) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// The header's fields; the frame count comes back separately (the frames follow).
BattleReplay ReadHeader(const Json& j, std::size_t& frameCount) {
    // The first missing or bad field throws FieldError, so a half-read header never reaches the
    // caller. Keys that are not asked for are ignored, and format and version are already checked
    // by ReadBattle.
    BattleReplay b;
    b.Battle = IntField<int>(j, "battle", 1, std::numeric_limits<int>::max());
    b.RunSeed =
        IntField<std::uint64_t>(j, "run_seed", 0, std::numeric_limits<std::uint64_t>::max());
    b.Seed = IntField<std::uint64_t>(j, "seed", 0, std::numeric_limits<std::uint64_t>::max());
    // Level, skin and map take the whole int range; whether the game has such content is not
    // checked here.
    b.HardLevel = IntField<int>(j, "hard_level", std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max());
    b.SkinId =
        IntField<int>(j, "skin", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    b.MapId =
        IntField<int>(j, "map", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    b.BattleSeconds = FloatField(j, "battle_seconds", 0.0f, std::numeric_limits<float>::max());
    // FloatField lets its lower bound through, so zero is refused here. Testing the narrowed float
    // also catches a tiny value such as 1e-60, which passes the range as a double and then becomes
    // 0.
    if (!(b.BattleSeconds > 0.0f)) {
        throw FieldError{"field 'battle_seconds' is not above 0"};
    }
    const Json& autopilot = Field(j, "master_autopilot");
    if (!autopilot.is_boolean()) {
        throw FieldError{"field 'master_autopilot' is not true or false"};
    }
    b.MasterAutopilot = autopilot.get<bool>();
    b.MasterName = StringField(j, "master_name");
    const Json& names = Field(j, "robot_names");
    if (!names.is_array()) {
        throw FieldError{"field 'robot_names' is not a list"};
    }
    for (const Json& name : names) {
        if (!name.is_string()) {
            throw FieldError{"field 'robot_names' holds something other than a text"};
        }
        b.RobotNames.push_back(name.get<std::string>());
    }
    const Json& clock = Field(j, "clock");
    if (!clock.is_object()) {
        throw FieldError{"field 'clock' is not an object"};
    }
    const double maxTime = std::numeric_limits<double>::max();
    b.Clock.Time = DoubleField(clock, "time", 0.0, maxTime);
    b.Clock.UnscaledTime = DoubleField(clock, "unscaled_time", 0.0, maxTime);
    // A step shorter than a millisecond would stall the loop (or divide by zero in it).
    b.Clock.FixedDeltaTime = FloatField(clock, "fixed_dt", 0.001f, 1.0f);
    // The time left over may be at most one fixed step, so fixed_dt has to be read first. With
    // fixed_dt at 0.02 the limit is 20,000,000 nanoseconds.
    b.Clock.FixedAccumNanos = IntField<std::int64_t>(clock, "fixed_accum_ns", 0,
                                                     std::llround(b.Clock.FixedDeltaTime * 1e9));
    b.Clock.TimeScale = FloatField(clock, "time_scale", 0.0f, kMaxTimeScale);
    b.Clock.MaxFixedStepsPerFrame = IntField<int>(clock, "max_fixed_steps", 1, kMaxFixedSteps);
    // At least one frame is required. The upper bound is only that of the type; ReadBattle holds
    // the count against the text that is left.
    frameCount = IntField<std::size_t>(j, "frames", 1, std::numeric_limits<std::size_t>::max());
    b.StateHash = StringField(j, "state_hash");
    if (!IsStateHash(b.StateHash)) {
        throw FieldError{"field 'state_hash' is not 16 hexadecimal digits"};
    }
    return b;
}

// `scale`: the time scale of the frame before, which a frame keeps unless it names another.
std::optional<ReplayFrame> ReadFrame(std::string_view line, float scale) {
    // With exceptions off, bad JSON gives a discarded value, which is not an array and so is
    // refused by the next test.
    const Json j = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    if (!j.is_array() || j.size() < 3 || j.size() > 4 || !j[0].is_number_integer()) {
        return std::nullopt;
    }
    for (const Json& v : j) {
        if (!v.is_number()) {
            return std::nullopt;
        }
    }
    ReplayFrame f;
    if (j[0].is_number_unsigned()) {
        const auto u = j[0].get<std::uint64_t>();
        // Compared while still unsigned, so a number beyond the int64 range is refused before the
        // cast.
        if (u > static_cast<std::uint64_t>(kMaxFrameNanos)) {
            return std::nullopt;
        }
        f.Nanos = static_cast<std::int64_t>(u);
    } else {
        f.Nanos = j[0].get<std::int64_t>();
    }
    const double h = j[1].get<double>();
    const double v = j[2].get<double>();
    // After a frame at scale 0.5, the line [16666667,0.0,1.0] is also played at 0.5, while
    // [16666667,0.0,1.0,1.0] goes back to 1.
    const double s = j.size() == 4 ? j[3].get<double>() : static_cast<double>(scale);
    // The ranges are written as "not inside" so that NaN would fail them too. They are tested on
    // the doubles, before anything is narrowed.
    if (f.Nanos < 0 || f.Nanos > kMaxFrameNanos || !(h >= -1.0 && h <= 1.0) ||
        !(v >= -1.0 && v <= 1.0) || !(s >= 0.0 && s <= kMaxTimeScale)) {
        return std::nullopt;
    }
    f.Horizontal = static_cast<float>(h);
    f.Vertical = static_cast<float>(v);
    f.TimeScale = static_cast<float>(s);
    return f;
}

// The text as lines, each with the newline that ends it; a last line without one is cut short.
class Lines {
public:
    // Keeps a view, not a copy: the text must outlive this object and the lines it hands out.
    explicit Lines(std::string_view text) : _text(text) {}
    bool AtEnd() const { return _pos >= _text.size(); }
    // The 1-based number of the line last handed out, 0 before the first. Errors about a line not
    // yet read add 1.
    std::size_t Number() const { return _number; }
    // The next whole line without its newline; false at the end or when the text stops inside it.
    bool Next(std::string_view& line, std::string_view& withNewline) {
        if (AtEnd()) {
            return false;
        }
        const std::size_t end = _text.find('\n', _pos);
        // On failure nothing moves and the outputs stay as they were; the caller tells the two
        // cases apart with AtEnd. For "ab\ncd" the first call gives "ab" and "ab\n", and the
        // second fails at "cd".
        if (end == std::string_view::npos) {
            return false;
        }
        line = _text.substr(_pos, end - _pos);
        withNewline = _text.substr(_pos, end + 1 - _pos);
        _pos = end + 1;
        ++_number;
        return true;
    }
    // Newlines left: an upper bound on the lines still to come.
    std::size_t NewlinesLeft() const {
        std::size_t n = 0;
        for (std::size_t i = _pos; i < _text.size(); ++i) {
            n += _text[i] == '\n' ? 1 : 0;
        }
        return n;
    }

private:
    std::string_view _text;
    std::size_t _pos = 0;
    std::size_t _number = 0;
};

std::string At(std::size_t line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// One battle's block after its header line (already parsed): the error, or "" when read.
std::string ReadBattle(const Json& header, std::string_view headerWithNewline, Lines& lines,
                       BattleReplay& battle) {
    // Kept now because lines.Number() moves on as the frames are read.
    const std::size_t headerLine = lines.Number();
    const auto format = header.is_object() ? header.find("format") : header.end();
    // A line that failed to parse arrives as a discarded value; the is_object test refuses it
    // before the iterator is used.
    if (!header.is_object() || format == header.end() || *format != kReplayFormatName) {
        // A wrong first line means the file is something else, while a wrong later line follows a
        // battle that read well and so points to damage.
        return headerLine == 1 ? std::string("not a valdrix replay")
                               : At(headerLine, "expected the next battle's header (damaged?)");
    }
    // Judged before the other fields, so a file of another version is reported as such and not as
    // one with missing fields.
    const auto version = header.find("version");
    if (version == header.end() || !version->is_number_integer()) {
        return At(headerLine, "the replay's format version is missing");
    }
    if (*version != kReplayFormatVersion) {
        return "replay format version " + version->dump() + " is not the version " +
               std::to_string(kReplayFormatVersion) + " this valdrix plays";
    }
    std::size_t frameCount = 0;
    // Exceptions end here and become text, which is how ReadReplay keeps its promise not to throw
    // on bad fields.
    try {
        battle = ReadHeader(header, frameCount);
    } catch (const FieldError& e) {
        return At(headerLine, e.Why);
    } catch (const nlohmann::json::exception&) {
        return At(headerLine, "a field has the wrong type");
    }
    // Checked before anything is reserved: a count the text cannot hold is a cut.
    if (frameCount >= lines.NewlinesLeft()) {
        return At(headerLine, "the file ends before this battle's " + std::to_string(frameCount) +
                                  " frames and seal (cut short?)");
    }
    // The digest runs over the raw bytes, newlines included, just as WriteReplay hashed them.
    // Hashing rewritten values instead could differ from the file.
    engine::Sha256 digest;
    digest.Update(headerWithNewline.data(), headerWithNewline.size());
    battle.Frames.reserve(frameCount);
    std::string_view line, withNewline;
    for (std::size_t i = 0; i < frameCount; ++i) {
        lines.Next(line, withNewline);
        const auto frame = ReadFrame(
            line, battle.Frames.empty() ? battle.Clock.TimeScale : battle.Frames.back().TimeScale);
        if (!frame) {
            return At(lines.Number(), "not a frame [nanoseconds, horizontal, vertical(, scale)]");
        }
        digest.Update(withNewline.data(), withNewline.size());
        battle.Frames.push_back(*frame);
    }
    // The seal line is not added to the digest, since it holds the digest of the lines before it.
    lines.Next(line, withNewline);
    const Json seal = Json::parse(line.begin(), line.end(), nullptr, false);
    const auto sha = seal.is_object() ? seal.find("sha256") : seal.end();
    if (sha == seal.end() || !sha->is_string()) {
        return At(lines.Number(), "expected the battle's seal (damaged?)");
    }
    // Catches damage that still parses, such as one changed digit in a stick reading.
    if (sha->get<std::string>() != digest.FinalHex()) {
        return "battle " + std::to_string(battle.Battle) + " (lines " + std::to_string(headerLine) +
               "-" + std::to_string(lines.Number()) +
               ") does not match its seal: the file is damaged";
    }
    return {};
}

// The closing line after `battles` battles: the error, or "" when the file ends well there.
std::string CheckClosing(const Json& closing, std::size_t battles, const Lines& lines) {
    // ReadReplay calls this only for an object that has "end", so that lookup can be dereferenced
    // without a test.
    const auto count = closing.find("battles");
    if (closing.size() != 2 || *closing.find("end") != kReplayFormatName ||
        count == closing.end() || !count->is_number_unsigned() ||
        count->get<std::uint64_t>() != battles) {
        return At(lines.Number(), "the closing line does not count the " + std::to_string(battles) +
                                      " battles before it (damaged?)");
    }
    // Even a single blank line after the closing line counts as something following it.
    if (!lines.AtEnd()) {
        return At(lines.Number() + 1, "something follows the closing line (damaged?)");
    }
    return battles == 0 ? std::string("the replay holds no battle") : std::string();
}

}  // namespace

// A battle of two frames takes four lines: header, two frames, seal. One closing line follows the
// last battle.
std::string WriteReplay(const std::vector<BattleReplay>& battles) {
    std::string out;
    for (const BattleReplay& b : battles) {
        std::string block = Dump(HeaderOf(b)) + "\n";
        // Starts from the clock's scale, as ReadBattle does; both sides must agree on it. With the
        // clock at 1 and frames at 1, 0.5, 0.5, 1, only the second and fourth carry a scale.
        float scale = b.Clock.TimeScale;
        for (const ReplayFrame& f : b.Frames) {
            // Axes as the doubles they widen to: exact, so they read back as the same floats.
            Json frame = Json::array(
                {f.Nanos, static_cast<double>(f.Horizontal), static_cast<double>(f.Vertical)});
            if (f.TimeScale != scale) {
                frame.push_back(static_cast<double>(f.TimeScale));  // only where it changes
                scale = f.TimeScale;
            }
            block += Dump(frame) + "\n";
        }
        // Taken once the block is complete, over this battle's lines only, so each battle is
        // checked by itself.
        const std::string seal = engine::Sha256::HexOf(block);
        out += block;
        out += Dump(Json{{"sha256", seal}}) + "\n";
    }
    // The closing line: a file cut between two battles still shows it was cut.
    out += Dump(Json{{"end", kReplayFormatName}, {"battles", battles.size()}}) + "\n";
    return out;
}

// All or nothing: the loop ends at the closing line or at the first error, and one bad battle
// discards those read before it.
ReplayReadResult ReadReplay(std::string_view text) {
    ReplayReadResult result;
    if (text.empty()) {
        result.Error = "the file is empty";
        return result;
    }
    Lines lines(text);
    std::string_view line, withNewline;
    for (;;) {
        // Ending here means the text stopped exactly between two lines; stopping inside a line is
        // caught by the failed Next below.
        if (lines.AtEnd()) {
            result.Error = "the file stops after battle " + std::to_string(result.Battles.size()) +
                           " without its closing line (cut short?)";
            break;
        }
        if (!lines.Next(line, withNewline)) {
            result.Error = At(lines.Number() + 1, "the file ends inside this line (cut short?)");
            break;
        }
        const Json header = Json::parse(line.begin(), line.end(), nullptr, false);
        if (header.is_object() && header.contains("end") && lines.Number() > 1) {
            result.Error = CheckClosing(header, result.Battles.size(), lines);
            break;
        }
        BattleReplay battle;
        result.Error = ReadBattle(header, withNewline, lines, battle);
        if (!result.Error.empty()) {
            break;
        }
        // Reached only after the battle's seal has matched.
        result.Battles.push_back(std::move(battle));
    }
    if (!result.Error.empty()) {
        result.Battles.clear();
    }
    return result;
}

}  // namespace game
