// Real network peers for tests, started on 127.0.0.1 at free ports under a private temporary
// folder and stopped again: chronyd as an SNTP server, nginx serving a time endpoint and files
// over HTTPS with a CA made at test time (and putting TLS in front of a scripted service), a
// plain HTTP service answering with chosen replies, a UDP peer answering with chosen
// datagrams, and a TCP listener that never answers.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/Socket.h"

namespace testpeers {

// A private folder, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// A port that was free a moment ago on 127.0.0.1 (`udp` or TCP).
uint16_t FreePort(bool udp);

// Runs `argv` in the background; the child's output goes to `logFile`.
pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& logFile);
void StopProcess(pid_t pid);
std::string ReadFile(const std::filesystem::path& path);

class ChronyPeer {
public:
    ChronyPeer();
    ~ChronyPeer();
    // Empty when running; otherwise why it could not start (with chronyd's log).
    const std::string& Error() const { return _error; }
    uint16_t Port() const { return _port; }

private:
    TempDir _dir{"valdrix_chrony"};
    uint16_t _port = 0;
    pid_t _pid = -1;
    std::string _error;
};

struct NginxOptions {
    // Puts TLS in front of a plain HTTP service on 127.0.0.1: https://.../svc/<path> is
    // passed to http://127.0.0.1:<port>/<path>. 0: no such location.
    uint16_t ProxyPort = 0;
};

class NginxPeer {
public:
    explicit NginxPeer(NginxOptions options = {});
    ~NginxPeer();
    const std::string& Error() const { return _error; }
    // https://127.0.0.1:<port> with a certificate of the test CA (also valid for "localhost").
    // Besides the time endpoints: /cookie answers {"Cookie":"<the Cookie header received>"};
    // /here/cookie redirects there on this host, /localhost/cookie redirects there under the
    // name "localhost", /localhost/back/cookie via "localhost" back to 127.0.0.1.
    std::string HttpsBase() const;
    // https with a certificate of a CA nobody trusts.
    std::string UntrustedBase() const;
    // plain http on loopback.
    std::string HttpBase() const;
    std::string CaFile() const { return (_dir.Path() / "ca.crt").string(); }
    // Files put here are served at HttpsBase() + "/www/<name>" (read when asked, so a test
    // may change them between requests).
    std::filesystem::path WwwDir() const { return _dir.Path() / "www"; }
    // How many requests for `uri` (the path, without the query) the server has answered.
    int Requests(const std::string& uri) const;

private:
    TempDir _dir{"valdrix_nginx"};
    uint16_t _httpsPort = 0;
    uint16_t _untrustedPort = 0;
    uint16_t _httpPort = 0;
    pid_t _pid = -1;
    std::string _error;
};

// One request as a plain HTTP service received it.
struct HttpExchange {
    std::string Method;
    std::string Path;  // with the query
    std::string ContentType;
    std::string Body;
};

struct HttpReply {
    int Status = 200;
    std::string Body;
    std::string ContentType = "application/json";
    std::string Location;  // sent as "Location" when not empty
    int DelayMs = 0;       // before the answer; cut short when the service stops
};

// A plain HTTP/1.x service on 127.0.0.1 answering every request with whatever `respond` makes
// of it (on a thread of its own per connection); put NginxPeer in front of it for TLS.
class ScriptedHttpService {
public:
    using Responder = std::function<HttpReply(const HttpExchange& request)>;
    explicit ScriptedHttpService(Responder respond);
    ~ScriptedHttpService();
    uint16_t Port() const { return _port; }
    void SetResponder(Responder respond);
    std::vector<HttpExchange> Received() const;
    int RequestCount() const;

private:
    void Serve(int connection);

    int _fd = -1;
    uint16_t _port = 0;
    engine::net::CancelSignal _stop;
    mutable std::mutex _mutex;
    Responder _respond;
    std::vector<HttpExchange> _received;
    std::vector<std::thread> _connections;
    std::thread _acceptor;
};

// Answers each datagram with whatever `respond` makes of the request, after `delayMs`.
class ScriptedSntpPeer {
public:
    using Responder = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& request)>;
    ScriptedSntpPeer(Responder respond, int delayMs = 0);
    ~ScriptedSntpPeer();
    uint16_t Port() const { return _port; }
    int Requests() const { return _requests.load(); }

private:
    engine::net::UdpSocket _socket;
    engine::net::CancelSignal _stop;
    uint16_t _port = 0;
    std::atomic<int> _requests{0};
    std::thread _thread;
};

// Accepts TCP connections into its backlog and never says a word.
class SilentTcpPeer {
public:
    SilentTcpPeer();
    ~SilentTcpPeer();
    uint16_t Port() const { return _port; }

private:
    int _fd = -1;
    uint16_t _port = 0;
};

}  // namespace testpeers
