// Press curves by name from the shared button configuration.
#include "game/ui/UICurveCfg.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace game {

namespace {

// Turns a JSON list into named curves and finds them again by name. The Load that takes a resource
// only fetches and parses the text; the one that takes JSON checks it and fills CurveDatas. Both
// drop the old records before they can fail, so after a failed load GetCurve finds nothing.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char can hold, hence the
               // cast.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const engine::AnimationCurve* UICurveCfg::GetCurve(const std::string& curveName) const {
    if (curveName.empty()) {
        return nullptr;
    }
    for (const CurveData& data : CurveDatas) {
        if (SameIgnoringCase(data.Name, curveName)) {
            // Points into CurveDatas, so it is valid only until the next Load clears that vector.
            return &data.Curve;
        }
    }
    return nullptr;
}

bool UICurveCfg::Load(const std::string& resource) {
    const auto text = engine::Resources::LoadText(resource);
    if (!text) {
        CurveDatas.clear();
        engine::Log().error("{}: missing; buttons have no press curves", resource);
        return false;
    }
    // Malformed text does not throw here: it gives a discarded value, which is no object, so the
    // other Load logs it and returns false.
    const auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    return Load(json, resource);
}

bool UICurveCfg::Load(const nlohmann::json& config, const std::string& source) {
    CurveDatas.clear();
    const auto section = config.is_object() ? config.find(kSection) : config.end();
    if (!config.is_object() || section == config.end() || !section->is_array()) {
        engine::Log().error("{}: '{}' is not a list; buttons have no press curves", source,
                            kSection);
        return false;
    }
    for (std::size_t i = 0; i < section->size(); ++i) {
        const nlohmann::json& record = (*section)[i];
        const auto name = record.is_object() ? record.find("Name") : record.end();
        const auto keys = record.is_object() ? record.find("Curve") : record.end();
        std::string error = "it needs a string Name and a Curve";
        engine::AnimationCurve curve;
        if (name != record.end() && name->is_string() && keys != record.end() &&
            engine::AnimationCurve::FromJson(*keys, curve, error)) {
            CurveDatas.push_back({name->get<std::string>(), std::move(curve)});
        } else {
            // The index is the record's place in the JSON list, which runs ahead of CurveDatas
            // once a record has been skipped.
            engine::Log().warn("{}: {}[{}] skipped: {}", source, kSection, i, error);
        }
    }
    // True even if the list was empty or every record was skipped.
    return true;
}

}  // namespace game
