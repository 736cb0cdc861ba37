// Blocking HTTPS requests (GET, and POST with a body) on libcurl with the safety settings every
// caller gets: certificate checks always on, connect and total time-outs, a low-speed abort, a
// body cap, https only (plain http only to a loopback address, and only when the caller allows
// it), a redirect cap.
#pragma once

#include <cstddef>
#include <string>

namespace engine::net {

enum class HttpMethod { Get, Post };

struct HttpRequest {
    std::string Url;
    HttpMethod Method = HttpMethod::Get;
    // Sent as the request body when not empty (a GET carries it too, for services that ask
    // for one). 307 and 308 redirects send it again; 301, 302 and 303 continue with a bare GET.
    std::string Body;
    // The "Content-Type" header of the body; none when empty.
    std::string ContentType;
    long TimeoutMs = 10000;        // whole exchange, redirects included
    long ConnectTimeoutMs = 5000;  // per connection
    size_t MaxBodyBytes = 64 * 1024;
    int MaxRedirects = 3;
    std::string UserAgent;
    // "name=value; name2=value2", sent as given to the URL's own host (scheme and port); a
    // redirect to anywhere else goes without them.
    std::string Cookies;
    // Extra trust anchors (PEM). Empty: the system's CA bundle.
    std::string CaFile;
    // Plain http to 127.0.0.0/8 or ::1; for test peers only.
    bool AllowLoopbackHttp = false;
    bool UseHttp10 = false;
};

struct HttpResponse {
    bool Ok = false;    // a 2xx answer within every limit
    long Status = 0;    // last HTTP status seen, 0 when none
    std::string Body;   // empty unless Ok
    std::string Error;  // a time-out, wherever it struck, reads "timed out (...)"
    std::string FinalUrl;
};

HttpResponse HttpSend(const HttpRequest& request);
// Sets up libcurl and TLS for the process (once; HttpSend does it too). Their clean-up runs at
// exit, so an object that keeps requesting threads for the life of the process calls this
// before it starts them: it then goes, its threads ended, before that clean-up.
void PrepareHttp();
// HttpSend with the method forced to GET.
HttpResponse HttpGet(const HttpRequest& request);

// Whether `url` may be fetched at all: https anywhere, http only to a loopback literal when
// `allowLoopbackHttp`. `why` receives the reason for a refusal.
bool IsAllowedUrl(const std::string& url, bool allowLoopbackHttp, std::string* why);

// Whether `url` is a well-formed http or https address with a host: the only links the game
// hands to a browser. No spaces or control characters.
bool IsWebLink(const std::string& url);

}  // namespace engine::net
