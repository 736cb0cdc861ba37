// Datagram networking for the engine: host look-up, a connected UDP socket whose receive waits
// at most a time-out and can be cancelled from another thread, and a reachability probe.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::net {

// One resolved address with its port.
struct Endpoint {
    sockaddr_storage Address{};
    socklen_t Length = 0;

    int Family() const { return Address.ss_family; }
    bool IsLoopback() const;
    std::string ToString() const;  // "127.0.0.1:123", "[::1]:123"
};

struct LookupResult {
    std::vector<Endpoint> Addresses;  // in the resolver's order
    std::string Error;                // set when nothing was found
};

// Resolves `host` (a name or a literal address) for datagram use on `port`.
LookupResult LookupHost(const std::string& host, uint16_t port);

// Wakes a waiting `UdpSocket::Receive` from another thread. Raised stays raised until Reset.
class CancelSignal {
public:
    CancelSignal();
    ~CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;

    void Raise();
    void Reset();
    bool IsRaised() const;
    int Fd() const { return _fd; }

private:
    int _fd = -1;
};

enum class ReceiveStatus { Received, TimedOut, Cancelled, Error };

struct ReceiveResult {
    ReceiveStatus Status = ReceiveStatus::Error;
    // Real length of the datagram, which may exceed the buffer (then only the buffer is filled).
    size_t Size = 0;
    std::string Error;
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens a socket of the endpoint's family and connects it, so only that peer's datagrams
    // are received and an ICMP refusal shows up as an error.
    bool Connect(const Endpoint& peer, std::string* error);
    // Opens a socket bound to `local` (port 0 picks a free one); for peers in tests.
    bool Bind(const Endpoint& local, std::string* error);
    bool IsOpen() const { return _fd >= 0; }
    bool IsConnected() const { return _connected; }
    // Port the socket is bound to, 0 when closed.
    uint16_t LocalPort() const;

    bool Send(std::span<const uint8_t> data, std::string* error);
    bool SendTo(std::span<const uint8_t> data, const Endpoint& to, std::string* error);

    // Waits up to `timeoutMs` for one datagram (and its sender, when `from` is given).
    ReceiveResult Receive(std::span<uint8_t> buffer, int timeoutMs,
                          const CancelSignal* cancel = nullptr, Endpoint* from = nullptr);

    void Close();

private:
    int _fd = -1;
    bool _connected = false;
};

// True when some network interface other than loopback is up and has an address. A host with
// no route at all fails fast instead of waiting for a time-out.
bool IsInternetReachable();

}  // namespace engine::net
