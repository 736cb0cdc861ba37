// Model descriptions: the authored form, checked value by value.
//
//   {"Shadow": 0.45, "CullRadius": 1.2,
//    "Nodes": [
//      {"Name": "Body", "Position": [0, 0.3, 0],
//       "Parts": [{"Shape": "RoundedBox", "Size": [0.6, 0.5, 0.7], "Radius": 0.15,
//                  "Color": "#f2b134"},
//                 {"Shape": "Sphere", "Size": [0.12, 0.12, 0.06], "Position": [0.12, 0.1, 0.34],
//                  "Color": "#ffffff", "MirrorX": true}]},
//      {"Name": "Tool", "Parent": "Body", "Position": [0, 0, 0.4], "Rotation": [90, 0, 0],
//       "Parts": [{"Shape": "Cone", "Size": [0.25, 0.4, 0.25], "Segments": 8, "Flat": true,
//                  "Color": "#9aa3ad"}]}]}
//
// Shapes: Box, RoundedBox, Sphere, Icosphere, Cylinder, Cone, Capsule, Torus, Disc, Quad. A
// node may set "Blend" ("Alpha", "Additive"), "Opacity", "Emissive" and "Unlit".
#include "game/battle/view/ModelDesc.h"

#include <nlohmann/json.hpp>

#include "engine/resources/FieldReader.h"

#include <algorithm>
#include <cstdlib>

namespace game {

namespace {

// Turns a JSON model description into a `ModelDesc`, reporting each fault with its place in the
// description and keeping what is still usable. `ParseModelDesc` walks the nodes in order and
// hands their parts to `Reader::Part`, which uses `ParseColor` for colours; the reader and its
// caller share one error list. A bad part drops only itself, while a dropped node also takes with
// it the later nodes that name it as parent. The result is empty when the top value or node list
// has the wrong form, or when no node survives.
class Reader : public engine::FieldReader {
public:
    using FieldReader::FieldReader;

    // Returns true when the shape is known and the other fields read without a fault. On false
    // `out` may be half filled, so the caller must discard it.
    bool Part(const nlohmann::json& p, ModelPartDesc& out, const std::string& where) {
        if (!p.is_object()) {
            Error(where, "expected an object");
            return false;
        }
        static const std::pair<const char*, PrimitiveShape> kShapes[] = {
            {"Box", PrimitiveShape::Box},           {"RoundedBox", PrimitiveShape::RoundedBox},
            {"Sphere", PrimitiveShape::Sphere},     {"Icosphere", PrimitiveShape::Icosphere},
            {"Cylinder", PrimitiveShape::Cylinder}, {"Cone", PrimitiveShape::Cone},
            {"Capsule", PrimitiveShape::Capsule},   {"Torus", PrimitiveShape::Torus},
            {"Disc", PrimitiveShape::Disc},         {"Quad", PrimitiveShape::Quad}};
        const auto shape = p.find("Shape");
        bool known = false;
        if (shape != p.end() && shape->is_string()) {
            for (const auto& [n, s] : kShapes) {
                // Names must match exactly: "sphere" is an unknown shape.
                if (*shape == n) {
                    out.Primitive.Shape = s;
                    known = true;
                }
            }
        }
        if (!known) {
            Error(where + ".Shape",
                  "unknown shape " + (shape != p.end() ? shape->dump() : std::string("(none)")));
            return false;
        }
        PrimitiveDesc& d = out.Primitive;
        // The chain stops at the first field that fails, so a part with several bad fields reports
        // one per load.
        bool ok = Vec3(p, "Size", d.Size, where) && Vec3(p, "Position", out.Position, where) &&
                  Vec3(p, "Rotation", out.Rotation, where) &&
                  Number(p, "Segments", d.Segments, where) &&
                  Number(p, "Radius", d.Radius, where) && Number(p, "Top", d.Top, where) &&
                  Number(p, "Detail", d.Detail, where) && Number(p, "Jitter", d.Jitter, where) &&
                  Number(p, "Seed", d.Seed, where) && Flag(p, "Flat", d.Flat, where) &&
                  Flag(p, "MirrorX", out.MirrorX, where);
        if (!ok) {
            return false;
        }
        // Three is the fewest sides that close a ring: 2 becomes 3, and 100 becomes 48.
        d.Segments = std::clamp(d.Segments, 3, 48);
        // A missing colour keeps the default, but one that is present and malformed rejects the
        // whole part.
        if (const auto color = p.find("Color"); color != p.end()) {
            const auto c = ParseColor(*color);
            if (!c) {
                Error(where + ".Color",
                      "expected \"#rrggbb\" or [r, g, b], found " + color->dump());
                return false;
            }
            d.Color = *c;
        }
        return true;
    }
};

}  // namespace

// Takes "#rrggbb", "#rrggbbaa", or a list of three or four numbers from 0 to 1. It logs nothing,
// so callers can report the fault with their own key.
std::optional<glm::vec4> ParseColor(const nlohmann::json& value) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        // The length test comes first, so `s[0]` is never read from an empty string. The digit
        // test is needed because `strtoul` alone would stop quietly at a bad character.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
            return std::nullopt;
        }
        const unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
        const bool alpha = s.size() == 9;
        // Eight digits carry the alpha in the lowest byte: "#8cc63f80" splits into 8cc63f and 80,
        // an alpha of 128 / 255, about 0.5.
        const unsigned long rgb = alpha ? v >> 8 : v;
        return glm::vec4(static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                         static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                         static_cast<float>(rgb & 0xff) / 255.0f,
                         alpha ? static_cast<float>(v & 0xff) / 255.0f : 1.0f);
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4) &&
        std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_number(); })) {
        // Starting at 1 leaves a list of three numbers opaque.
        glm::vec4 c(1.0f);
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The scale is 0 to 1, so a list written as [255, 128, 0] saturates to [1, 1, 0].
            c[static_cast<int>(i)] = std::clamp(value[i].get<float>(), 0.0f, 1.0f);
        }
        return c;
    }
    return std::nullopt;
}

// A returned model may still have lost nodes or parts, so `errors` matters on success too.
std::optional<ModelDesc> ParseModelDesc(const nlohmann::json& values, const std::string& name,
                                        std::vector<std::string>& errors) {
    Reader r(name, errors);
    if (!values.is_object()) {
        r.Error("top", "expected a JSON object");
        return std::nullopt;
    }
    ModelDesc desc;
    desc.Name = name;
    r.Number(values, "Shadow", desc.ShadowRadius, "top");
    r.Number(values, "CullRadius", desc.CullRadius, "top");
    // A negative shadow becomes 0, and a cull radius of 0 becomes 0.1.
    desc.ShadowRadius = std::max(desc.ShadowRadius, 0.0f);
    desc.CullRadius = std::max(desc.CullRadius, 0.1f);
    const auto nodes = values.find("Nodes");
    if (nodes == values.end() || !nodes->is_array()) {
        r.Error("Nodes", "expected a list of nodes");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < nodes->size(); ++i) {
        const auto& n = (*nodes)[i];
        const std::string where = "Nodes[" + std::to_string(i) + "]";
        const auto nodeName = n.is_object() ? n.find("Name") : n.end();
        if (!n.is_object() || nodeName == n.end() || !nodeName->is_string() ||
            nodeName->get<std::string>().empty()) {
            r.Error(where, "expected an object with a \"Name\"");
            continue;
        }
        ModelNodeDesc node;
        node.Name = nodeName->get<std::string>();
        const std::string at = where + " (" + node.Name + ")";
        // Names must be unique because `Parent` refers to nodes by name; the earlier node wins.
        if (std::any_of(desc.Nodes.begin(), desc.Nodes.end(),
                        [&](const ModelNodeDesc& o) { return o.Name == node.Name; })) {
            r.Error(at, "a node of that name comes earlier");
            continue;
        }
        // Only nodes already accepted count as parents, so parents precede their children in the
        // result and no cycle can form. A node naming itself fails as well, since it isn't in the
        // list yet.
        if (const auto parent = n.find("Parent"); parent != n.end()) {
            const bool known =
                parent->is_string() &&
                std::any_of(desc.Nodes.begin(), desc.Nodes.end(),
                            [&](const ModelNodeDesc& o) { return *parent == o.Name; });
            if (!known) {
                r.Error(at + ".Parent", "no earlier node " + parent->dump());
                continue;
            }
            node.Parent = parent->get<std::string>();
        }
        if (!r.Vec3(n, "Position", node.Position, at) ||
            !r.Vec3(n, "Rotation", node.Rotation, at) || !r.Vec3(n, "Scale", node.Scale, at) ||
            !r.Number(n, "Opacity", node.Opacity, at) ||
            !r.Number(n, "Emissive", node.Emissive, at) || !r.Flag(n, "Unlit", node.Unlit, at)) {
            // A bad value here drops the whole node, including its parts.
            continue;
        }
        if (const auto blend = n.find("Blend"); blend != n.end()) {
            if (*blend == "Alpha") {
                node.Blend = ModelBlend::Alpha;
            } else if (*blend == "Additive") {
                node.Blend = ModelBlend::Additive;
            } else if (*blend != "Opaque") {
                // Unlike the fields above, an unknown blend is reported but the node stays, with
                // its default blend.
                r.Error(at + ".Blend", "expected \"Opaque\", \"Alpha\" or \"Additive\"");
            }
        }
        if (const auto parts = n.find("Parts"); parts != n.end()) {
            if (!parts->is_array()) {
                // The node is kept without parts and can still be the parent of others.
                r.Error(at + ".Parts", "expected a list");
            } else {
                for (std::size_t p = 0; p < parts->size(); ++p) {
                    // A fresh part each time, so values read before a fault do not leak into the
                    // next one.
                    ModelPartDesc part;
                    if (r.Part((*parts)[p], part, at + ".Parts[" + std::to_string(p) + "]")) {
                        node.Parts.push_back(part);
                    }
                }
            }
        }
        desc.Nodes.push_back(std::move(node));
    }
    // Reached with an empty list as well as when each node was rejected.
    if (desc.Nodes.empty()) {
        r.Error("Nodes", "no usable node");
        return std::nullopt;
    }
    return desc;
}

}  // namespace game
