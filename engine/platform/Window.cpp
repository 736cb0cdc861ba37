// The process's current window (a null one until the program opens a real one).
#include "engine/platform/Window.h"

namespace engine {

namespace {
Window* g_window = nullptr;
}

Window& CurrentWindow() {
    static NullWindow fallback;
    return g_window != nullptr ? *g_window : fallback;
}

void SetCurrentWindow(Window* window) {
    g_window = window;
}

}  // namespace engine
