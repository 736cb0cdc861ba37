// POSIX implementation of look-up, UDP sockets and the reachability probe.
#include "engine/net/Socket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace engine::net {

namespace {

// Resolves host names to endpoints and moves datagrams through a descriptor that each socket owns,
// reporting failures as text. An endpoint from LookupHost can go to Connect, which opens a fresh
// descriptor after closing any earlier one, as Bind does. Receive then polls that descriptor
// together with the cancel signal's until data, cancellation, an error or the deadline ends the
// wait. Error text is built from errno, so it must be made before another system call can
// overwrite it.
std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool Endpoint::IsLoopback() const {
    if (Family() == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&Address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (Family() == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&Address);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

std::string Endpoint::ToString() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (Family() == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&Address);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(in->sin_port));
    }
    if (Family() == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&Address);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        // Brackets keep the colons of the address apart from the one before the port.
        return "[" + std::string(text) + "]:" + std::to_string(ntohs(in6->sin6_port));
    }
    return "(none)";
}

LookupResult LookupHost(const std::string& host, uint16_t port) {
    LookupResult result;
    if (host.empty()) {
        result.Error = "empty host name";
        return result;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing an address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        result.Error = std::string("cannot resolve ") + host + ": " + ::gai_strerror(rc);
        return result;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        // The length check keeps the copy below within the endpoint's fixed storage.
        if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) ||
            a->ai_addrlen > sizeof(sockaddr_storage)) {
            continue;
        }
        Endpoint e;
        std::memcpy(&e.Address, a->ai_addr, a->ai_addrlen);
        e.Length = a->ai_addrlen;
        result.Addresses.push_back(e);
    }
    ::freeaddrinfo(list);
    if (result.Addresses.empty()) {
        result.Error = "no address for " + host;
    }
    return result;
}

// Non-blocking, so that Reset returns at once when nothing was raised.
CancelSignal::CancelSignal() : _fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CancelSignal::~CancelSignal() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

void CancelSignal::Raise() {
    const uint64_t one = 1;
    // Adds one to the descriptor's counter, which stays readable while above zero. Two raises make
    // it 2, and a single Reset reads that and sets it back to 0.
    [[maybe_unused]] auto n = ::write(_fd, &one, sizeof one);
}

void CancelSignal::Reset() {
    uint64_t value = 0;
    [[maybe_unused]] auto n = ::read(_fd, &value, sizeof value);
}

bool CancelSignal::IsRaised() const {
    pollfd p{_fd, POLLIN, 0};
    // A zero time-out only looks at the state; the counter is not consumed.
    return ::poll(&p, 1, 0) > 0;
}

UdpSocket::~UdpSocket() {
    Close();
}

bool UdpSocket::Connect(const Endpoint& peer, std::string* error) {
    Close();
    _fd = ::socket(peer.Family(), SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (_fd < 0) {
        *error = ErrnoText("socket");
        return false;
    }
    if (::connect(_fd, reinterpret_cast<const sockaddr*>(&peer.Address), peer.Length) != 0) {
        *error = ErrnoText("connect");
        // Comes after the error text, because closing may change errno.
        Close();
        return false;
    }
    _connected = true;
    return true;
}

bool UdpSocket::Bind(const Endpoint& local, std::string* error) {
    Close();
    _fd = ::socket(local.Family(), SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (_fd < 0) {
        *error = ErrnoText("socket");
        return false;
    }
    if (::bind(_fd, reinterpret_cast<const sockaddr*>(&local.Address), local.Length) != 0) {
        *error = ErrnoText("bind");
        Close();
        return false;
    }
    return true;
}

uint16_t UdpSocket::LocalPort() const {
    if (_fd < 0) {
        return 0;
    }
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    // Asks the kernel, so a socket bound to port 0 reports the port it was actually given.
    if (::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        return 0;
    }
    if (addr.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    }
    return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
}

bool UdpSocket::Send(std::span<const uint8_t> data, std::string* error) {
    const ssize_t n = ::send(_fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n != static_cast<ssize_t>(data.size())) {
        *error = n < 0 ? ErrnoText("send") : "send: short write";
        return false;
    }
    return true;
}

bool UdpSocket::SendTo(std::span<const uint8_t> data, const Endpoint& to, std::string* error) {
    const ssize_t n = ::sendto(_fd, data.data(), data.size(), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to.Address), to.Length);
    if (n != static_cast<ssize_t>(data.size())) {
        *error = n < 0 ? ErrnoText("sendto") : "sendto: short write";
        return false;
    }
    return true;
}

ReceiveResult UdpSocket::Receive(std::span<uint8_t> buffer, int timeoutMs,
                                 const CancelSignal* cancel, Endpoint* from) {
    ReceiveResult result;
    if (_fd < 0) {
        result.Error = "socket is closed";
        return result;
    }
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so retries don't extend the wait: with 1000 ms and an
    // interruption after 400, the next poll gets at most 600.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A time-out of zero or less ends here without looking at the socket, even if a datagram
        // is waiting.
        if (left <= 0) {
            result.Status = ReceiveStatus::TimedOut;
            result.Error = "receive timed out after " + std::to_string(timeoutMs) + " ms";
            return result;
        }
        pollfd fds[2] = {{_fd, POLLIN, 0}, {cancel ? cancel->Fd() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, cancel ? 2 : 1, static_cast<int>(left));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.Error = ErrnoText("poll");
            return result;
        }
        // Checked before the socket, so cancellation wins when both are ready and the datagram
        // stays queued. The signal is not reset here.
        if (cancel && (fds[1].revents & POLLIN)) {
            result.Status = ReceiveStatus::Cancelled;
            result.Error = "receive cancelled";
            return result;
        }
        // POLLERR goes on to recvfrom, which picks up the pending socket error, such as a refusal
        // from the peer's host.
        if (ready == 0 || !(fds[0].revents & (POLLIN | POLLERR))) {
            continue;
        }
        sockaddr_storage peer{};
        socklen_t peerLen = sizeof peer;
        // MSG_TRUNC reports the datagram's real length even when the buffer is shorter.
        const ssize_t n = ::recvfrom(_fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&peer), &peerLen);
        if (n < 0) {
            // Poll can report data that is gone by the time of the read, for instance after a
            // failed checksum. The non-blocking read then returns EAGAIN and the wait resumes with
            // the time left.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            result.Error = ErrnoText("recv");
            return result;
        }
        if (from) {
            from->Address = peer;
            from->Length = peerLen;
        }
        result.Status = ReceiveStatus::Received;
        // An empty datagram gives Size 0 with status Received, so callers must tell success by the
        // status. A 1500-byte datagram read into 512 bytes gives 1500, so Size must be capped
        // before it is used to index the buffer.
        result.Size = static_cast<size_t>(n);
        return result;
    }
}

void UdpSocket::Close() {
    if (_fd >= 0) {
        ::close(_fd);
    }
    // Marks the socket closed, so a second Close, or the destructor after one, cannot close a
    // descriptor number that has since been reused.
    _fd = -1;
    _connected = false;
}

bool IsInternetReachable() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return false;
    }
    bool reachable = false;
    for (ifaddrs* a = list; a && !reachable; a = a->ifa_next) {
        // Entries without an address carry a null pointer, so this test must come before the
        // family is read below.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING) ||
            (a->ifa_flags & IFF_LOOPBACK)) {
            continue;
        }
        // Other address families, such as link-layer entries, don't count. Only local interface
        // state is read; nothing is sent.
        reachable = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    ::freeifaddrs(list);
    return reachable;
}

}  // namespace engine::net
