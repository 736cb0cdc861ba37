// Quit requests and link opening through xdg-open.
#include "engine/platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/Http.h"

// Holds two process-wide pieces of state behind static methods: a pending quit flag and a
// replaceable link opener. Quitting only raises the flag, which the frame loop collects later. A
// link must pass the web-link check before it reaches the installed opener or, without one, a
// newly spawned xdg-open.
extern char** environ;

namespace engine {

namespace {

std::atomic<bool>& QuitFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

Application::UrlOpener& Opener() {
    static Application::UrlOpener opener;
    return opener;
}

bool XdgOpen(const std::string& url) {
    std::vector<char*> args = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()),
                               nullptr};
    pid_t pid = -1;
    // The link travels as one argument with no shell parsing the command, so an & or a space
    // cannot split it.
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, args.data(), environ) != 0) {
        Log().error("cannot open a link: xdg-open is missing");
        return false;
    }
    // Reaped in the background: the browser may take its time and the game does not wait.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

}  // namespace

void Application::Quit() {
    QuitFlag() = true;
}

bool Application::TakeQuitRequest() {
    // Reads and clears in one atomic step, so a request is answered exactly once.
    return QuitFlag().exchange(false);
}

bool Application::QuitRequested() {
    return QuitFlag();
}

bool Application::OpenURL(const std::string& url) {
    if (!net::IsWebLink(url)) {
        Log().warn("link refused (only http and https are opened): '{}'", url.substr(0, 200));
        return false;
    }
    return Opener() ? Opener()(url) : XdgOpen(url);
}

void Application::SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

}  // namespace engine
