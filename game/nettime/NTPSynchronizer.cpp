// SNTP exchange over a connected UDP socket, with every reply checked before it is believed.
#include "game/nettime/NTPSynchronizer.h"

#include <sys/random.h>

#include <chrono>
#include <random>

#include "engine/core/Log.h"
#include "game/nettime/SntpPacket.h"

namespace game {

namespace {

int64_t SteadyMs() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// The request's transmit field is a nonce: only a server that saw this request can echo it.
uint64_t RandomNonce() {
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
        std::random_device device;
        value = (static_cast<uint64_t>(device()) << 32) ^ device();
    }
    return value == 0 ? 1 : value;  // a zero transmit timestamp means "not set"
}

bool IsFinal(NTPSynchronizerState s) {
    return s == NTPSynchronizerState::Succeed || s == NTPSynchronizerState::Failed ||
           s == NTPSynchronizerState::NetNotReachable;
}

}  // namespace

NTPSynchronizer::NTPSynchronizer(Options options, MonotonicClock monotonicMs,
                                 ReachabilityProbe reachable)
    : _options(std::move(options)),
      _monotonicMs(monotonicMs ? std::move(monotonicMs) : MonotonicClock(SteadyMs)),
      _reachable(reachable ? std::move(reachable)
                           : ReachabilityProbe(engine::net::IsInternetReachable)) {}

NTPSynchronizer::~NTPSynchronizer() {
    UnInit();
}

uint32_t NTPSynchronizer::SwapEndian(uint32_t x) {
    return ((x & 0x000000FFu) << 24) | ((x & 0x0000FF00u) << 8) | ((x & 0x00FF0000u) >> 8) |
           ((x & 0xFF000000u) >> 24);
}

NTPSynchronizerState NTPSynchronizer::TakeFinalState() {
    NTPSynchronizerState seen = _curState.load(std::memory_order_acquire);
    while (IsFinal(seen)) {
        if (_curState.compare_exchange_weak(seen, NTPSynchronizerState::None,
                                            std::memory_order_acq_rel)) {
            return seen;
        }
    }
    return seen;
}

NTPSynchronizer::Outcome NTPSynchronizer::Query() {
    Outcome outcome;
    const auto found = engine::net::LookupHost(_options.Host, _options.Port);
    if (found.Addresses.empty()) {
        outcome.Error = found.Error;
        return outcome;
    }
    // The first address that takes the request is asked; a family without a route (an IPv6
    // answer on an IPv4-only host) fails at once and the next address is tried.
    engine::net::UdpSocket socket;
    const uint64_t nonce = RandomNonce();
    _ntpData = SntpPacket::BuildRequest(nonce);
    bool sent = false;
    for (const auto& address : found.Addresses) {
        if (socket.Connect(address, &outcome.Error) && socket.Send(_ntpData, &outcome.Error)) {
            sent = true;
            break;
        }
        socket.Close();
    }
    if (!sent) {
        return outcome;
    }
    // One byte more than a reply may have, so an over-long datagram is seen as such.
    std::array<uint8_t, SntpPacket::Size + 1> reply{};
    const auto got = socket.Receive(reply, _options.ReceiveTimeoutMs, &_cancel);
    const int64_t receivedMs = _monotonicMs();
    if (got.Status != engine::net::ReceiveStatus::Received) {
        outcome.Error = got.Error;
        return outcome;
    }
    if (got.Size == 0) {
        outcome.Error = "NTPSynchronizer Recv Error";
        return outcome;
    }
    const auto parsed = SntpPacket::ParseReply(
        std::span<const uint8_t>(reply.data(), std::min(got.Size, reply.size())), nonce);
    outcome.KissCode = got.Size > reply.size() ? std::string() : parsed.KissCode;
    if (got.Size > reply.size() || !parsed.Ok) {
        outcome.Error = "NTPSynchronizer Bad Reply: " +
                        (got.Size > reply.size()
                             ? "reply of " + std::to_string(got.Size) + " bytes, expected 48"
                             : parsed.Error);
        return outcome;
    }
    std::copy_n(reply.begin(), SntpPacket::Size, _ntpData.begin());
    outcome.Ok = true;
    outcome.Time = DateTime(std::chrono::milliseconds(parsed.UnixMs));
    outcome.ReceivedMs = receivedMs;
    return outcome;
}

void NTPSynchronizer::DoWorkWithThread(EndHandler endCallback) {
    if (_curState.load(std::memory_order_acquire) == NTPSynchronizerState::Working) {
        if (endCallback) {
            endCallback();
        }
        return;
    }
    // A worker that published its final state may still be returning; it holds no socket.
    JoinWorker();
    _curState.store(NTPSynchronizerState::Working, std::memory_order_release);
    if (!_reachable()) {
        _curState.store(NTPSynchronizerState::NetNotReachable, std::memory_order_release);
        if (endCallback) {
            endCallback();
        }
        return;
    }
    _endHandler = std::move(endCallback);
    _lastKissCode.clear();
    _cancel.Reset();
    _workThread = std::thread([this] { WorkSession(); });
}

void NTPSynchronizer::WorkSession() {
    Outcome outcome = Query();  // the socket is closed when Query returns
    _lastKissCode = outcome.KissCode;
    if (outcome.Ok) {
        _rspUTCDT = outcome.Time;
        _rspReceivedMs = outcome.ReceivedMs;
    } else {
        engine::Log().error("NTPSynchronizer Exception!{}", outcome.Error);
    }
    if (_endHandler) {
        _endHandler();
    }
    // The one hand-over to the main thread, last: everything above is visible once it is seen.
    _curState.store(outcome.Ok ? NTPSynchronizerState::Succeed : NTPSynchronizerState::Failed,
                    std::memory_order_release);
}

void NTPSynchronizer::DoWork(const WorkCallback& endCallback) {
    Outcome outcome = Query();
    _lastKissCode = outcome.KissCode;
    if (outcome.Ok) {
        _rspUTCDT = outcome.Time;
        _rspReceivedMs = outcome.ReceivedMs;
    } else {
        engine::Log().error("NTPSynchronizer Exception!");
        engine::Log().warn("NTPSynchronizer: {}", outcome.Error);
    }
    if (endCallback) {
        endCallback(outcome.Ok, _rspUTCDT);
    }
}

void NTPSynchronizer::JoinWorker() {
    if (_workThread.joinable()) {
        _workThread.join();
    }
}

void NTPSynchronizer::UnInit() {
    if (_workThread.joinable()) {
        _cancel.Raise();
        _workThread.join();
    }
}

}  // namespace game
