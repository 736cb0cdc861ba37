// Effect descriptions:
//   {"Radius": 2,
//    "Bursts": [{"Count": 7, "Shape": "Ball" | "Cube", "Size": [0.06, 0.11],
//                "Colors": ["#7b5435", "#9c7048"], "Speed": [1.2, 2.4], "Up": [1.6, 3.0],
//                "Gravity": 9, "Life": [0.3, 0.5], "Spin": 540, "Glow": false}],
//    "Rings": [{"Color": "#ffe680", "Radius": [0.2, 1.5], "Life": 0.45, "Delay": 0}]}
// A number where a range is expected stands for both ends.
#include "game/battle/view/EffectDesc.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/resources/FieldReader.h"
#include "engine/resources/Resources.h"
#include "game/battle/view/ModelDesc.h"

namespace game {

namespace {

// Turns JSON effect descriptions into shared, read-only EffectDesc objects and caches them by
// path. LoadEffectDesc reads the text and passes the parsed value to ParseEffectDesc, which
// collects problems in an error list that the loader then logs. Most faults cost just the field or
// entry concerned, while a top level that is not an object yields null. Colours go through the
// Reader's own method, which leaves the output as it was when the value cannot be parsed.
class Reader : public engine::FieldReader {
public:
    using FieldReader::FieldReader;

    void Colour(const nlohmann::json& v, glm::vec4& out, const std::string& where) {
        if (const auto c = ParseColor(v)) {
            out = *c;
        } else {
            Error(where, "expected a colour, found " + v.dump());
        }
    }
};

}  // namespace

std::shared_ptr<const EffectDesc> ParseEffectDesc(const nlohmann::json& values,
                                                  const std::string& name,
                                                  std::vector<std::string>& errors) {
    Reader r(name, errors);
    if (!values.is_object()) {
        r.Error("top", "expected a JSON object");
        return nullptr;
    }
    auto desc = std::make_shared<EffectDesc>();
    desc->Name = name;
    r.Number(values, "Radius", desc->Radius, "top");
    // A Bursts value that is missing or not an array is passed over without an error, leaving the
    // effect with no bursts.
    if (const auto bursts = values.find("Bursts"); bursts != values.end() && bursts->is_array()) {
        for (std::size_t i = 0; i < bursts->size(); ++i) {
            const auto& b = (*bursts)[i];
            const std::string where = "Bursts[" + std::to_string(i) + "]";
            if (!b.is_object()) {
                r.Error(where, "expected an object");
                // Skips this entry alone; the index in later messages still matches the position
                // in the JSON list.
                continue;
            }
            ParticleBurstDesc burst;
            r.Number(b, "Count", burst.Count, where);
            // Bounds the particles one burst can ask for: 500 becomes 64 and -3 becomes 0.
            burst.Count = std::clamp(burst.Count, 0, 64);
            if (const auto shape = b.find("Shape"); shape != b.end()) {
                if (*shape == "Cube") {
                    burst.Cube = true;
                } else if (*shape != "Ball") {
                    // An unknown shape is reported, but the burst is kept with its default Cube
                    // value.
                    r.Error(where + ".Shape", "expected \"Ball\" or \"Cube\"");
                }
            }
            r.Range(b, "Size", burst.Size, where);
            r.Range(b, "Speed", burst.Speed, where);
            r.Range(b, "Up", burst.Up, where);
            r.Range(b, "Life", burst.Life, where);
            r.Number(b, "Gravity", burst.Gravity, where);
            r.Number(b, "Spin", burst.Spin, where);
            // A Glow that is not a boolean is ignored silently and the default stays.
            if (const auto glow = b.find("Glow"); glow != b.end() && glow->is_boolean()) {
                burst.Glow = glow->get<bool>();
            }
            if (const auto colors = b.find("Colors"); colors != b.end()) {
                // An authored list replaces the default colours instead of adding to them; without
                // the key the defaults remain.
                burst.Colors.clear();
                if (colors->is_array()) {
                    for (const auto& c : *colors) {
                        // A colour that fails to parse is reported and stays in the list as white,
                        // so the entries after it keep their positions.
                        glm::vec4 colour(1.0f);
                        r.Colour(c, colour, where + ".Colors");
                        burst.Colors.push_back(colour);
                    }
                }
                // Reached for an empty list or a value that is not an array; adding white means an
                // authored Colors key does not leave the burst without a colour.
                if (burst.Colors.empty()) {
                    r.Error(where + ".Colors", "expected a list of colours");
                    burst.Colors.push_back(glm::vec4(1.0f));
                }
            }
            desc->Bursts.push_back(std::move(burst));
        }
    }
    if (const auto rings = values.find("Rings"); rings != values.end() && rings->is_array()) {
        for (std::size_t i = 0; i < rings->size(); ++i) {
            const auto& g = (*rings)[i];
            const std::string where = "Rings[" + std::to_string(i) + "]";
            if (!g.is_object()) {
                r.Error(where, "expected an object");
                continue;
            }
            RingDesc ring;
            if (const auto c = g.find("Color"); c != g.end()) {
                r.Colour(*c, ring.Color, where + ".Color");
            }
            r.Range(g, "Radius", ring.Radius, where);
            r.Number(g, "Life", ring.Life, where);
            r.Number(g, "Delay", ring.Delay, where);
            desc->Rings.push_back(ring);
        }
    }
    return desc;
}

std::shared_ptr<const EffectDesc> LoadEffectDesc(const std::string& path) {
    static std::mutex mutex;
    // Allocated once and not deleted, so the cache stays usable while other static objects are
    // destroyed at exit.
    static auto* cache = new std::map<std::string, std::shared_ptr<const EffectDesc>>;
    // Held through loading and parsing, so two threads asking for the same path parse it once, and
    // requests for other paths wait as well.
    std::lock_guard lock(mutex);
    if (const auto it = cache->find(path); it != cache->end()) {
        return it->second;
    }
    std::shared_ptr<const EffectDesc> desc;
    if (!engine::Resources::Resolve(path).empty()) {
        const auto text = engine::Resources::LoadText(path);
        // With exceptions turned off, malformed JSON gives a discarded value. Like the null used
        // for unreadable text, it is not an object, so the parser reports it and returns null.
        const auto values = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        std::vector<std::string> errors;
        desc = ParseEffectDesc(values, path, errors);
        for (const std::string& e : errors) {
            engine::Log().error("effect {}", e);
        }
    }
    (*cache)[path] = desc;
    return desc;
}

}  // namespace game
