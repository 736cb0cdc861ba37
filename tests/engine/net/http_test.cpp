// HTTPS against a real nginx on loopback: trust, limits, redirects and scheme rules; bodies sent
// through nginx to a scripted service behind it.
#include "engine/net/Http.h"

#include <gtest/gtest.h>

#include "support/NetPeers.h"

namespace engine::net {
namespace {

// One nginx serves the whole suite: it is started before the first test and stopped after the
// last.
class HttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _nginx = new testpeers::NginxPeer(); }
    static void TearDownTestSuite() {
        delete _nginx;
        _nginx = nullptr;
    }
    // A server that failed to start reports it through Error(); a fatal failure in SetUp makes
    // gtest skip the test's body, so no test runs against a missing server.
    void SetUp() override { ASSERT_TRUE(_nginx->Error().empty()) << _nginx->Error(); }

    // Trusts the test server's own CA and waits at most five seconds; tests then change the fields
    // their case is about.
    HttpRequest Request(const std::string& url) const {
        HttpRequest r;
        r.Url = url;
        r.CaFile = _nginx->CaFile();
        r.TimeoutMs = 5000;
        return r;
    }

    static testpeers::NginxPeer* _nginx;
};

testpeers::NginxPeer* HttpTest::_nginx = nullptr;

TEST_F(HttpTest, TrustedEndpointAnswers) {
    auto request = Request(_nginx->HttpsBase() + "/v1/now");
    request.UserAgent = "valdrix-test";
    request.Cookies = "a=1";
    // The same request goes out twice, the second time as HTTP/1.0, and must give the same kind of
    // answer.
    for (bool http10 : {false, true}) {
        request.UseHttp10 = http10;
        const auto r = HttpGet(request);
        EXPECT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Status, 200);
        EXPECT_NE(r.Body.find("\"CurrentTime\":"), std::string::npos) << r.Body;
    }
}

TEST_F(HttpTest, RefusedAnswers) {
    struct Case {
        const char* Name;
        std::string Url;
        bool WithCa;
        const char* ErrorPart;
    };
    // The first two rows fail on the certificate for different reasons: in one the client is not
    // given the test CA, in the other it has that CA but the server's certificate comes from
    // another. Loopback over plain http is refused here because AllowLoopbackHttp is left at its
    // default.
    const Case cases[] = {
        {"test CA not trusted", _nginx->HttpsBase() + "/v1/now", false, "certificate"},
        {"certificate of another CA", _nginx->UntrustedBase() + "/v1/now", true, "certificate"},
        {"body over the cap", _nginx->HttpsBase() + "/big/v1/now", true, "larger than"},
        {"error status", _nginx->HttpsBase() + "/status500/v1/now", true, "500"},
        {"four redirects", _nginx->HttpsBase() + "/r4/v1/now", true, "redirects"},
        {"redirect to plain http", _nginx->HttpsBase() + "/tohttp/v1/now", true, "https only"},
        {"plain http to loopback", _nginx->HttpBase() + "/v1/now", true, "https only"},
        {"plain http elsewhere", "http://example.com/v1/now", true, "https only"},
        {"other scheme", "ftp://127.0.0.1/v1/now", true, "https only"},
        {"not a URL", "::nonsense", true, "URL"},
    };
    for (const auto& c : cases) {
        auto request = Request(c.Url);
        if (!c.WithCa) {
            request.CaFile.clear();
        }
        const auto r = HttpGet(request);
        EXPECT_FALSE(r.Ok) << c.Name;
        // Holds also where the server did send something, as with the body over the cap: a failed
        // request hands out no partial body.
        EXPECT_TRUE(r.Body.empty()) << c.Name;
        EXPECT_NE(r.Error.find(c.ErrorPart), std::string::npos) << c.Name << ": " << r.Error;
    }
}

// Three is the most that is followed; the /r4 row above fails with one more.
TEST_F(HttpTest, ThreeRedirectsAreFollowed) {
    const auto r = HttpGet(Request(_nginx->HttpsBase() + "/r3/v1/now"));
    EXPECT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.FinalUrl, _nginx->HttpsBase() + "/v1/now");
}

// The server answers with the Cookie header it received, so the check is made at the receiving end
// and not on what the client claims to have sent.
TEST_F(HttpTest, CookiesNeverFollowARedirectToAnotherHost) {
    struct Case {
        const char* Name;
        const char* Path;
        const char* Received;  // the Cookie header the final server saw
    };
    const Case cases[] = {
        {"no redirect", "/cookie", "a=1; b=2"},
        {"redirect on the same host", "/here/cookie", "a=1; b=2"},
        {"redirect to another host name", "/localhost/cookie", ""},
        // Once the chain has left the host, coming back does not bring them back.
        {"away and back again", "/localhost/back/cookie", ""},
    };
    for (const auto& c : cases) {
        auto request = Request(_nginx->HttpsBase() + c.Path);
        request.Cookies = "a=1; b=2";
        const auto r = HttpGet(request);
        ASSERT_TRUE(r.Ok) << c.Name << ": " << r.Error;
        // With cookies the whole body is {"Cookie":"a=1; b=2"}, without them {"Cookie":""}.
        EXPECT_EQ(r.Body, std::string("{\"Cookie\":\"") + c.Received + "\"}") << c.Name;
    }
}

TEST_F(HttpTest, LoopbackHttpOnlyWhenAllowed) {
    auto request = Request(_nginx->HttpBase() + "/v1/now");
    request.AllowLoopbackHttp = true;
    EXPECT_TRUE(HttpGet(request).Ok);
    std::string why;
    // The allowance, passed as true, covers loopback hosts only.
    EXPECT_FALSE(IsAllowedUrl("http://example.com/", true, &why));
    // This host merely begins like the loopback address; comparing prefixes would let it through.
    EXPECT_FALSE(IsAllowedUrl("http://127.0.0.1.example.com/", true, &why));
    EXPECT_TRUE(IsAllowedUrl("http://[::1]:8080/", true, &why));
    // The scheme is matched without regard to case, and https needs no allowance.
    EXPECT_TRUE(IsAllowedUrl("HTTPS://example.com/", false, &why));
}

TEST_F(HttpTest, SilentServerTimesOut) {
    testpeers::SilentTcpPeer silent;
    auto request = Request("https://127.0.0.1:" + std::to_string(silent.Port()) + "/v1/now");
    // Replaces the five seconds set by Request, so the test ends soon.
    request.TimeoutMs = 500;
    const auto r = HttpGet(request);
    EXPECT_FALSE(r.Ok);
    // The same words whether the time-out struck while connecting, in the TLS handshake or
    // while waiting for the answer (which a loaded machine decides).
    EXPECT_EQ(r.Error.rfind("timed out", 0), 0u) << r.Error;
}

TEST(HttpSend, BodiesReachTheServiceAndRedirectsKeepThemOnlyWhenTheyMust) {
    // Plays the server behind nginx. It must be listening before nginx is set up, as its port goes
    // into the options, and being declared first it is also destroyed last.
    testpeers::ScriptedHttpService service([](const testpeers::HttpExchange& in) {
        testpeers::HttpReply reply;
        if (in.Path == "/keep" || in.Path == "/drop") {
            // A 307 obliges the client to repeat the method and body; after a 302 a POST is
            // customarily followed by a GET without a body.
            reply.Status = in.Path == "/keep" ? 307 : 302;
            // The service sees its paths without "/svc", but the client follows the redirect
            // through nginx and so needs the prefix.
            reply.Location = "/svc/echo";
        } else {
            // Empty parts still leave their spaces: a POST with neither type nor body reads "POST"
            // and two spaces.
            reply.Body = in.Method + " " + in.ContentType + " " + in.Body;
        }
        return reply;
    });
    testpeers::NginxOptions options;
    options.ProxyPort = service.Port();
    testpeers::NginxPeer nginx(options);
    ASSERT_TRUE(nginx.Error().empty()) << nginx.Error();
    struct Case {
        const char* Path;
        HttpMethod Method;
        const char* Body;
        const char* Answer;
    };
    // The /drop row shows the loss: {"d":4} is posted, and the echo sees a GET with no type and no
    // body.
    const Case cases[] = {
        {"/echo", HttpMethod::Post, R"({"a":1})", R"(POST application/json;charset=utf-8 {"a":1})"},
        {"/echo", HttpMethod::Post, "", "POST  "},
        {"/echo", HttpMethod::Get, R"({"b":2})", R"(GET application/json;charset=utf-8 {"b":2})"},
        {"/keep", HttpMethod::Post, R"({"c":3})", R"(POST application/json;charset=utf-8 {"c":3})"},
        {"/drop", HttpMethod::Post, R"({"d":4})", "GET  "},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.Url = nginx.HttpsBase() + "/svc" + c.Path;
        request.CaFile = nginx.CaFile();
        request.Method = c.Method;
        request.Body = c.Body;
        // Set for every row, but it should arrive only along with a body: the empty POST is echoed
        // without a type.
        request.ContentType = "application/json;charset=utf-8";
        request.TimeoutMs = 5000;
        const HttpResponse r = HttpSend(request);
        ASSERT_TRUE(r.Ok) << c.Path << ": " << r.Error;
        EXPECT_EQ(r.Body, c.Answer) << c.Path << " " << c.Body;
    }
}

}  // namespace
}  // namespace engine::net
