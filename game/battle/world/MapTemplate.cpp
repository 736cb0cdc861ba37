// Map template data: checked parsing and the non-terrain objects of a map.
#include "game/battle/world/MapTemplate.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/Resources.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DTreeUnit.h"

namespace game {

namespace {

using nlohmann::json;

// Reads optional fields with defaults; a present but wrong value is a template error.
class Reader {
public:
    Reader(const std::string& name) : _name(name) {}
    bool Ok() const { return _ok; }
    // Logs the fault and marks the read as failed without stopping it, so one pass can report
    // several faults. ParseMapTemplate looks at the mark at its end and then drops the whole
    // template.
    void Fail(const std::string& what) {
        engine::Log().error("map template {}: {}", _name, what);
        _ok = false;
    }

    // A missing key, or a `j` that is no object, gives `def` without testing it against the
    // bounds. A key that is present with a JSON null is a fault. Both bounds are allowed values.
    float Float(const json& j, const char* key, float def, float lo, float hi) {
        if (!j.is_object() || !j.contains(key)) {
            return def;
        }
        const json& v = j[key];
        // The type test has to come first, as get<double> throws on a non-number. The range is
        // compared in double, before the value is narrowed to float.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo ||
            v.get<double>() > hi) {
            Fail(std::string(key) + " must be a number in [" + std::to_string(lo) + ", " +
                 std::to_string(hi) + "]");
            return def;
        }
        return v.get<float>();
    }
    int Int(const json& j, const char* key, int def, int lo, int hi) {
        if (!j.is_object() || !j.contains(key)) {
            return def;
        }
        const json& v = j[key];
        // A number written as 10.0 is stored as floating point and fails here. The comparison in
        // long long makes 5000000000 fail the range test instead of wrapping when cut down to int.
        if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi) {
            Fail(std::string(key) + " must be an integer in [" + std::to_string(lo) + ", " +
                 std::to_string(hi) + "]");
            return def;
        }
        return v.get<int>();
    }
    bool Bool(const json& j, const char* key, bool def) {
        if (!j.is_object() || !j.contains(key)) {
            return def;
        }
        // Strict on type: 1 or "true" in the file is a fault, not a true value.
        if (!j[key].is_boolean()) {
            Fail(std::string(key) + " must be true or false");
            return def;
        }
        return j[key].get<bool>();
    }
    std::string String(const json& j, const char* key, const std::string& def = {}) {
        if (!j.is_object() || !j.contains(key)) {
            return def;
        }
        if (!j[key].is_string()) {
            Fail(std::string(key) + " must be a string");
            return def;
        }
        return j[key].get<std::string>();
    }
    // The bounds apply to each component separately. One bad component discards the whole vector
    // and returns `def`, so a half-read position is never passed on.
    glm::vec3 Vec3(const json& j, const char* key, glm::vec3 def, float lo = -1e4f,
                   float hi = 1e4f) {
        if (!j.is_object() || !j.contains(key)) {
            return def;
        }
        const json& v = j[key];
        if (!v.is_array() || v.size() != 3) {
            Fail(std::string(key) + " must be [x, y, z]");
            return def;
        }
        glm::vec3 out;
        for (int i = 0; i < 3; ++i) {
            if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) ||
                v[i].get<double>() < lo || v[i].get<double>() > hi) {
                Fail(std::string(key) + " holds a value out of range");
                return def;
            }
            out[i] = v[i].get<float>();
        }
        return out;
    }
    // Returns a reference into `j`, or to a static empty list that outlives the call, so callers
    // can loop over the result directly. The parsed document must stay alive as long as the
    // reference is used.
    const json& Array(const json& j, const char* key) {
        static const json empty = json::array();
        if (!j.is_object() || !j.contains(key)) {
            return empty;
        }
        if (!j[key].is_array()) {
            Fail(std::string(key) + " must be a list");
            return empty;
        }
        return j[key];
    }
    // The empty object for a missing section makes the field readers fall back to their defaults,
    // so a section can be left out without special handling by the caller.
    const json& Object(const json& j, const char* key) {
        static const json empty = json::object();
        if (!j.is_object() || !j.contains(key)) {
            return empty;
        }
        if (!j[key].is_object()) {
            Fail(std::string(key) + " must be an object");
            return empty;
        }
        return j[key];
    }

private:
    std::string _name;
    // Goes false at the first fault and is not set back, so a Reader serves one template only.
    bool _ok = true;
};

// A layer left out of the template comes out with these defaults: blocks of size 1, depth 1, a
// collider and no trigger.
TerrainLayerSettings ReadLayer(Reader& r, const json& j) {
    TerrainLayerSettings s;
    s.BlockMat = r.String(j, "BlockMat");
    s.BlockSize = r.Float(j, "BlockSize", 1.0f, 0.01f, 100.0f);
    s.SimplifyEpsilonPercent = r.Float(j, "SimplifyEpsilonPercent", 0.0f, 0.0f, 50.0f);
    s.Depth = r.Float(j, "Depth", 1.0f, 0.001f, 100.0f);
    s.IsNeedPhyCollider = r.Bool(j, "IsNeedPhyCollider", true);
    s.IsNeedPhyTrigger = r.Bool(j, "IsNeedPhyTrigger", false);
    s.IsSurface = r.Bool(j, "IsSurface", false);
    s.IsSyncData = r.Bool(j, "IsSyncData", false);
    s.Position = r.Vec3(j, "Position", glm::vec3(0.0f));
    return s;
}

MapVolume ReadVolume(Reader& r, const json& j, const std::string& defaultName) {
    MapVolume v;
    v.Name = r.String(j, "Name", defaultName);
    v.Center = r.Vec3(j, "Center", glm::vec3(0.0f));
    // The positive lower bound keeps a volume's box from being flat or inverted.
    v.Size = r.Vec3(j, "Size", glm::vec3(1.0f), 0.001f, 1e4f);
    return v;
}

PropPlacement ReadProp(Reader& r, const json& j) {
    PropPlacement p;
    p.Model = r.String(j, "Model");
    p.Position = r.Vec3(j, "Position", glm::vec3(0.0f));
    p.Yaw = r.Float(j, "Yaw", 0.0f, -3600.0f, 3600.0f);
    p.Scale = r.Float(j, "Scale", 1.0f, 0.001f, 1000.0f);
    return p;
}

// Turns about the vertical axis; angleAxis wants radians. A yaw of 90 takes +z to +x.
glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

engine::GameObject* Volume(engine::GameObject& root, const MapVolume& v, bool trigger) {
    engine::GameObject* o = engine::GameObject::Create(v.Name, &root);
    o->GetTransform().SetLocalPosition(v.Center);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize(v.Size);
    box->SetIsTrigger(trigger);
    return o;
}

}  // namespace

// Faults come in two grades. Those passed to Fail reject the whole template, while an undefined
// tree kind, a tree off the ground or an undefined track name is logged and only that entry is
// skipped.
std::optional<MapTemplateData> ParseMapTemplate(const json& values, const std::string& name) {
    Reader r(name);
    if (!values.is_object()) {
        r.Fail("the template is not a JSON object");
        return std::nullopt;
    }
    MapTemplateData d;
    d.MapWidth = r.Float(values, "MapWidth", 100.0f, 0.01f, 1e4f);
    d.MapHeight = r.Float(values, "MapHeight", 100.0f, 0.01f, 1e4f);
    d.XCnt = r.Int(values, "XCnt", 10, 1, MaxBlocksPerSide);
    d.ZCnt = r.Int(values, "ZCnt", 10, 1, MaxBlocksPerSide);
    d.TopLayer = ReadLayer(r, r.Object(values, "TopLayer"));
    d.MidLayer = ReadLayer(r, r.Object(values, "MidLayer"));
    d.Bottom = ReadVolume(r, r.Object(values, "Bottom"), "地底层");
    for (const json& v : r.Array(values, "DeadTriggers")) {
        d.DeadTriggers.push_back(ReadVolume(r, v, "DeadTrigger"));
    }
    // Kinds must be read before the trees, which look up their kind and inherit its level.
    for (const auto& [kind, j] : r.Object(values, "TreeKinds").items()) {
        TreeKind k;
        k.Model = r.String(j, "Model");
        k.LvId = r.Int(j, "LvId", 1, 1, 1000);
        k.Mass = r.Float(j, "Mass", 5.0f, 0.01f, 1e5f);
        k.Size = r.Vec3(j, "Size", k.Size, 0.01f, 100.0f);
        d.TreeKinds[kind] = k;
    }
    // The ground's extent follows from the middle layer's blocks, not from MapWidth and MapHeight:
    // 10 blocks of size 1 accept tree positions from 0 to 10, both ends included.
    const float fieldX = d.XCnt * d.MidLayer.BlockSize;
    const float fieldZ = d.ZCnt * d.MidLayer.BlockSize;
    for (const json& j : r.Array(values, "Trees")) {
        TreePlacement t;
        t.Kind = r.String(j, "Kind");
        t.Position = r.Vec3(j, "Position", glm::vec3(0.0f));
        t.Yaw = r.Float(j, "Yaw", 0.0f, -3600.0f, 3600.0f);
        auto kind = d.TreeKinds.find(t.Kind);
        // Skipping here also upholds what BuildMapExtras needs: each kept tree names a kind that
        // exists.
        if (kind == d.TreeKinds.end()) {
            engine::Log().error("map template {}: tree kind '{}' is not defined; tree skipped",
                                name, t.Kind);
            continue;
        }
        // The tree's own level wins over its kind's. With a kind of level 3, a tree without LvId
        // gets 3 and one with LvId 5 gets 5.
        t.LvId = r.Int(j, "LvId", kind->second.LvId, 1, 1000);
        // A tree off the ground would drop into the death volume at the first step.
        if (t.Position.x < 0 || t.Position.z < 0 || t.Position.x > fieldX ||
            t.Position.z > fieldZ) {
            engine::Log().error("map template {}: tree at ({}, {}) is off the ground; skipped",
                                name, t.Position.x, t.Position.z);
            continue;
        }
        d.Trees.push_back(t);
    }
    for (const auto& [track, j] : r.Object(values, "TrackTemplates").items()) {
        d.TrackTemplates[track] = {r.String(j, "Model"), r.Float(j, "Scale", 1.0f, 0.001f, 100.0f)};
    }
    for (const json& j : r.Array(values, "TrackUnitTemplateList")) {
        // The string test guards the get, which would throw on another type. Names are checked
        // against TrackTemplates, so that section has to be read first. Repeated names are kept.
        if (!j.is_string() || !d.TrackTemplates.count(j.get<std::string>())) {
            engine::Log().error("map template {}: track template {} is not defined; skipped", name,
                                j.dump());
            continue;
        }
        d.TrackUnitTemplateList.push_back(j.get<std::string>());
    }
    for (const json& j : r.Array(values, "Decorations")) {
        d.Decorations.push_back(ReadProp(r, j));
    }
    for (const json& j : r.Array(values, "DecalLayer")) {
        d.DecalLayer.push_back(ReadProp(r, j));
    }
    // One layer with colliders is enough; the template fails only when both have them switched
    // off.
    if (!d.MidLayer.IsNeedPhyCollider && !d.TopLayer.IsNeedPhyCollider) {
        r.Fail("no terrain layer has collision meshes: nothing could stand on the map");
    }
    if (d.DeadTriggers.empty()) {
        r.Fail("no DeadTrigger: diggers leaving the field would fall forever");
    }
    // Tested only after all sections are read, so the log lists faults from the whole template
    // before it is rejected.
    if (!r.Ok()) {
        return std::nullopt;
    }
    return d;
}

std::optional<MapTemplateData> LoadMapTemplate(const std::string& path) {
    const auto text = engine::Resources::LoadText(path);
    if (!text) {
        engine::Log().error("map template {}: not found", path);
        return std::nullopt;
    }
    // The false turns off parse exceptions: malformed text yields a discarded value, which the
    // next test catches.
    json values = json::parse(*text, nullptr, false);
    if (values.is_discarded()) {
        engine::Log().error("map template {}: not valid JSON", path);
        return std::nullopt;
    }
    // The path doubles as the template's name in log messages.
    return ParseMapTemplate(values, path);
}

// Builds everything under `root`, so template positions are local to it. Returns the decal parent,
// which exists even with no decals, so the caller can switch that group without touching the
// decorations.
engine::GameObject* BuildMapExtras(engine::GameObject& root, const MapTemplateData& data) {
    // The bottom is a solid box, while the death volumes below are triggers that bodies pass
    // through.
    Volume(root, data.Bottom, false);
    for (const MapVolume& v : data.DeadTriggers) {
        Volume(root, v, true);
    }
    for (const TreePlacement& t : data.Trees) {
        // at() throws on an unknown kind; data from ParseMapTemplate holds none, and data put
        // together by hand must keep to the same rule.
        const TreeKind& kind = data.TreeKinds.at(t.Kind);
        engine::GameObject* o = engine::GameObject::Create("Tree_" + t.Kind, &root);
        o->GetTransform().SetLocalPosition(t.Position);
        o->GetTransform().SetLocalRotation(Yaw(t.Yaw));
        // Components before the body: the collider finds its Rigidbody when it is enabled.
        o->AddComponent<engine::Rigidbody>()->SetMass(kind.Mass);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->SetSize(kind.Size);
        // Raises the box by half its height so that its underside sits at the tree's position: a
        // height of 4 puts the centre at 2 and the box spans 0 to 4.
        box->SetCenter({0, kind.Size.y * 0.5f, 0});
        // Takes the placement's level, not the kind's, because parsing has already settled which
        // one applies.
        o->AddComponent<DTreeUnit>()->LvId = t.LvId;
    }
    engine::GameObject* decor = engine::GameObject::Create("Decoration", &root);
    for (const PropPlacement& p : data.Decorations) {
        // The model is recorded only as the object's name; no mesh is loaded or attached here.
        engine::GameObject* o = engine::GameObject::Create(p.Model, decor);
        o->GetTransform().SetLocalPosition(p.Position);
        o->GetTransform().SetLocalRotation(Yaw(p.Yaw));
        o->GetTransform().SetLocalScale(glm::vec3(p.Scale));
    }
    // Decals get a parent of their own, apart from the decorations, so they can be hidden as one.
    engine::GameObject* decals = engine::GameObject::Create("DecalLayer", &root);
    for (const PropPlacement& p : data.DecalLayer) {
        engine::GameObject* o = engine::GameObject::Create(p.Model, decals);
        o->GetTransform().SetLocalPosition(p.Position);
        o->GetTransform().SetLocalRotation(Yaw(p.Yaw));
        o->GetTransform().SetLocalScale(glm::vec3(p.Scale));
    }
    return decals;
}

}  // namespace game
