// Reading authored JSON descriptions value by value: each fault becomes one line naming the
// description, the place in it and what was wrong, and the value keeps its default.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace engine {

class FieldReader {
public:
    // Lines go to `errors` as "<name>: <where>: <what>".
    FieldReader(std::string name, std::vector<std::string>& errors)
        : _name(std::move(name)), _errors(errors) {}

    void Error(const std::string& where, const std::string& what) {
        _errors.push_back(_name + ": " + where + ": " + what);
    }

    // Each reads `key` of `object` into `out` and answers false (with a line) when the value
    // has the wrong form; an absent key leaves `out` alone and answers true.
    template <class T>
    bool Number(const nlohmann::json& object, const char* key, T& out, const std::string& where) {
        const auto it = object.find(key);
        if (it == object.end()) {
            return true;
        }
        if (!it->is_number()) {
            Error(where + "." + key, "expected a number, found " + it->dump());
            return false;
        }
        out = it->get<T>();
        return true;
    }

    bool Flag(const nlohmann::json& object, const char* key, bool& out, const std::string& where) {
        const auto it = object.find(key);
        if (it == object.end()) {
            return true;
        }
        if (!it->is_boolean()) {
            Error(where + "." + key, "expected true or false, found " + it->dump());
            return false;
        }
        out = it->get<bool>();
        return true;
    }

    // [x, y, z], or one number for all three.
    bool Vec3(const nlohmann::json& object, const char* key, glm::vec3& out,
              const std::string& where) {
        const auto it = object.find(key);
        if (it == object.end()) {
            return true;
        }
        if (it->is_number()) {
            out = glm::vec3(it->get<float>());
            return true;
        }
        if (!Numbers(*it, 3)) {
            Error(where + "." + key, "expected [x, y, z], found " + it->dump());
            return false;
        }
        out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        return true;
    }

    // [from, to], or one number for both ends.
    bool Range(const nlohmann::json& object, const char* key, glm::vec2& out,
               const std::string& where) {
        const auto it = object.find(key);
        if (it == object.end()) {
            return true;
        }
        if (it->is_number()) {
            out = glm::vec2(it->get<float>());
            return true;
        }
        if (!Numbers(*it, 2)) {
            Error(where + "." + key, "expected a number or [from, to], found " + it->dump());
            return false;
        }
        out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        return true;
    }

    static bool Numbers(const nlohmann::json& value, std::size_t count) {
        return value.is_array() && value.size() == count &&
               std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_number(); });
    }

private:
    std::string _name;
    std::vector<std::string>& _errors;
};

}  // namespace engine
