// Start-up and shut-down of the loopback peers used by the network tests.
#include "support/NetPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Starts real servers and small in-process ones on loopback and stops them again when their
// objects go. The external servers get a config written into a temporary folder, are launched with
// Spawn, polled until they answer, and ended with StopProcess; a failed start leaves its reason
// and the logs in the error text. The in-process peers bind port 0, read back the port they were
// given and run threads that wait on their socket and a stop signal together. Their destructors
// raise that signal before joining, since the threads would otherwise stay blocked.
extern char** environ;

namespace testpeers {

namespace fs = std::filesystem;

// mkdtemp replaces the six X's in the string's own buffer and creates the folder. If it fails, the
// path stays empty and the destructor removes nothing.
TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data())) {
        _path = pattern;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!_path.empty()) {
        // The error_code overload reports failure through `ec` instead of throwing, which matters
        // inside a destructor.
        fs::remove_all(_path, ec);
    }
}

// Binds to port 0 so that the kernel picks a free port, then closes the socket so that a server
// can bind it. Returns 0 when the bind fails. UDP and TCP have separate port spaces, hence the
// flag.
uint16_t FreePort(bool udp) {
    const int fd = ::socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

// Returns the child's pid, or -1 when it could not be started. posix_spawn does not search PATH,
// so argv[0] must be a path to the program, and argv must not be empty. The caller has to reap the
// child, normally through StopProcess.
pid_t Spawn(const std::vector<std::string>& argv, const fs::path& logFile) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // posix_spawn finds the end of the arguments by this null. The other pointers borrow from
    // `argv`, which outlives the call.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // File actions run in the order added: stdout must already be the log when stderr is
    // duplicated from it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Asks with SIGTERM, polls 200 times at 10 ms (about 2 s), then kills and waits for good, so no
// zombie is left behind.
void StopProcess(pid_t pid) {
    // Besides skipping peers that never started, this keeps 0 and -1 away from kill(), where they
    // mean the whole process group and every process we may signal.
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A file that cannot be opened reads as an empty string, so error texts can be built from logs
// that may not exist yet.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

namespace {

// A true result also reaps the child, after which its pid may be reused. Callers must forget the
// pid then, as both peers do by setting it to -1.
bool Exited(pid_t pid) {
    return ::waitpid(pid, nullptr, WNOHANG) == pid;
}

bool RunQuiet(const std::string& command, const fs::path& log) {
    return std::system((command + " >>" + log.string() + " 2>&1").c_str()) == 0;
}

// True once the kernel completes the handshake with a listener. No bytes are exchanged, so for an
// HTTPS port this says nothing about TLS.
bool TcpAccepts(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// One bare SNTP exchange, to know when chronyd is serving.
bool SntpAnswers(uint16_t port) {
    const auto found = engine::net::LookupHost("127.0.0.1", port);
    engine::net::UdpSocket socket;
    std::string error;
    if (found.Addresses.empty() || !socket.Connect(found.Addresses.front(), &error)) {
        return false;
    }
    uint8_t request[48] = {0x1B};
    request[47] = 1;
    // Larger than the expected 48 bytes, so that a longer reply is not cut down to a size that
    // would pass the check.
    uint8_t reply[64];
    return socket.Send(request, &error) && socket.Receive(reply, 200).Size == 48;
}

}  // namespace

// Returns without an error only after chronyd has answered an SNTP request, so a test may query
// Port() at once.
ChronyPeer::ChronyPeer() {
    if (!fs::exists("/usr/sbin/chronyd")) {
        _error = "/usr/sbin/chronyd is missing (scripts/install-deps installs chrony)";
        return;
    }
    _port = FreePort(true);
    const fs::path dir = _dir.Path();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // chronyd reads the file.
    std::ofstream(dir / "chrony.conf") << "port " << _port << "\n"
                                       << "bindaddress 127.0.0.1\n"
                                       << "allow 127.0.0.1\n"
                                       << "local stratum 10\n"
                                       << "cmdport 0\n"
                                       << "driftfile " << (dir / "drift").string() << "\n"
                                       << "pidfile " << (dir / "chronyd.pid").string() << "\n";
    // -x keeps chronyd from touching the system clock. -d keeps it in the foreground, so the
    // spawned pid stays the server's, and sends its messages to stderr, which Spawn puts in the
    // log.
    std::vector<std::string> argv = {"/usr/sbin/chronyd", "-f", (dir / "chrony.conf").string(),
                                     "-x", "-d"};
    // As root chronyd would switch to its own system user; stay who we are.
    if (::geteuid() == 0) {
        argv.insert(argv.end(), {"-u", "root"});
    }
    _pid = Spawn(argv, dir / "chronyd.log");
    // A failed Spawn leaves -1, which skips the loop and goes straight to the error. If the tries
    // run out instead, the pid is kept and the destructor still stops the process.
    for (int i = 0; i < 100 && _pid > 0; ++i) {
        if (Exited(_pid)) {
            _pid = -1;
            break;
        }
        if (SntpAnswers(_port)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    _error = "chronyd did not start: " + ReadFile(dir / "chronyd.log");
}

ChronyPeer::~ChronyPeer() {
    StopProcess(_pid);
}

// Works in dependency order: certificates, served files, ports, the config that names them all,
// then the server. Any failure leaves its reason in Error().
NginxPeer::NginxPeer(NginxOptions options) {
    if (!fs::exists("/usr/sbin/nginx") || !fs::exists("/usr/bin/openssl")) {
        _error = "/usr/sbin/nginx or /usr/bin/openssl is missing (scripts/install-deps)";
        return;
    }
    const fs::path dir = _dir.Path();
    const fs::path log = dir / "setup.log";
    const std::string d = dir.string();
    // -nodes leaves the private keys unencrypted, so that nginx can load them without a
    // passphrase.
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    std::ofstream(dir / "san.cnf") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                   << "basicConstraints=CA:FALSE\n";
    // A test CA and a server certificate signed by it; a second, untrusted CA and its own.
    const bool made = RunQuiet("openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + d +
                                   "/ca.crt -days 2 -subj '/CN=valdrix test CA'",
                               log) &&
                      RunQuiet("openssl req" + ec + " -keyout " + d + "/server.key -out " + d +
                                   "/server.csr -subj '/CN=127.0.0.1'",
                               log) &&
                      RunQuiet("openssl x509 -req -in " + d + "/server.csr -CA " + d +
                                   "/ca.crt -CAkey " + d + "/ca.key -CAcreateserial -out " + d +
                                   "/server.crt -days 2 -extfile " + d + "/san.cnf",
                               log) &&
                      RunQuiet("openssl req -x509" + ec + " -keyout " + d + "/rogue.key -out " + d +
                                   "/rogue.crt -days 2 -subj '/CN=127.0.0.1' -addext "
                                   "'subjectAltName=IP:127.0.0.1'",
                               log);
    // The && chain stops at the first failing command, because signing the server certificate
    // needs the CA and the request made before it. The log then ends with that command's output.
    if (!made) {
        _error = "openssl failed: " + ReadFile(log);
        return;
    }
    // Valid JSON with a valid time, padded by 80 * 1024 = 81920 characters: only its size sets it
    // apart from a normal answer.
    std::ofstream(dir / "big.json")
        << "{\"CurrentTime\":1700000000,\"Pad\":\"" << std::string(80 * 1024, 'x') << "\"}";
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "www");
    // All three ports are picked before the config is written, since the HTTPS server's redirects
    // also name the plain HTTP port.
    _httpsPort = FreePort(false);
    _untrustedPort = FreePort(false);
    _httpPort = FreePort(false);
    // nginx fills in $unix_sec for each request. The map in the config takes it from $msec by
    // keeping the digits before the dot: 1700000000.123 gives 1700000000.
    const std::string now = "'{\"CurrentTime\":$unix_sec,\"Zone\":\"UTC\"}'";
    std::ofstream conf(dir / "nginx.conf");
    // Without daemon and master process there is a single process, the one Spawn returned, so
    // Exited and StopProcess act on the server itself. The `uris` log format writes one bare path
    // per line, which Requests() relies on.
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << d << "/nginx.pid;\nerror_log " << d << "/error.log;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n  log_format uris '$uri';\n"
         << "  access_log " << d << "/access.log uris;\n"
         << "  client_body_temp_path " << d << "/tmp;\n  proxy_temp_path " << d << "/tmp;\n"
         << "  fastcgi_temp_path " << d << "/tmp;\n  uwsgi_temp_path " << d << "/tmp;\n"
         << "  scgi_temp_path " << d << "/tmp;\n"
         << "  map $msec $unix_sec { \"~^(?<s>[0-9]+)\\.\" $s; }\n"
         << "  default_type application/json;\n"
         << "  server {\n    listen 127.0.0.1:" << _httpsPort << " ssl;\n"
         << "    ssl_certificate " << d << "/server.crt;\n"
         << "    ssl_certificate_key " << d << "/server.key;\n"
         << "    location = /v1/now { return 200 " << now << "; }\n"
         << "    location /www/ { alias " << d << "/www/; }\n";
    if (options.ProxyPort != 0) {
        // The slash after the port makes nginx replace the /svc/ prefix: /svc/a arrives as /a.
        // Without it the service would see /svc/a.
        conf << "    location /svc/ { proxy_pass http://127.0.0.1:" << options.ProxyPort
             << "/; proxy_read_timeout 60s; }\n";
    }
    // Odd answers come first; /status500 carries a valid body, so only its status marks it as a
    // failure. The /rN locations chain: /r4 leads through /r3, /r2 and /r1 to /v1/now, which makes
    // N redirects.
    conf << "    location = /error/v1/now { return 200 '  error\\n'; }\n"
         << "    location = /zero/v1/now { return 200 '{\"CurrentTime\":0}'; }\n"
         << "    location = /float/v1/now { return 200 '{\"CurrentTime\":1.7e9}'; }\n"
         << "    location = /missing/v1/now { return 200 '{\"Time\":1700000000}'; }\n"
         << "    location = /html/v1/now { return 200 '<html>busy</html>'; }\n"
         << "    location = /empty/v1/now { return 204; }\n"
         << "    location = /status500/v1/now { return 500 '{\"CurrentTime\":1700000000}'; }\n"
         << "    location = /big/v1/now { alias " << d << "/big.json; }\n"
         << "    location = /r1/v1/now { return 302 /v1/now; }\n"
         << "    location = /r2/v1/now { return 302 /r1/v1/now; }\n"
         << "    location = /r3/v1/now { return 302 /r2/v1/now; }\n"
         << "    location = /r4/v1/now { return 302 /r3/v1/now; }\n"
         << "    location = /tohttp/v1/now { return 302 http://127.0.0.1:" << _httpPort
         << "/v1/now; }\n"
         // What cookies reached the server, and redirects to it under this host's other name.
         << "    location = /cookie { return 200 '{\"Cookie\":\"$http_cookie\"}'; }\n"
         << "    location = /here/cookie { return 302 /cookie; }\n"
         << "    location = /localhost/cookie { return 302 https://localhost:" << _httpsPort
         << "/cookie; }\n"
         << "    location = /localhost/back/cookie { return 302 https://localhost:" << _httpsPort
         << "/here/back/cookie; }\n"
         << "    location = /here/back/cookie { return 302 https://127.0.0.1:" << _httpsPort
         << "/cookie; }\n"
         << "  }\n"
         << "  server {\n    listen 127.0.0.1:" << _untrustedPort << " ssl;\n"
         << "    ssl_certificate " << d << "/rogue.crt;\n"
         << "    ssl_certificate_key " << d << "/rogue.key;\n"
         << "    location = /v1/now { return 200 " << now << "; }\n  }\n"
         << "  server {\n    listen 127.0.0.1:" << _httpPort << ";\n"
         << "    location = /v1/now { return 200 " << now << "; }\n  }\n"
         << "}\n";
    // This stream is a named variable and stays open until the constructor ends, so it must be
    // closed here for nginx to find the whole config on disk.
    conf.close();
    _pid = Spawn({"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf"}, dir / "nginx.log");
    for (int i = 0; i < 100 && _pid > 0; ++i) {
        if (Exited(_pid)) {
            _pid = -1;
            break;
        }
        // All three listeners must accept before the peer counts as started.
        if (TcpAccepts(_httpsPort) && TcpAccepts(_untrustedPort) && TcpAccepts(_httpPort)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    _error = "nginx did not start: " + ReadFile(dir / "nginx.log") + ReadFile(dir / "error.log");
}

NginxPeer::~NginxPeer() {
    StopProcess(_pid);
}

// Compares whole lines of the access log, so "/v1/now" does not count "/r1/v1/now". Without a log
// the count is 0.
int NginxPeer::Requests(const std::string& uri) const {
    std::istringstream lines(ReadFile(_dir.Path() / "access.log"));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += line == uri ? 1 : 0;
    }
    return count;
}

std::string NginxPeer::HttpsBase() const {
    return "https://127.0.0.1:" + std::to_string(_httpsPort);
}
std::string NginxPeer::UntrustedBase() const {
    return "https://127.0.0.1:" + std::to_string(_untrustedPort);
}
std::string NginxPeer::HttpBase() const {
    return "http://127.0.0.1:" + std::to_string(_httpPort);
}

namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        // tolower is undefined for negative values other than EOF, which a plain char above 127
        // may be; hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

const char* ReasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

// The socket is listening before the constructor returns, so clients can connect at once. If bind
// or listen fails, the port stays 0 and no thread is started.
ScriptedHttpService::ScriptedHttpService(Responder respond) : _respond(std::move(respond)) {
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(_fd, 16) != 0) {
        return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    _port = ntohs(addr.sin_port);
    _acceptor = std::thread([this] {
        for (;;) {
            pollfd fds[2] = {{_fd, POLLIN, 0}, {_stop.Fd(), POLLIN, 0}};
            // Waits without a timeout; the stop signal is what ends the thread, and it wins over a
            // connection arriving at the same moment.
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
                return;
            }
            const int connection = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            std::lock_guard lock(_mutex);
            _connections.emplace_back([this, connection] { Serve(connection); });
        }
    });
}

// The acceptor is joined first, so that no connection thread can be added after the list is taken.
// The listening socket is closed last because the acceptor polls it.
ScriptedHttpService::~ScriptedHttpService() {
    _stop.Raise();
    if (_acceptor.joinable()) {
        _acceptor.join();
    }
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(_mutex);
        connections.swap(_connections);
    }
    // Joined without holding the mutex: Serve locks it to record its request, so joining under the
    // lock would deadlock.
    for (auto& t : connections) {
        t.join();
    }
    ::close(_fd);
}

// Applies to requests recorded from now on; one that has already copied the old responder is still
// answered by it.
void ScriptedHttpService::SetResponder(Responder respond) {
    std::lock_guard lock(_mutex);
    _respond = std::move(respond);
}

std::vector<HttpExchange> ScriptedHttpService::Received() const {
    std::lock_guard lock(_mutex);
    return _received;
}

int ScriptedHttpService::RequestCount() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(_received.size());
}

// Handles one request on its own thread and owns `connection`, closing it on every way out.
void ScriptedHttpService::Serve(int connection) {
    // Reads until the head is whole and the body has its announced length (5 s at most).
    std::string data;
    size_t headEnd = std::string::npos;
    size_t bodyLength = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // The 4 is the blank line "\r\n\r\n" that ends the head: with the head ending at 100 and a
        // body of 20, 124 bytes are needed.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength) {
            break;
        }
        pollfd fds[2] = {{connection, POLLIN, 0}, {_stop.Fd(), POLLIN, 0}};
        // The 100 ms limit lets the loop look at the deadline again while the client is silent.
        if (::poll(fds, 2, 100) < 0 || (fds[1].revents & POLLIN) != 0) {
            ::close(connection);
            return;
        }
        if ((fds[0].revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        data.append(buffer, static_cast<size_t>(n));
        // Searches all data so far, not just the new piece, so a terminator split across two reads
        // is still found.
        if (headEnd == std::string::npos &&
            (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            const std::string head = Lower(data.substr(0, headEnd));
            // The leading line break ties the match to the start of a header line, so
            // "X-Content-Length:" is not taken. The pattern is 17 characters long, and strtoul
            // skips the space after it.
            const size_t at = head.find("\r\ncontent-length:");
            if (at != std::string::npos) {
                bodyLength = std::strtoul(head.c_str() + at + 17, nullptr, 10);
            }
        }
    }
    if (headEnd == std::string::npos) {
        ::close(connection);
        return;
    }
    HttpExchange exchange;
    std::istringstream head(data.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    std::istringstream requestLine(line);
    requestLine >> exchange.Method >> exchange.Path;
    while (std::getline(head, line)) {
        const std::string lower = Lower(line);
        if (lower.rfind("content-type:", 0) == 0) {
            // 13 is the length of "content-type:". Spaces before the value go, and so does the
            // '\r' that getline leaves on every line but the head's last: " text/plain\r" becomes
            // "text/plain".
            exchange.ContentType = line.substr(13);
            exchange.ContentType.erase(0, exchange.ContentType.find_first_not_of(' '));
            if (!exchange.ContentType.empty() && exchange.ContentType.back() == '\r') {
                exchange.ContentType.pop_back();
            }
        }
    }
    // A body cut short by the client or the deadline is still recorded, as far as it came; bytes
    // beyond the announced length are dropped.
    exchange.Body = data.substr(headEnd + 4, bodyLength);
    Responder respond;
    {
        std::lock_guard lock(_mutex);
        // Recorded before the answer is sent, so a client holding its reply can count on finding
        // the request in Received().
        _received.push_back(exchange);
        respond = _respond;
    }
    HttpReply reply;
    if (respond) {
        // Runs on a copy and outside the lock, so a slow responder does not hold up other
        // connections and may itself call Received() or SetResponder().
        reply = respond(exchange);
    } else {
        reply.Status = 404;
    }
    if (reply.DelayMs > 0) {
        pollfd stop{_stop.Fd(), POLLIN, 0};
        // A positive result means the service is stopping; 0 means the delay has passed.
        if (::poll(&stop, 1, reply.DelayMs) > 0) {
            ::close(connection);
            return;
        }
    }
    std::ostringstream out;
    out << "HTTP/1.1 " << reply.Status << ' ' << ReasonOf(reply.Status) << "\r\n"
        << "Content-Type: " << reply.ContentType << "\r\n"
        << "Content-Length: " << reply.Body.size() << "\r\n"
        << (reply.Location.empty() ? "" : "Location: " + reply.Location + "\r\n")
        << "Connection: close\r\n\r\n"
        << reply.Body;
    const std::string bytes = out.str();
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // hung up into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n =
            ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    ::close(connection);
}

// If the address lookup or the bind fails, no thread starts and Port() stays 0.
ScriptedSntpPeer::ScriptedSntpPeer(Responder respond, int delayMs) {
    const auto local = engine::net::LookupHost("127.0.0.1", 0);
    std::string error;
    if (local.Addresses.empty() || !_socket.Bind(local.Addresses.front(), &error)) {
        return;
    }
    _port = _socket.LocalPort();
    _thread = std::thread([this, respond = std::move(respond), delayMs] {
        for (;;) {
            // Made anew for each datagram because the resize below shrinks it to the size
            // received.
            std::vector<uint8_t> request(512);
            engine::net::Endpoint from;
            const auto got = _socket.Receive(request, 60000, &_stop, &from);
            if (got.Status != engine::net::ReceiveStatus::Received) {
                return;
            }
            request.resize(std::min(got.Size, request.size()));
            // Counted before the delay and the answer, so requests dropped at shutdown count too.
            // Datagrams are handled one at a time, and a delay holds up those behind it.
            ++_requests;
            if (delayMs > 0) {
                pollfd stop{_stop.Fd(), POLLIN, 0};
                if (::poll(&stop, 1, delayMs) > 0) {
                    return;  // shutting down mid-delay
                }
            }
            std::string sendError;
            _socket.SendTo(respond(request), from, &sendError);
        }
    });
}

ScriptedSntpPeer::~ScriptedSntpPeer() {
    // Wakes the thread from Receive or from its delay; the join then makes sure it is done with
    // the socket before the members are destroyed.
    _stop.Raise();
    if (_thread.joinable()) {
        _thread.join();
    }
}

// Never calls accept: the kernel completes handshakes for the backlog, so a client connects and
// then waits for bytes that do not come. The port stays 0 if bind or listen fails.
SilentTcpPeer::SilentTcpPeer() {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(_fd, 16) == 0) {
        socklen_t len = sizeof addr;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
    }
}

SilentTcpPeer::~SilentTcpPeer() {
    ::close(_fd);
}

}  // namespace testpeers
