// What the game asks of the desktop it runs on: to quit, and to open a web link in the user's
// browser. Links other than http and https are never opened; tests put a recorder in place of
// the browser.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Application {
public:
    using UrlOpener = std::function<bool(const std::string& url)>;

    // Asks the program to quit at the end of this frame (it saves, as on the close button).
    // Programs without a window ignore it.
    static void Quit();
    // Answers a pending quit request once and clears it.
    static bool TakeQuitRequest();
    static bool QuitRequested();

    // Opens `url` with the desktop's handler (xdg-open, not waited for). False (logged) for
    // anything but a well-formed http or https link, or when the handler cannot start.
    static bool OpenURL(const std::string& url);
    // Replaces the handler (empty: back to xdg-open). The check of the link stays.
    static void SetUrlOpener(UrlOpener opener);
};

}  // namespace engine
