// libcurl backend of the blocking requests. Redirects are followed here rather than by libcurl so
// every hop passes the same scheme and host check as the first URL.
#include "engine/net/Http.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

namespace engine::net {

namespace {

// Sends blocking HTTP requests through libcurl and vets URLs. HttpSend loops once per hop: it
// parses and checks the URL, works out the time left, sets up the transfer from scratch, runs it,
// and then returns or takes the redirect's target into the next round. The parsed parts serve both
// the scheme check and the comparison with the first URL that decides whether cookies still go
// along. Bodies are collected under a size cap, and each failure ends in a response with an error
// text rather than an exception from libcurl.
struct UrlParts {
    std::string Scheme;
    std::string Host;
    std::string Port;  // the scheme's default when the URL gives none
};

// Splits a URL with libcurl's own parser, so the checks see the same host the transfer will use.
// Scheme and host come out in lower case. On failure `why` is set and `parts` is left as it was.
bool ParseUrl(const std::string& url, UrlParts* parts, std::string* why) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        *why = "malformed URL";
        return false;
    }
    // Null to begin with, so both can be freed whichever of the two look-ups failed; curl_free
    // accepts null.
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        curl_free(scheme);
        curl_free(host);
        *why = "URL without scheme or host";
        return false;
    }
    parts->Scheme = scheme;
    parts->Host = host;
    curl_free(scheme);
    curl_free(host);
    char* port = nullptr;
    // The flag fills in the scheme's default, so an https URL with no port and one with ":443"
    // both give "443" and compare as the same origin. A scheme without a known default leaves Port
    // alone.
    if (curl_url_get(handle.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        parts->Port = port;
    }
    curl_free(port);
    const auto lower = [](std::string& text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    };
    lower(parts->Scheme);
    lower(parts->Host);
    return true;
}

// Plain comparison is enough because ParseUrl has lower-cased the names and filled in the port. A
// move from http to https on the same host counts as another origin.
bool SameOrigin(const UrlParts& a, const UrlParts& b) {
    return a.Scheme == b.Scheme && a.Host == b.Host && a.Port == b.Port;
}

// Accepts only numeric addresses: a name such as "localhost" fails both inet_pton calls, so the
// answer never depends on name resolution.
bool IsLoopbackLiteral(std::string host) {
    // libcurl returns an IPv6 host in its brackets, which inet_pton does not accept.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        // The whole 127 block is loopback; ntohl puts the first byte on top, where the shift
        // leaves it alone.
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Collects one hop's body. Overflowed tells a stop made by WriteBody from other write errors,
// which libcurl reports with the same code.
struct BodySink {
    std::string Body;
    size_t Cap = 0;
    bool Overflowed = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    // A body of exactly Cap bytes passes: with a cap of 100 and 90 held, 10 more fit, while 20
    // stop the transfer with none of them added.
    if (sink->Body.size() + n > sink->Cap) {
        sink->Overflowed = true;
        return 0;  // makes libcurl abort the transfer
    }
    sink->Body.append(data, n);
    return n;
}

}  // namespace

// libcurl's global set-up must run once before use; call_once makes repeated and concurrent calls
// wait for that one run.
void PrepareHttp() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

// Https passes for any host, http only for a loopback address and only when the caller allows it.
// `parts` is handed back so HttpSend can compare origins without parsing again.
bool IsAllowed(const std::string& url, bool allowLoopbackHttp, UrlParts& parts, std::string* why) {
    if (!ParseUrl(url, &parts, why)) {
        return false;
    }
    if (parts.Scheme == "https") {
        return true;
    }
    if (parts.Scheme == "http" && allowLoopbackHttp && IsLoopbackLiteral(parts.Host)) {
        return true;
    }
    *why = "scheme '" + parts.Scheme + "' refused for host " + parts.Host + " (https only)";
    return false;
}

}  // namespace

bool IsAllowedUrl(const std::string& url, bool allowLoopbackHttp, std::string* why) {
    UrlParts parts;
    return IsAllowed(url, allowLoopbackHttp, parts, why);
}

// Looser than IsAllowedUrl: plain http passes for any host. Spaces and control characters are
// refused up front, before parsing.
bool IsWebLink(const std::string& url) {
    if (url.empty() || std::any_of(url.begin(), url.end(),
                                   [](unsigned char c) { return c <= 0x20 || c == 0x7f; })) {
        return false;
    }
    UrlParts parts;
    std::string why;
    return ParseUrl(url, &parts, &why) && (parts.Scheme == "http" || parts.Scheme == "https") &&
           !parts.Host.empty();
}

// Works on a copy, so the caller's request keeps its method; a body in it is still sent.
HttpResponse HttpGet(const HttpRequest& request) {
    HttpRequest get = request;
    get.Method = HttpMethod::Get;
    return HttpSend(get);
}

HttpResponse HttpSend(const HttpRequest& request) {
    HttpResponse response;
    PrepareHttp();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        response.Error = "cannot create a transfer";
        return response;
    }
    using Clock = std::chrono::steady_clock;
    // One deadline covers all hops, so a chain of redirects can't stretch the time-out. The steady
    // clock ignores changes to the system time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(request.TimeoutMs);
    std::string url = request.Url;
    char errorText[CURL_ERROR_SIZE] = {};
    UrlParts origin;
    // The request's cookies are for the host it names: once a redirect leads elsewhere (another
    // host, port or scheme), they stay behind for the rest of the chain.
    bool sendCookies = !request.Cookies.empty();
    HttpMethod method = request.Method;
    bool sendBody = !request.Body.empty();
    for (int hop = 0;; ++hop) {
        std::string why;
        UrlParts parts;
        // Runs on each hop, before anything is sent, so a redirect can't lead to a scheme or host
        // the first URL would be refused for.
        if (!IsAllowed(url, request.AllowLoopbackHttp, parts, &why)) {
            response.Error = why;
            return response;
        }
        if (hop == 0) {
            origin = parts;
        } else if (!SameOrigin(parts, origin)) {
            sendCookies = false;
        }
        const long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // Must come before the options are set: libcurl takes a time-out of 0 as none at all.
        if (left <= 0) {
            response.Error = "timed out";
            return response;
        }
        // A new sink for each hop, so a redirect's own body neither mixes into the final one nor
        // uses up its cap.
        BodySink sink;
        sink.Cap = request.MaxBodyBytes;
        CURL* h = curl.get();
        // Drops the last hop's options, such as its body or cookies, but keeps open connections
        // for reuse.
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for time-outs, which is unsafe with several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!request.CaFile.empty()) {
            curl_easy_setopt(h, CURLOPT_CAINFO, request.CaFile.c_str());
        }
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, left);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, std::min(left, request.ConnectTimeoutMs));
        // A peer that trickles bytes is dropped well before the total time-out.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 16L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 5L);
        // Refuses early when the server declares too large a size; WriteBody catches bodies that
        // declare none.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.MaxBodyBytes));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                            curl_slist_free_all);
        if (sendBody || method == HttpMethod::Post) {
            // An empty body is given as such: without one libcurl would read it from stdin.
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, sendBody ? request.Body.data() : "");
            // With an explicit size the body may hold zero bytes. libcurl doesn't copy it, so the
            // request must outlive the transfer.
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(sendBody ? request.Body.size() : 0));
            if (method == HttpMethod::Get) {
                // Setting post fields turns the transfer into a POST; this puts the GET verb back
                // while keeping the body.
                curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
            }
            // The caller's content type or none (libcurl would claim a form), and no
            // "Expect: 100-continue" round trip.
            const std::string type = "Content-Type:" + (sendBody && !request.ContentType.empty()
                                                            ? " " + request.ContentType
                                                            : std::string());
            // A header name with nothing after the colon tells libcurl to leave that header out.
            headers.reset(curl_slist_append(nullptr, type.c_str()));
            // The append returns the head of the same list, so ownership is released first;
            // otherwise reset would free the list it was just given.
            headers.reset(curl_slist_append(headers.release(), "Expect:"));
            curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        } else {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }
        if (!request.UserAgent.empty()) {
            curl_easy_setopt(h, CURLOPT_USERAGENT, request.UserAgent.c_str());
        }
        if (sendCookies) {
            curl_easy_setopt(h, CURLOPT_COOKIE, request.Cookies.c_str());
        }
        if (request.UseHttp10) {
            curl_easy_setopt(h, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
        }
        // Emptied so a message from an earlier hop can't be taken for this one's.
        errorText[0] = '\0';
        const CURLcode rc = curl_easy_perform(h);
        response.FinalUrl = url;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.Status);
        // Tested before the general failure, because a stop by WriteBody also makes rc an error,
        // with a less helpful text.
        if (sink.Overflowed || rc == CURLE_FILESIZE_EXCEEDED) {
            response.Error =
                "response larger than " + std::to_string(request.MaxBodyBytes) + " bytes";
            return response;
        }
        if (rc != CURLE_OK) {
            const std::string text = errorText[0] ? errorText : curl_easy_strerror(rc);
            // libcurl words a time-out after the phase it struck in ("Operation timed out
            // after ...", "SSL connection timeout"); callers get one wording for all of them.
            response.Error = rc == CURLE_OPERATION_TIMEDOUT ? "timed out (" + text + ")" : text;
            return response;
        }
        if (response.Status >= 300 && response.Status < 400) {
            char* location = nullptr;
            // libcurl gives the target as an absolute URL, with relative ones already resolved.
            // The string belongs to the handle, so it is copied into `url` before the next reset.
            curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
            if (!location) {
                response.Error = "redirect without a location";
                return response;
            }
            // With MaxRedirects at 3, hops 0 to 3 are sent and a redirect from hop 3 fails; at 0
            // the first redirect does.
            if (hop >= request.MaxRedirects) {
                response.Error = "more than " + std::to_string(request.MaxRedirects) + " redirects";
                return response;
            }
            url = location;
            // 307 and 308 repeat the request as it was; the others continue with a GET.
            if (response.Status != 307 && response.Status != 308) {
                method = HttpMethod::Get;
                sendBody = false;
            }
            continue;
        }
        // Status stays set for the caller, but the body of an error answer is not passed on.
        if (response.Status < 200 || response.Status >= 300) {
            response.Error = "HTTP status " + std::to_string(response.Status);
            return response;
        }
        response.Ok = true;
        response.Body = std::move(sink.Body);
        return response;
    }
}

}  // namespace engine::net
