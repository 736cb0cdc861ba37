// The kind of platform the game behaves as. The desktop build is a Linux player; the phone
// and other desktop kinds are a setting so their branches can run (and be tested) here.
#pragma once

namespace game {

enum class RuntimePlatform {
    LinuxPlayer,
    IPhonePlayer,
    Android,
    WindowsPlayer,
    OSXPlayer,
    WindowsEditor,
    OSXEditor,
    Other,
};

RuntimePlatform GetRuntimePlatform();
void SetRuntimePlatform(RuntimePlatform platform);

inline bool IsEditor(RuntimePlatform p) {
    return p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::OSXEditor;
}

}  // namespace game
