// Running test code as "nobody" in a forked child when the tests run as root.
#include "support/Unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace testing_support {

namespace {

// Runs a callback directly when the effective user is not root, and otherwise in a forked child
// that gives up root first. The child sends the callback's string back through a pipe, and its
// exit code tells whether it got that far. The parent reads the pipe to its end, then reaps the
// child and turns both into the result.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

bool PermissionsNeedAnotherUser() {
    return ::geteuid() == 0;
}

std::optional<std::string> RunWherePermissionsApply(const std::function<std::string()>& body) {
    if (!PermissionsNeedAnotherUser()) {
        return body();
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        return std::string("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::string("fork failed");
    }
    if (pid == 0) {
        ::close(fds[0]);
        // Groups go first: once setuid has given up root, setgroups and setgid would be refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(3);
        }
        WriteAll(fds[1], body());
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    // Reading comes before waitpid because a child blocked on a full pipe would never exit.
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The raw wait status, not the exit code: on Linux, exit code 1 shows as 256.
        return "the child running the check ended abnormally (status " + std::to_string(status) +
               ")" + (out.empty() ? "" : ": " + out);
    }
    return out;
}

}  // namespace testing_support
