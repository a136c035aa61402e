/*
 * Tests the server that turns the browser's JSON messages into page-session calls and replies.
 * Each test's server gets two callbacks: a session factory that builds FakeSessions, which record
 * every request and link into a shared Recorded, and a send callback that collects outgoing JSON
 * in out_. Answer clears out_, feeds one message and expects exactly one reply. Tests then compare
 * the exact reply text, which requests reached a session, and how many sessions are still alive.
 */
#include "bridge/bridge_server.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/bridge_protocol.h"

namespace {

// Shared by the fixture and every FakeSession it creates. calls gathers each request that passed
// the server's checks, and sinks keeps each session's link so a test can raise events through it.
// live counts sessions built but not yet destroyed, and reachable is what every call answers.
struct Recorded {
    std::vector<PageRequest> calls;
    std::vector<PageLink> sinks;
    int live = 0;
    bool reachable = true;
};

// Stands in for a page session. Its constructor and destructor move live up and down, so a test
// can see when the server ends a session.
class FakeSession : public PageSession {
public:
    FakeSession(Recorded* record, PageLink link) : record_(record) {
        record_->sinks.push_back(std::move(link));
        ++record_->live;
    }
    ~FakeSession() override { --record_->live; }
    CallAnswer Call(const PageRequest& request) override {
        record_->calls.push_back(request);
        // Both fields of the answer take the current record_->reachable, so a test flips one field
        // and sees the server copy both into its reply.
        return {record_->reachable, record_->reachable};
    }

private:
    Recorded* record_;
};

class BridgeServerTest : public ::testing::Test {
protected:
    // record_ and out_ are declared before server_, so server_ is destroyed first and sessions it
    // still holds decrement a record_ that is still alive.
    BridgeServerTest()
        : server_([this](PageLink link) { return std::make_unique<FakeSession>(&record_, std::move(link)); },
                  [this](const std::string& json) { out_.push_back(json); }) {}

    // The one message sent in answer to text.
    std::string Answer(const std::string& text) {
        out_.clear();
        server_.HandleMessage(text);
        // Each message must draw exactly one reply; on failure the message is printed. Returning
        // an empty string when none came keeps the caller from reading back() of an empty vector.
        EXPECT_EQ(out_.size(), 1u) << text;
        return out_.empty() ? std::string() : out_.back();
    }

    Recorded record_;
    std::vector<std::string> out_;
    BridgeServer server_;
};

TEST_F(BridgeServerTest, AnswersCallsOfAnOpenSession) {
    // The session is opened first; calls naming a session that is not open draw an unknown-session
    // error, as the bad-message cases show.
    EXPECT_EQ(Answer(R"({"session":3,"open":true})"), R"({"session":3,"opened":true})");
    EXPECT_EQ(Answer(R"({"session":3,"id":1,"method":"MailRead","args":[7]})"),
              R"({"session":3,"id":1,"result":true,"reachable":true})");
    ASSERT_EQ(record_.calls.size(), 1u);
    // The JSON array [7] reaches the session as accountId 7.
    EXPECT_EQ(record_.calls[0].accountId, 7);
    // With reachable false the fake answers {false,false}, and the reply carries both as false.
    record_.reachable = false;
    EXPECT_EQ(Answer(R"({"session":3,"id":2,"method":"MailSetting","args":[]})"),
              R"({"session":3,"id":2,"result":false,"reachable":false})");
}

TEST_F(BridgeServerTest, RefusedArgumentsAnswerTheExceptionAndReachNoSession) {
    Answer(R"({"session":1,"open":true})");
    // SendOpenUrlResult needs a string first, so 5 is refused with the page-style exception text,
    // still answered under the request's id.
    EXPECT_EQ(Answer(R"({"session":1,"id":4,"method":"SendOpenUrlResult","args":[5,"x"]})"),
              R"({"session":1,"id":4,"exception":"parameter[0] is invalid"})");
    // Refusal happens before any session is called.
    EXPECT_TRUE(record_.calls.empty());
}

TEST_F(BridgeServerTest, BadMessagesAreAnsweredWithAnErrorAndServingGoesOn) {
    Answer(R"({"session":1,"open":true})");
    struct Case { const char* message; const char* error; };
    // Each case pairs a message with the error its reply must start with. Session 1 is open, so
    // only reopening it is a duplicate, and session 2 was never opened. A negative, fractional or
    // string session number counts as none. Method names match case-sensitively, and inherited
    // object names such as toString are not methods. args must be an array.
    const Case cases[] = {
        {"not json", kErrorInvalidJson},
        {"[1]", kErrorInvalidJson},
        {"", kErrorInvalidJson},
        {R"({"open":true})", kErrorNoSession},
        {R"({"session":-1,"open":true})", kErrorNoSession},
        {R"({"session":1.5,"open":true})", kErrorNoSession},
        {R"({"session":"1","open":true})", kErrorNoSession},
        {R"({"session":1,"open":true})", kErrorSessionExists},
        {R"({"session":2,"close":true})", kErrorUnknownSession},
        {R"({"session":2,"id":1,"method":"MailSetting","args":[]})", kErrorUnknownSession},
        {R"({"session":1,"method":"MailSetting","args":[]})", kErrorNoId},
        {R"({"session":1,"id":1,"method":"mailsetting","args":[]})", kErrorUnknownMethod},
        {R"({"session":1,"id":1,"method":"toString","args":[]})", kErrorUnknownMethod},
        {R"({"session":1,"id":1,"method":7,"args":[]})", kErrorUnknownMethod},
        {R"({"session":1,"id":1,"method":"MailSetting"})", kErrorNoArgs},
        {R"({"session":1,"id":1,"method":"MailSetting","args":{}})", kErrorNoArgs},
        {R"({"session":1})", kErrorUnknownRequest},
    };
    for (const Case& c : cases) {
        const std::string answer = Answer(c.message);
        // find returning 0 means the reply begins with an error object whose error field is
        // exactly this code; anything after it is not compared.
        EXPECT_EQ(answer.find(std::string("{\"error\":\"") + c.error + "\""), 0u) << c.message << " → " << answer;
    }
    EXPECT_TRUE(record_.calls.empty());
    out_.clear();
    // An oversized incoming message, known only by its declared length, is answered with an error
    // carrying that length instead of stopping the server.
    server_.HandleTooLarge(2000000);
    EXPECT_EQ(out_, std::vector<std::string>{R"({"error":"message too large","length":2000000})"});
    // Still serving.
    EXPECT_EQ(Answer(R"({"session":1,"id":9,"method":"MailSetting","args":[]})"),
              R"({"session":1,"id":9,"result":true,"reachable":true})");
}

TEST_F(BridgeServerTest, EventsCarryTheirSessionAndEachPageGetsItsOwn) {
    Answer(R"({"session":1,"open":true})");
    Answer(R"({"session":2,"open":true})");
    ASSERT_EQ(record_.sinks.size(), 2u);
    out_.clear();
    // An event raised through the second link is tagged session 2, with its args text embedded as
    // is. A state change through the first link becomes a reachable message for session 1. The
    // replies keep the order in which they were raised.
    record_.sinks[1].events("onNpOpenUrl", R"(["u","s",7,1])");
    record_.sinks[0].state(true);
    EXPECT_EQ(out_, (std::vector<std::string>{R"({"session":2,"event":"onNpOpenUrl","args":["u","s",7,1]})",
                                              R"({"session":1,"reachable":true})"}));
}

TEST_F(BridgeServerTest, ClosingEndsTheSessionAndTheEndOfInputEndsAll) {
    Answer(R"({"session":1,"open":true})");
    Answer(R"({"session":2,"open":true})");
    Answer(R"({"session":3,"open":true})");
    EXPECT_EQ(record_.live, 3);
    EXPECT_EQ(Answer(R"({"session":2,"close":true})"), R"({"session":2,"closed":true})");
    EXPECT_EQ(record_.live, 2);
    // 3 opened, 1 closed: 2 remain.
    EXPECT_EQ(server_.SessionCount(), 2u);
    // CloseAll destroys every remaining FakeSession, as live falling to 0 shows.
    server_.CloseAll();
    EXPECT_EQ(record_.live, 0);
    // A session number may be used again once its session has ended.
    EXPECT_EQ(Answer(R"({"session":2,"open":true})"), R"({"session":2,"opened":true})");
}

TEST_F(BridgeServerTest, SessionsAreBounded) {
    // Opens sessions 1 through kMaxSessions; each must succeed.
    for (size_t i = 1; i <= kMaxSessions; ++i)
        ASSERT_EQ(Answer("{\"session\":" + std::to_string(i) + ",\"open\":true}"),
                  "{\"session\":" + std::to_string(i) + ",\"opened\":true}");
    // One more is refused. Offset 10 is just past the ten characters of {"error":", so the code
    // must be the error field's value.
    EXPECT_EQ(Answer(R"({"session":99999,"open":true})").find(kErrorTooManySessions), 10u);
}

}  // namespace
