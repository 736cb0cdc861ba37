// Loads authored tables by resource path ("Cfgs/ActorAttrCfg" -> assets/Cfgs/ActorAttrCfg.json).
// A table that is missing, not valid JSON or holds a field of the wrong type is reported in
// one error line naming the file and the problem; the caller gets the table's defaults.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "game/config/CfgReader.h"

namespace game {

// The parsed JSON of the table at `path`, or none with `error` set to the one-line reason.
// `source` receives the name used in messages ("Cfgs/X (/full/path/X.json)").
std::optional<nlohmann::json> ReadCfgJson(const std::string& path, std::string& source,
                                          std::string& error);

// Reads `json` as a table of type T; false with the one-line reason in `error` (prefixed
// by `source`) when a field has the wrong type.
template <class T>
bool ReadCfg(const std::string& source, const nlohmann::json& json, T& out, std::string& error) {
    CfgReader reader(source);
    reader.Object(json, [&] { out.Read(reader); });
    if (reader.Failed()) {
        error = reader.Error();
        return false;
    }
    return true;
}

// Fills `out` from the table at `path` (default: the table's own path). On failure `out`
// holds a fresh default table, the problem is logged once and returned in `error`.
template <class T>
bool LoadCfg(T& out, const std::string& path = std::string(T::Path), std::string* error = nullptr) {
    std::string source;
    std::string problem;
    T table{};
    if (auto json = ReadCfgJson(path, source, problem)) {
        ReadCfg(source, *json, table, problem);
    }
    if (!problem.empty()) {
        engine::Log().error("{}", problem);
        if (error != nullptr) {
            *error = problem;
        }
        out = T{};
        return false;
    }
    out = std::move(table);
    return true;
}

}  // namespace game
