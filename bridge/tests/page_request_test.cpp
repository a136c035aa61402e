/*
 * Tests the page-method argument rules. PageMethodNamed maps exact method names, and CheckPageCall
 * either builds a request or gives the exception text page script receives. The cases cover
 * argument counts, argument types and conversion of numbers.
 */
#include "bridge/page_request.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// An empty exception means the call is accepted. number is then compared with accountId for
// MailRead, or with frameId for the Send methods.
struct Case {
    const char* method;
    const char* args;        // a JSON array
    const char* exception;   // empty: accepted
    int32_t number;          // accepted: account id or frame id
};

// The argument rules and texts that page script has always met.
const Case kCases[] = {
    {"MailAddAccout", "[]", "", 0},
    {"MailAddAccout", "[1,\"x\",null]", "", 0},
    {"MailSetting", "[{}]", "", 0},
    {"MailGetInfos", "[]", "parameter is invalid", 0},
    {"MailGetInfos", "[1]", "parameter is invalid", 0},
    {"MailGetInfos", "[\"true\"]", "parameter is invalid", 0},
    {"MailGetInfos", "[null]", "parameter is invalid", 0},
    {"MailGetInfos", "[true,5]", "", 0},
    {"MailRead", "[]", "parameter is invalid", 0},
    {"MailRead", "[0]", "parameter is invalid", 0},
    {"MailRead", "[0.7]", "parameter is invalid", 0},
    {"MailRead", "[4294967296]", "parameter is invalid", 0},
    {"MailRead", "[\"7\"]", "parameter is invalid", 0},
    {"MailRead", "[true]", "parameter is invalid", 0},
    {"MailRead", "[null]", "parameter is invalid", 0},
    {"MailRead", "[7,8]", "parameter is invalid", 0},
    {"MailRead", "[3.9]", "", 3},
    {"MailRead", "[-2]", "", -2},
    {"MailRead", "[4294967299]", "", 3},
    {"SendOpenUrlResult", "[\"s\"]", "parameters is invalid", 0},
    {"SendOpenUrlResult", "[\"s\",1,2]", "parameters is invalid", 0},
    {"SendOpenUrlResult", "[5,\"s\"]", "parameter[0] is invalid", 0},
    {"SendOpenUrlResult", "[null,1]", "parameter[0] is invalid", 0},
    {"SendAutoLoginURLResult", "[\"s\",\"7\"]", "parameter[1] is invalid", 0},
    {"SendAutoLoginWebFormResult", "[\"s\",[]]", "parameter[1] is invalid", 0},
    {"SendOpenUrlResult", "[\"abc\",7]", "", 7},
    {"SendOpenUrlResult", "[\"\",0]", "", 0},
    {"SendAutoLoginURLResult", "[\"s\",2.5]", "", 2},
    {"SendAutoLoginWebFormResult", "[\"s\",-3]", "", -3},
};

TEST(PageRequest, ChecksArgumentsAsThePageMethodsAlwaysHave) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.method) + c.args);
        auto method = PageMethodNamed(c.method);
        ASSERT_TRUE(method);
        auto args = ParseJson(c.args);
        ASSERT_TRUE(args);
        // Numbers are cut toward zero and wrapped to 32 bits. 3.9 gives 3, and 4294967299 wraps to
        // 3. 4294967296 wraps to 0 and 0.7 cuts to 0, and MailRead refuses 0.
        CheckedCall call = CheckPageCall(*method, args->items);
        EXPECT_EQ(call.exception, c.exception);
        // A request is present exactly when the exception text is empty.
        ASSERT_EQ(call.request.has_value(), *c.exception == '\0');
        if (!call.request) continue;
        EXPECT_EQ(call.request->method, *method);
        if (*method == PageMethod::MailRead) EXPECT_EQ(call.request->accountId, c.number);
        // rfind with position 0 tests for the prefix Send; all three Send methods carry a frame
        // id.
        if (std::string(c.method).rfind("Send", 0) == 0) EXPECT_EQ(call.request->frameId, c.number);
    }
}

TEST(PageRequest, CarriesTheForcedFlagAndTheSessionText) {
    // MailGetInfos's first argument, a boolean, becomes forced.
    auto call = CheckPageCall(PageMethod::MailGetInfos, ParseJson("[false]")->items);
    ASSERT_TRUE(call.request);
    EXPECT_FALSE(call.request->forced);
    call = CheckPageCall(PageMethod::MailGetInfos, ParseJson("[true]")->items);
    EXPECT_TRUE(call.request->forced);
    // JSON escapes, including a surrogate pair, must arrive as the wide sessionId.
    call = CheckPageCall(PageMethod::SendOpenUrlResult, ParseJson("[\"\\u4e2d-\\ud83d\\ude00\",1]")->items);
    ASSERT_TRUE(call.request);
    EXPECT_EQ(call.request->sessionId, L"\u4e2d-\U0001F600");
}

TEST(PageRequest, KnowsOnlyTheSevenMethodsByTheirExactNames) {
    for (const char* name : {"MailAddAccout", "MailSetting", "MailGetInfos", "MailRead",
                             "SendAutoLoginWebFormResult", "SendAutoLoginURLResult", "SendOpenUrlResult"})
        EXPECT_TRUE(PageMethodNamed(name)) << name;
    // A different case, a trailing space, a near spelling, the empty name or inherited object
    // member names are not methods.
    for (const char* name : {"mailread", "MailAddAccount", "", "constructor", "__proto__", "MailRead "})
        EXPECT_FALSE(PageMethodNamed(name)) << name;
}

}  // namespace
