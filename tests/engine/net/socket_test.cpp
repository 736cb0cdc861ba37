// Host look-up and the UDP socket's time-out and cancellation.
#include "engine/net/Socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace engine::net {
namespace {

TEST(Socket, LookupResolvesLiteralsAndNamesAndReportsFailures) {
    const auto v4 = LookupHost("127.0.0.1", 123);
    // Fatal on purpose, since front() on an empty list is undefined.
    ASSERT_FALSE(v4.Addresses.empty());
    EXPECT_TRUE(v4.Addresses.front().IsLoopback());
    EXPECT_EQ(v4.Addresses.front().ToString(), "127.0.0.1:123");
    const auto v6 = LookupHost("::1", 9);
    ASSERT_FALSE(v6.Addresses.empty());
    // The brackets keep the address's own colons apart from the one before the port.
    EXPECT_EQ(v6.Addresses.front().ToString(), "[::1]:9");
    EXPECT_FALSE(LookupHost("localhost", 1).Addresses.empty());
    // The .invalid ending is reserved and never resolves, so this look-up fails on any network.
    for (const char* bad : {"", "no-such-host.invalid"}) {
        const auto r = LookupHost(bad, 123);
        EXPECT_TRUE(r.Addresses.empty()) << bad;
        EXPECT_FALSE(r.Error.empty()) << bad;
    }
}

// Two connected ends on loopback; the server must be bound first, because the client needs its
// port.
struct LoopbackPair {
    UdpSocket Server;
    UdpSocket Client;
    LoopbackPair() {
        std::string error;
        // Port 0 lets the system pick a free port, which LocalPort then reports.
        EXPECT_TRUE(Server.Bind(LookupHost("127.0.0.1", 0).Addresses.front(), &error)) << error;
        EXPECT_TRUE(
            Client.Connect(LookupHost("127.0.0.1", Server.LocalPort()).Addresses.front(), &error))
            << error;
    }
};

TEST(Socket, DatagramsArriveWithTheirRealLength) {
    LoopbackPair pair;
    std::string error;
    const std::vector<uint8_t> big(100, 7);
    ASSERT_TRUE(pair.Client.Send(big, &error)) << error;
    uint8_t small[10];
    Endpoint from;
    // The sender's address is kept because the client never chose a port itself; the reply below
    // needs it.
    const auto got = pair.Server.Receive(small, 1000, nullptr, &from);
    EXPECT_EQ(got.Status, ReceiveStatus::Received);
    EXPECT_EQ(got.Size, 100u);  // longer than the buffer, and reported so
    ASSERT_TRUE(pair.Server.SendTo(std::vector<uint8_t>{}, from, &error)) << error;
    const auto empty = pair.Client.Receive(small, 1000);
    EXPECT_EQ(empty.Status, ReceiveStatus::Received);
    // In UDP an empty datagram is a real message, so size 0 comes with Received and does not mean
    // the other end closed.
    EXPECT_EQ(empty.Size, 0u);
}

TEST(Socket, ReceiveEndsAtTheTimeOutOrWhenCancelled) {
    LoopbackPair pair;
    uint8_t buffer[48];
    const auto timedOut = pair.Client.Receive(buffer, 50);
    EXPECT_EQ(timedOut.Status, ReceiveStatus::TimedOut);
    EXPECT_FALSE(timedOut.Error.empty());

    CancelSignal cancel;
    // Raises the signal from another thread while this one is blocked in Receive.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel.Raise();
    });
    // A minute-long wait that must end as soon as the signal is raised.
    const auto cancelled = pair.Client.Receive(buffer, 60000, &cancel);
    // A thread destroyed without being joined would end the whole program.
    canceller.join();
    EXPECT_EQ(cancelled.Status, ReceiveStatus::Cancelled);
    EXPECT_TRUE(cancel.IsRaised());
    cancel.Reset();
    EXPECT_FALSE(cancel.IsRaised());
}

TEST(Socket, ClosedOrRefusedSocketsReportErrors) {
    // Never bound or connected, so Receive must report an error and not a time-out.
    UdpSocket closed;
    uint8_t buffer[4];
    EXPECT_EQ(closed.Receive(buffer, 10).Status, ReceiveStatus::Error);
    // Nobody listens on the port of a socket that was just closed: the refusal shows up.
    uint16_t port = 0;
    {
        // The inner scope closes both sockets at its end; only the port number is carried out.
        LoopbackPair pair;
        port = pair.Server.LocalPort();
    }
    UdpSocket client;
    std::string error;
    ASSERT_TRUE(client.Connect(LookupHost("127.0.0.1", port).Addresses.front(), &error));
    // Sending succeeds all the same: the refusal comes back from the system afterwards, and a
    // connected UDP socket reports it on a later call, here the Receive.
    ASSERT_TRUE(client.Send(std::vector<uint8_t>{1}, &error));
    const auto got = client.Receive(buffer, 2000);
    EXPECT_EQ(got.Status, ReceiveStatus::Error);
    EXPECT_NE(got.Error.find("refused"), std::string::npos) << got.Error;
}

}  // namespace
}  // namespace engine::net
