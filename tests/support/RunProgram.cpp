#include "support/RunProgram.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace testsupport {

ProgramRun RunValdrix(const std::string& args, const std::string& stderrRedirect,
                      const std::string& env) {
    ProgramRun run;
    // A window run opens the sound device: SDL's dummy driver stands in for a sound card.
    const std::string command = env + " SDL_AUDIODRIVER=dummy " + std::string(VALDRIX_BINARY) +
                                " " + args + " " + stderrRedirect;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.Stdout.append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testsupport
