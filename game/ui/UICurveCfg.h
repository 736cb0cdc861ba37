// The named press curves of buttons: a button asks for a curve by name ("Normal") and gets the
// scale over time to follow while pressed. The records live in the "CurveDatas" section of the
// shared button configuration "Fixed/UIButtonCfg"; other sections belong to other readers.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/anim/Curve.h"
#include "engine/scene/Component.h"

namespace game {

struct CurveData {
    std::string Name;
    engine::AnimationCurve Curve;
};

class UICurveCfg : public engine::Component {
public:
    static constexpr const char* kResource = "Fixed/UIButtonCfg";
    static constexpr const char* kSection = "CurveDatas";

    std::vector<CurveData> CurveDatas;

    // The curve of the first record whose name matches ignoring case; none for an empty or
    // unknown name.
    const engine::AnimationCurve* GetCurve(const std::string& curveName) const;

    // Replaces the records with those of the resource. False (logged) when the resource is
    // missing or its section is not a list; a record that cannot be read is skipped (logged).
    bool Load(const std::string& resource = kResource);
    bool Load(const nlohmann::json& config, const std::string& source);
};

}  // namespace game
