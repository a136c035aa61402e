// The shared-memory wire, over real sections and posted messages inside one process: a test
// window plays the receiving side.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "link/account_records.h"
#include "link/protocol.h"
#include "link/shared_section.h"
#include "link/transport.h"
#include "link_test_support.h"

namespace {

// One announcement seen by the receiving window: number is the section number from lParam, and
// rawBlock holds the 12 header bytes plus the announced payload copied straight from the mapping.
struct Arrival {
    LPARAM number = 0;
    WPARAM wParam = 0;
    BlockHeader header;
    uint64_t sectionSize = 0;
    std::string rawBlock;  // the section's bytes, read independently of the link's reader
};

// Installed with SetSectionNumberSource, FixedNumber hands the transport whichever section number
// a test set here.
uint32_t g_nextNumber = 0;
uint32_t FixedNumber() { return g_nextNumber; }

// What the transport asks of the system (Wine reports section sizes in whole pages).
std::vector<DWORD> g_requestedSizes;
HANDLE WINAPI RecordingCreate(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD high, DWORD low,
                              LPCWSTR name) {
    // A nonzero high word is recorded as 0xFFFFFFFF so a request over 4 GiB cannot pass for a
    // small one; the call then goes on to the real CreateFileMappingW.
    g_requestedSizes.push_back(high ? 0xFFFFFFFFu : low);
    return CreateFileMappingW(file, security, protect, high, low, name);
}

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs for each message the test window dispatches; anything but kDataReadyMessage returns
        // false and goes to DefWindowProcW.
        receiver.handler = [this](UINT message, WPARAM wParam, LPARAM lParam) {
            if (message != kDataReadyMessage) return false;
            Arrival arrival;
            arrival.number = lParam;
            arrival.wParam = wParam;
            // The section is read twice: through SharedBlockReader for the header and size, and by
            // opening the name directly so the raw bytes do not depend on that reader.
            SharedBlockReader reader(static_cast<uint32_t>(lParam));
            arrival.header = reader.header();
            arrival.sectionSize = reader.sectionSize();
            std::wstring name = FormatSectionName(static_cast<uint32_t>(lParam));
            if (HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str())) {
                // Size 0 maps the whole section.
                if (auto* view = static_cast<const char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0))) {
                    arrival.rawBlock.assign(view, 12 + reader.header().payloadLength);
                    UnmapViewOfFile(view);
                }
                CloseHandle(section);
            }
            arrivals.push_back(arrival);
            return true;
        };
        // A baseline, since sections from earlier tests may still be counted; tests compare
        // against it rather than zero.
        outstandingBefore = OutstandingSectionCount();
        g_requestedSizes.clear();
        // Every section the transport creates in these tests goes through RecordingCreate.
        SetCreateSectionFunction(RecordingCreate);
    }
    void TearDown() override {
        // Both hooks are reset so the next test starts with the transport's own number source and
        // create function.
        SetSectionNumberSource(nullptr);
        SetCreateSectionFunction(nullptr);
        // Acknowledging each arrival closes its sent handle; sections already closed, as after
        // CloseAllSentSections, just give false here.
        for (const Arrival& arrival : arrivals) AcknowledgeSentSection(arrival.header.senderSectionHandle);
    }
    bool SendAndWait(const std::wstring& text, uint32_t sender = 300) {
        size_t before = arrivals.size();
        // The length is in bytes, two per UTF-16 unit; 300 is the default sender value.
        SendSharedBlock(static_cast<uint32_t>(text.size() * 2), sender, receiver.handle(), text.data());
        // Gives false if no new arrival comes within PumpUntil's ten seconds.
        return PumpUntil([&] { return arrivals.size() > before; });
    }

    std::vector<Arrival> arrivals;
    size_t outstandingBefore = 0;
    TestWindow receiver;  // last: destroyed first, before what its handler touches
};

TEST(SectionName, PrintsTheNumberAsSigned32Bit) {
    const struct {
        uint32_t number;
        const wchar_t* name;
    } cases[] = {
        {0, L"WY_IPC_FILEMAPPING_MAPPING_0"},
        {5, L"WY_IPC_FILEMAPPING_MAPPING_5"},
        {4294967291u, L"WY_IPC_FILEMAPPING_MAPPING_-5"},
        {0x7FFFFFFFu, L"WY_IPC_FILEMAPPING_MAPPING_2147483647"},
        {0x80000000u, L"WY_IPC_FILEMAPPING_MAPPING_-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSectionName(c.number), c.name) << c.number;
    // 38 is the longest name: the 27-character prefix plus the 11 characters of -2147483648.
    EXPECT_EQ(FormatSectionName(0x80000000u).size(), 38u);
}

TEST(BlockLayout, TwoUnitTextFillsSixteenBytes) {
    ASSERT_EQ(SectionSizeFor(4), 16u);
    unsigned char block[16];
    std::memset(block, 0xCC, sizeof block);
    BlockHeader header{300, 0x1234, 4};
    WriteBlock(block, header, L"ab");
    // Little-endian words: 300 is 0x012C, then 0x1234, then the length 4, then a and b as UTF-16
    // units.
    const unsigned char expected[16] = {0x2C, 0x01, 0, 0, 0x34, 0x12, 0, 0, 4, 0, 0, 0, 0x61, 0, 0x62, 0};
    EXPECT_EQ(0, std::memcmp(block, expected, 16));
    // 12 plus UINT32_MAX - 11 overflows 32 bits, and SectionSizeFor answers 0 instead of a wrapped
    // size.
    EXPECT_EQ(SectionSizeFor(UINT32_MAX - 11), 0u);
}

TEST(BlockLayout, PayloadMustLieInsideTheReadableBytes) {
    const struct {
        size_t available;
        uint32_t length;
        bool fits;
    } cases[] = {{16, 4, true}, {16, 5, false}, {4096, 4084, true}, {4096, 4085, false},
                 {12, 0, true}, {11, 0, false}, {4096, 0xFFFFFFFFu, false}};
    for (const auto& c : cases) {
        BlockHeader header{1, 2, c.length};
        EXPECT_EQ(PayloadFits(header, c.available), c.fits) << c.available << " " << c.length;
    }
    BlockHeader header;
    unsigned char small[11] = {};
    // Eleven bytes are one short of a header, so reading fails.
    EXPECT_FALSE(ReadBlockHeader(small, sizeof small, header));
}

TEST(BlockLayout, PayloadTextEndsInAWholeTerminator) {
    // Odd length: the last byte becomes the low byte of a final unit, then a NUL unit.
    EXPECT_EQ(PayloadText("a\0b\0c", 5), L"abc");
    // The text ends at its first NUL unit.
    EXPECT_EQ(PayloadText("a\0\0\0b\0", 6), L"a");
}

TEST_F(TransportTest, SendsTheTextByteForByte) {
    // With a fixed number, the lParam and the section name are known in advance.
    g_nextNumber = 1000;
    SetSectionNumberSource(FixedNumber);
    ASSERT_TRUE(SendAndWait(L"ab"));
    const Arrival& arrival = arrivals.back();
    EXPECT_EQ(arrival.number, 1000);
    EXPECT_EQ(arrival.wParam, kDataReadyWParam);
    // Two bytes per unit for ab plus the 12-byte header.
    EXPECT_EQ(g_requestedSizes, std::vector<DWORD>{16});
    ASSERT_EQ(arrival.rawBlock.size(), 16u);
    uint32_t words[3];
    std::memcpy(words, arrival.rawBlock.data(), 12);
    EXPECT_EQ(words[0], 300u);
    // The second word is the sender's section handle, whose value cannot be predicted, only that
    // it is set.
    EXPECT_NE(words[1], 0u);
    EXPECT_EQ(words[2], 4u);
    EXPECT_EQ(arrival.rawBlock.substr(12), std::string("a\0b\0", 4));
}

TEST_F(TransportTest, SectionIsTwiceTheUnitsPlusTwelve) {
    for (size_t units : {1u, 100u, 4095u}) {
        ASSERT_TRUE(SendAndWait(std::wstring(units, L'x')));
        // The request is exact: for 4095 units, 8190 plus 12 is 8202; the size read back may be
        // larger because it can be rounded to pages.
        EXPECT_EQ(g_requestedSizes.back(), 2 * units + 12);
        EXPECT_GE(arrivals.back().sectionSize, 2 * units + 12);
        EXPECT_EQ(arrivals.back().header.payloadLength, 2 * units);
    }
}

TEST_F(TransportTest, HighCounterValuesGiveNegativeSectionNumbers) {
    g_nextNumber = 4294967291u;
    SetSectionNumberSource(FixedNumber);
    ASSERT_TRUE(SendAndWait(L"neg"));
    // 4294967291 is 2^32 - 5, so the lParam arrives as -5.
    EXPECT_EQ(arrivals.back().number, -5);
    EXPECT_EQ(arrivals.back().header.payloadLength, 6u);  // the receiver opened "_-5"
}

TEST_F(TransportTest, RecorderLearnsTheSectionBeforeTheReceiverIsTold) {
    g_nextNumber = 77;
    SetSectionNumberSource(FixedNumber);
    std::vector<uint32_t> recorded;
    // Starts true so the check below also fails if the recorder never runs; PM_NOREMOVE leaves any
    // queued announcement in place.
    bool announcedAlready = true;
    const std::wstring text = L"record me";
    uint32_t number = 0;
    ASSERT_TRUE(PostSharedBlock(static_cast<uint32_t>(text.size() * 2), 300, receiver.handle(), text.data(),
                                &number, [&](uint32_t section) {
                                    recorded.push_back(section);
                                    MSG queued;
                                    announcedAlready = PeekMessageW(&queued, receiver.handle(), kDataReadyMessage,
                                                                    kDataReadyMessage, PM_NOREMOVE);
                                }));
    // The recorder saw 77 and, at that moment, no announcement was queued for the window.
    EXPECT_EQ(recorded, std::vector<uint32_t>{77});
    EXPECT_FALSE(announcedAlready);
    EXPECT_TRUE(PumpUntil([&] { return !arrivals.empty(); }));
}

TEST_F(TransportTest, AcknowledgementClosesTheSentHandle) {
    ASSERT_TRUE(SendAndWait(L"ack me"));
    const uintptr_t handle = arrivals.back().header.senderSectionHandle;
    EXPECT_EQ(OutstandingSectionCount(), outstandingBefore + 1);
    EXPECT_TRUE(HandleIsOpen(handle));
    // The sent handle travels back as the acknowledgement's wParam; the call consumes the message
    // and closes that handle.
    EXPECT_TRUE(HandleTransportMessage(kAcknowledgeMessage, handle, nullptr, receiver.handle(), 0));
    EXPECT_FALSE(HandleIsOpen(handle));
    EXPECT_EQ(OutstandingSectionCount(), outstandingBefore);
}

TEST_F(TransportTest, ForeignAcknowledgementsAreConsumedAndCloseNothing) {
    HANDLE foreign = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(SendAndWait(L"x"));
    const uintptr_t sent = arrivals.back().header.senderSectionHandle;
    // Zero, an unrelated open event and a value next to the sent handle: each is consumed, and
    // none matches a sent section.
    for (uintptr_t value : {uintptr_t(0), reinterpret_cast<uintptr_t>(foreign), sent + 4}) {
        EXPECT_TRUE(HandleTransportMessage(kAcknowledgeMessage, value, nullptr, receiver.handle(), 0));
    }
    EXPECT_TRUE(HandleIsOpen(reinterpret_cast<uintptr_t>(foreign)));
    EXPECT_TRUE(HandleIsOpen(sent));
    // A second acknowledgement of an already closed section is ignored as well.
    EXPECT_TRUE(AcknowledgeSentSection(sent));
    EXPECT_FALSE(AcknowledgeSentSection(sent));
    CloseHandle(foreign);
}

TEST_F(TransportTest, ExistingSectionNameIsNeverWrittenInto) {
    g_nextNumber = 777;
    SetSectionNumberSource(FixedNumber);
    std::string original = Utf16Bytes(L"other message");
    // Another sender's section already sits under the name for 777, with sender 1 and its own
    // text.
    HandMadeSection existing(777, 12 + static_cast<uint32_t>(original.size()),
                             BlockHeader{1, 2, static_cast<uint32_t>(original.size())}, original);
    ASSERT_TRUE(existing.ok());
    ASSERT_TRUE(SendAndWait(L"mine"));
    EXPECT_EQ(arrivals.back().number, 778);
    // The transport asked for a section twice, and the test expects the message to end up under
    // 778.
    EXPECT_EQ(g_requestedSizes.size(), 2u);  // the clash, then a fresh name
    EXPECT_EQ(arrivals.back().rawBlock.substr(12), Utf16Bytes(L"mine"));
    SharedBlockReader untouched(777);
    // Reading 777 back shows its text and header unchanged.
    EXPECT_EQ(untouched.text(), L"other message");
    EXPECT_EQ(untouched.header().senderWindow, 1u);
}

TEST_F(TransportTest, UnpostableAnnouncementLeavesNothingOpen) {
    // A handle of a destroyed window, so posting the announcement to it fails.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    SendSharedBlock(4, 300, gone, L"ab");
    // No section stays counted after the failed post.
    EXPECT_EQ(OutstandingSectionCount(), outstandingBefore);
}

TEST(TransportMessages, OtherMessagesAreNotHandled) {
    RecordingSink sink;
    EXPECT_FALSE(HandleTransportMessage(WM_TIMER, 1, &sink, nullptr, 0));
    // kDataReadyMessage + 2 is not a message the transport takes, so it answers false.
    EXPECT_FALSE(HandleTransportMessage(kDataReadyMessage + 2, 0, &sink, nullptr, 0));
}

TEST(FindMessageCenter, FindsTheWindowByItsTitleAndSuffix) {
    // Before either window exists, no match is found.
    EXPECT_EQ(FindMessageCenterWindow(L""), nullptr);
    TestWindow bare(kMessageCenterTitle);
    std::wstring suffixed = std::wstring(kMessageCenterTitle) + L"_x";
    TestWindow named(suffixed.c_str());
    // An empty suffix looks for the bare title; x looks for the title followed by _x, and y
    // matches neither window.
    EXPECT_EQ(FindMessageCenterWindow(L""), bare.handle());
    EXPECT_EQ(FindMessageCenterWindow(L"x"), named.handle());
    EXPECT_EQ(FindMessageCenterWindow(L"y"), nullptr);
}

// The receive side: sections made as the message center would make them.
class ReceiveTest : public ::testing::Test {
protected:
    ReceiveTest() {
        // The sender window stands in for the message center and records each acknowledgement's
        // wParam and lParam.
        sender.handler = [this](UINT message, WPARAM wParam, LPARAM lParam) {
            if (message != kAcknowledgeMessage) return false;
            acknowledgements.push_back({wParam, lParam});
            return true;
        };
    }
    // Delivers a block of the given payload bytes and announced length; waits for its
    // acknowledgement.
    void Deliver(const std::string& payload, uint32_t length, uint32_t sectionSize = 0) {
        // Without a given size, the section holds exactly the header and payload.
        uint32_t size = sectionSize ? sectionSize : 12 + static_cast<uint32_t>(payload.size());
        // The header names the sender window by its 32-bit handle value and carries 0x77 where a
        // sender's section handle goes, which the acknowledgement must echo; the section closes
        // when Deliver returns, so each call makes its own.
        HandMadeSection section(4242, size, BlockHeader{sender.value(), 0x77, length}, payload);
        ASSERT_TRUE(section.ok());
        // The acknowledgement is posted to the sender window, so the queue is pumped until it
        // arrives; every case expects wParam 0x77 and lParam 0.
        EXPECT_TRUE(HandleTransportMessage(kDataReadyMessage, 12345, &sink, plugin.handle(), 4242));
        ASSERT_TRUE(PumpUntil([&] { return !acknowledgements.empty(); }));
        EXPECT_EQ(acknowledgements.back().first, 0x77u);
        EXPECT_EQ(acknowledgements.back().second, 0);
    }

    RecordingSink sink;
    std::vector<std::pair<WPARAM, LPARAM>> acknowledgements;
    TestWindow sender;
    TestWindow plugin;
};

TEST_F(ReceiveTest, DeliversActionAndRootToTheSinkThenAcknowledges) {
    std::wstring text = L"<MessageCenter><Action Name='OpenURL' URL='u'/></MessageCenter>";
    Deliver(Utf16Bytes(text), static_cast<uint32_t>(text.size() * 2));
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].window, plugin.handle());
    EXPECT_EQ(sink.calls[0].actionName, L"OpenURL");
    EXPECT_EQ(sink.calls[0].rootName, "MessageCenter");
}

TEST_F(ReceiveTest, UnreadableBlocksAreReleasedAndAcknowledgedWithoutDispatch) {
    std::string small = Utf16Bytes(L"<m><Action Name='A'/></m>");
    const struct {
        const char* what;
        uint32_t length;
        uint32_t sectionSize;
    } cases[] = {
        {"length beyond the section", 5000, 12 + 50},
        {"length beyond the mapped pages", 100000, 12 + 50},
        {"length zero", 0, 12 + 50},
        {"length over the limit", kMaxReceivedPayload + 1, 12 + 50},
    };
    // Each bad length still ends in an acknowledgement, checked in Deliver, but in no sink call:
    // 5000 exceeds the 50 stored bytes, 100000 exceeds even the mapped pages, and zero and one
    // past kMaxReceivedPayload are refused.
    for (const auto& c : cases) {
        Deliver(small, c.length, c.sectionSize);
        EXPECT_TRUE(sink.calls.empty()) << c.what;
    }
}

TEST_F(ReceiveTest, LengthAtTheLimitIsReadAndOneByteMoreIsNot) {
    const std::string message = Utf16Bytes(L"<m><Action Name='Big'/></m>");
    // At kMaxReceivedPayload the whole padded document is read; one byte more is refused though
    // the section holds it.
    for (uint32_t length : {kMaxReceivedPayload, kMaxReceivedPayload + 1}) {
        SCOPED_TRACE(length);
        sink.calls.clear();
        std::string payload = message;
        payload.resize(length, ' ');  // spaces after the root element, in a section that holds them all
        Deliver(payload, length);
        if (length == kMaxReceivedPayload) {
            ASSERT_EQ(sink.calls.size(), 1u);
            EXPECT_EQ(sink.calls[0].actionName, L"Big");
        } else {
            EXPECT_TRUE(sink.calls.empty());
        }
    }
}

// Concatenates count copies of unit; a count of 0 gives an empty text.
std::wstring Repeat(const wchar_t* unit, int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

TEST_F(ReceiveTest, TextsThatAreNoDocumentReachTheSinkEmpty) {
    const std::wstring deep = Repeat(L"<a>", 200000) + Repeat(L"</a>", 200000);
    // Start tags that a reader of declarations could take for quoted text: the parser ends
    // the declaration at the first '>' after the quoted value and reads them as elements.
    const std::wstring hidden = Repeat(L"<a>", 20000);
    // Each text fails to parse, yet the sink is still called once, with an empty action name and
    // no root element.
    const std::wstring cases[] = {
        L"<m><Action Name='Cut'/>",                                // not well-formed: partial tree
        L"<m><Action Name='X'/></m><n x='1'>",                     // error after a whole root
        L"<m><Action Name='Deep'/>" + deep + L"</m>",              // nesting the parser would recurse into
        L"<?xml version='?><r x='" + hidden + L"'/>",
        L"<?xml version=\"?><r x=\"" + hidden + L"\"/>",
        L"<?XML version='?><r x='" + hidden + L"'/>",
        L"<?xml version='1.0' encoding='UTF-8?><r x='" + hidden + L"'/>",
    };
    for (const std::wstring& text : cases) {
        sink.calls.clear();
        Deliver(Utf16Bytes(text), static_cast<uint32_t>(text.size() * 2));
        ASSERT_EQ(sink.calls.size(), 1u);
        EXPECT_EQ(sink.calls[0].actionName, L"");
        EXPECT_FALSE(sink.calls[0].hasRoot);
    }
}

TEST_F(ReceiveTest, OddLengthAndEmbeddedNulStillGiveTheDocument) {
    // The trailing space makes the byte length odd; the text reader turns that last byte into a
    // final unit after the root.
    std::string payload = Utf16Bytes(L"<m><Action Name='Odd'/></m>") + " ";
    Deliver(payload, static_cast<uint32_t>(payload.size()));
    // Two zero bytes form a NUL unit, so the text ends there and the <<< after it is never parsed.
    std::string withNul = Utf16Bytes(L"<m><Action Name='Nul'/></m>") + std::string(2, '\0') + Utf16Bytes(L"<<<");
    Deliver(withNul, static_cast<uint32_t>(withNul.size()));
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[0].actionName, L"Odd");
    EXPECT_EQ(sink.calls[1].actionName, L"Nul");
}

TEST_F(ReceiveTest, NonAnsiAccountFieldsArriveIntact) {
    // Written out or as character references, with or without a declaration, and whatever
    // encoding a declaration names: the text travelled as UTF-16 and is read as such.
    const struct {
        const wchar_t* declaration;
        const wchar_t* email;
    } cases[] = {
        {L"", L"\u4e2d\u00e9@example.cn"},
        {L"", L"&#20013;&#xE9;@example.cn"},
        {L"<?xml version='1.0'?>", L"&#20013;&#xE9;@example.cn"},
        {L"<?xml version='1.0' encoding='UTF-16'?>", L"&#20013;&#xE9;@example.cn"},
        {L"<?xml version='1.0' encoding='UTF-16'?>", L"\u4e2d\u00e9@example.cn"},
        {L"<?xml version='1.0' encoding='gb2312'?>", L"&#x4E2D;&#233;@example.cn"},
    };
    for (const auto& c : cases) {
        // The declarations are ASCII, so narrowing each unit to a char gives readable trace text.
        SCOPED_TRACE(std::string(c.declaration, c.declaration + wcslen(c.declaration)));
        std::wstring text = std::wstring(c.declaration) +
                            L"<MessageCenter><Action Name='OnMailReceived'/><Data>"
                            L"<Account ID='1' Email='" + c.email + L"' NewCount='2' IconIndex='0'/></Data></MessageCenter>";
        std::wstring email;
        // inspect runs while the document is alive, so the account list is parsed inside the sink
        // call; email stays empty unless exactly one record comes back.
        sink.inspect = [&](TiXmlHandle root) {
            AccountRecordList records;
            ParseAccountList(root, records);
            if (records.size() == 1) email = records[0]->Email;
            DestroyAccountRecords(records);
        };
        Deliver(Utf16Bytes(text), static_cast<uint32_t>(text.size() * 2));
        EXPECT_EQ(email, L"\u4e2d\u00e9@example.cn");
    }
}

TEST(ReceiveMissing, SectionThatDoesNotOpenIsAcknowledgedWithZeros) {
    RecordingSink sink;
    MSG stale;
    // Drains acknowledgements left in this thread's queue; a window of -1 makes PeekMessageW take
    // only messages posted with no window.
    while (PeekMessageW(&stale, reinterpret_cast<HWND>(-1), kAcknowledgeMessage, kAcknowledgeMessage, PM_REMOVE)) {
    }
    // Section 987654 was never made, so it cannot open, and the window argument is null.
    EXPECT_TRUE(HandleTransportMessage(kDataReadyMessage, 0, &sink, nullptr, 987654));
    EXPECT_TRUE(sink.calls.empty());
    // Window 0: the acknowledgement lands in this thread's own queue, carrying zeros.
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, reinterpret_cast<HWND>(-1), kAcknowledgeMessage, kAcknowledgeMessage, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
}

}  // namespace

// The sections of one sender window: counted while their acknowledgement can come, kept
// (within a bound) for a receiver that has yet to read them once the window is gone, and all
// closed when the module shuts down.
TEST_F(TransportTest, SectionsOfAGoneWindowAreKeptWithinABoundAndClosedAtShutdown) {
    const uint32_t sender = 4242;
    std::vector<uintptr_t> handles;
    // kMaxAbandonedSections + 3 sections from one sender value, each still waiting for an
    // acknowledgement.
    for (size_t i = 0; i < kMaxAbandonedSections + 3; ++i) {
        ASSERT_TRUE(SendAndWait(L"m", sender));
        handles.push_back(arrivals.back().header.senderSectionHandle);
    }
    EXPECT_EQ(OutstandingSectionCount(sender), handles.size());
    // Once abandoned they no longer count for the sender; only the newest kMaxAbandonedSections
    // stay open, still counted in the total.
    AbandonSentSections(sender);
    EXPECT_EQ(OutstandingSectionCount(sender), 0u);
    // The oldest beyond the bound are closed, the newest stay for their reader.
    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(HandleIsOpen(handles[i]), i >= 3) << i;
    EXPECT_EQ(OutstandingSectionCount(), outstandingBefore + kMaxAbandonedSections);

    // A section from another sender, still outstanding, is closed by CloseAllSentSections as well.
    ASSERT_TRUE(SendAndWait(L"live", 300));
    const uintptr_t live = arrivals.back().header.senderSectionHandle;
    CloseAllSentSections();
    EXPECT_EQ(OutstandingSectionCount(), 0u);
    for (uintptr_t handle : handles) EXPECT_FALSE(HandleIsOpen(handle));
    EXPECT_FALSE(HandleIsOpen(live));
}

namespace {

// Reserves the address space until no free range of `largest` bytes is left; released when
// the object goes.
class AddressSpaceExhaustion {
public:
    explicit AddressSpaceExhaustion(size_t largest) {
        // From 1 GiB down, halving each round, reserves blocks of each size until the reservation
        // fails; any free range of at least largest bytes is taken in some round, leaving only
        // smaller gaps.
        for (size_t size = size_t(1) << 30; size >= largest; size /= 2)
            while (void* block = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) reserved_.push_back(block);
    }
    ~AddressSpaceExhaustion() {
        // Each block is released whole; MEM_RELEASE takes size 0.
        for (void* block : reserved_) VirtualFree(block, 0, MEM_RELEASE);
    }

private:
    std::vector<void*> reserved_;
};

}  // namespace

TEST(TransportReceive, BlockTooLargeToMapIsStillAcknowledgedToItsSender) {
    TestWindow sender;
    std::vector<std::pair<WPARAM, LPARAM>> acknowledged;
    sender.handler = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != kAcknowledgeMessage) return false;
        acknowledged.push_back({wParam, lParam});
        return true;
    };
    // 8 MiB plus the header cannot be placed once every free range is below 4 MiB.
    const uint32_t payload = 8 * 1024 * 1024;
    const std::string text(payload, 'a');
    HandMadeSection section(5150, 12 + payload, BlockHeader{sender.value(), 0xABCD, payload}, text);
    ASSERT_TRUE(section.ok());
    RecordingSink sink;
    {
        AddressSpaceExhaustion exhausted(4 * 1024 * 1024);
        // A probe reservation of the section's size must fail, or the test would not show a
        // mapping failure.
        void* probe = VirtualAlloc(nullptr, 12 + payload, MEM_RESERVE, PAGE_NOACCESS);
        if (probe) VirtualFree(probe, 0, MEM_RELEASE);
        ASSERT_EQ(probe, nullptr) << "the address space still has room for the block";
        // Called with no window and section 5150; the sink must stay untouched.
        EXPECT_TRUE(HandleTransportMessage(kDataReadyMessage, 0, &sink, nullptr, 5150));
    }
    EXPECT_TRUE(sink.calls.empty());
    // The reservations are released by here, and the acknowledgement, expected at the header's
    // sender window with 0xABCD, is pumped in.
    ASSERT_TRUE(PumpUntil([&] { return !acknowledged.empty(); }));
    EXPECT_EQ(acknowledged[0].first, 0xABCDu);
}
