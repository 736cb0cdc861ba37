// Runs the built valdrix program from a test and reads what it printed.
#pragma once

#include <string>

namespace testsupport {

struct ProgramRun {
    int ExitCode = -1;  // -1 when it could not start or did not exit normally
    std::string Stdout;
};

// `args` are shell words after the program name; `stderrRedirect` says where stderr goes
// ("2>/dev/null", "2>&1" to read it with stdout, "2>'FILE'"); `env` goes before the program
// ("env -u DISPLAY SDL_VIDEODRIVER=dummy").
ProgramRun RunValdrix(const std::string& args, const std::string& stderrRedirect = "2>/dev/null",
                      const std::string& env = "");

}  // namespace testsupport
