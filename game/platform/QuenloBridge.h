// The door to the maker's native library. The desktop build has none: the handle stays empty
// and calls through it are skipped; a phone port installs a loader that finds the library.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

// A native bridge object: calls a named method with text arguments.
class NativeBridgeObject {
public:
    virtual ~NativeBridgeObject() = default;
    virtual void Call(const std::string& method, const std::vector<std::string>& args) = 0;
};

class QuenloBridge {
public:
    static constexpr const char* kNativeClass = "QuenloSdk";
    // Finds the native class and calls its static "GetInstance"; none on the desktop.
    using Loader = std::function<std::shared_ptr<NativeBridgeObject>()>;

    static QuenloBridge& Instance();
    // The loader the next first access uses (phone ports, tests); none forgets the instance.
    static void SetLoader(Loader loader);

    // The native object, or nullptr when the platform has no native library.
    NativeBridgeObject* quenlobridgeHandle() const { return _handle.get(); }

private:
    static Loader& CurrentLoader();
    std::shared_ptr<NativeBridgeObject> _handle;
};

}  // namespace game
