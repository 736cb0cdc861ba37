// Readers of the real-name service's answers: what counts as each answer, and the shapes that
// are refused without throwing.
#include "game/platform/RealNameProtocol.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace game::realname {
namespace {

TEST(RealNameProtocol, AuthenticationCodes) {
    // A code is read from a JSON integer or from a string made wholly of digits. Failed only says
    // whether the body could be read, so -5 is a readable answer even though it is negative. A
    // fraction or trailing letters refuse the body rather than being cut to 1 or 12, and
    // 18446744073709551615 is 2^64-1, too large for int64_t.
    const struct {
        const char* Body;
        bool Failed;
        int64_t Code;
    } cases[] = {
        {R"({"code":0,"msg":"ok"})", false, 0},
        {R"({"code":"112008"})", false, kCodeBusy},
        {R"({"code":-5})", false, -5},
        {R"({"code":1.5})", true, 0},
        {R"({"code":"12a"})", true, 0},
        {R"({"code":18446744073709551615})", true, 0},
        {R"({"msg":"no code"})", true, 0},
        {R"([0])", true, 0},
        {"", true, 0},
        {"<html></html>", true, 0},
    };
    for (const auto& c : cases) {
        const AuthAnswer answer = ParseAuthAnswer(c.Body);
        EXPECT_EQ(answer.Error.Failed, c.Failed) << c.Body;
        // The zeros in the refused rows are filler, so Code is compared only where the body was
        // readable.
        if (!c.Failed) {
            EXPECT_EQ(answer.Code, c.Code) << c.Body;
        }
    }
}

TEST(RealNameProtocol, StatusHolidayAndTime) {
    const StatusAnswer adult =
        ParseStatusAnswer(R"({"obj":{"authed":true,"age":30,"forced":false}})");
    EXPECT_FALSE(adult.Error.Failed);
    EXPECT_EQ(adult.Age, 30);
    EXPECT_TRUE(adult.Authed);
    // In turn: no age, a negative age, a string where a boolean belongs, an array for obj, and no
    // obj at all.
    for (const char* bad : {R"({"obj":{"authed":true}})", R"({"obj":{"age":-1}})",
                            R"({"obj":{"age":17,"authed":"yes"}})", R"({"obj":[]})", "{}"}) {
        EXPECT_TRUE(ParseStatusAnswer(bad).Error.Failed) << bad;
    }

    EXPECT_TRUE(ParseHolidayAnswer(R"({"obj":{"is_legal":true}})").IsLegal);
    // The number 1 is not accepted in place of true.
    EXPECT_TRUE(ParseHolidayAnswer(R"({"obj":{"is_legal":1}})").Error.Failed);

    EXPECT_EQ(ParseTimeAnswer(R"({"time":"1798287330000"})").UnixMs, 1798287330000);
    EXPECT_EQ(ParseTimeAnswer(R"({"time":1798287330000})").UnixMs, 1798287330000);
    // The 17-digit value would still fit in int64_t, so it is refused for its range and not for
    // overflow.
    for (const char* bad : {R"({"time":"-1"})", R"({"time":"99999999999999999"})", R"({"time":""})",
                            R"({"now":"1"})"}) {
        EXPECT_TRUE(ParseTimeAnswer(bad).Error.Failed) << bad;
    }
}

TEST(RealNameProtocol, RequestBodyHoldsCredentialsAndFieldsAsUtf8Json) {
    const std::string body =
        RequestBody({{"game_id", "abcdef"}, {"game_secret", "s"}},
                    {{"idname", "张三"}, {"idcard", "x\"y"}, {"user_id", "bad\xff"}});
    // Parsing the body back keeps the test independent of member order and escaping style, and it
    // fails outright if the quote in idcard was left unescaped.
    const auto json = nlohmann::json::parse(body);
    EXPECT_EQ(json["game_id"], "abcdef");
    EXPECT_EQ(json["idname"], "张三");
    EXPECT_EQ(json["idcard"], "x\"y");
    EXPECT_EQ(json["user_id"], "bad\xEF\xBF\xBD");  // not UTF-8: replaced, never a broken body
}

}  // namespace
}  // namespace game::realname
