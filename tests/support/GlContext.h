// A hidden SDL window with a GL 3.3 core context for renderer tests. Needs a display (the test
// command runs the suite under Xvfb); `Ok()` is false without one and the test skips.
#pragma once

#include <string>

namespace testsupport {

class GlContext {
public:
    GlContext(int width = 320, int height = 240);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool Ok() const { return _ok; }
    const std::string& Why() const { return _why; }

private:
    void* _window = nullptr;
    void* _context = nullptr;
    bool _ok = false;
    std::string _why;
};

}  // namespace testsupport
