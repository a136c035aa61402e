// The notification library is loaded only when its file carries an intact signature whose
// signer chain ends in a trusted root.
#include <gtest/gtest.h>

#include "controller/code_signature.h"
#include "controller/tests/controller_fixture.h"

namespace {

LONG VerifyFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "missing test file";
    LONG result = VerifyCodeSignature(file, path.c_str());
    CloseHandle(file);
    return result;
}

struct Refused {
    const wchar_t* file;
    LONG reason;
};
const Refused kRefused[] = {
    {L"RizedoRuvo-unsigned.dll", TRUST_E_NOSIGNATURE},
    {L"RizedoRuvo-altered.dll", TRUST_E_BAD_DIGEST},
    {L"RizedoRuvo-untrusted.dll", CERT_E_UNTRUSTEDROOT},
};

std::wstring Variant(const wchar_t* file) { return BinFolder() + L"\\notify-variants\\" + file; }

}  // namespace

TEST(CodeSignature, AcceptsTheLibrarySignedUnderTheTrustedRoot) {
    EXPECT_EQ(VerifyFile(BinFolder() + L"\\RizedoRuvo.dll"), 0);
}

TEST(CodeSignature, RefusesUnsignedAlteredAndUntrustedFilesForTheirOwnReason) {
    for (const Refused& r : kRefused)
        EXPECT_EQ(static_cast<unsigned long>(VerifyFile(Variant(r.file))),
                  static_cast<unsigned long>(r.reason))
            << r.file;
}

TEST(CodeSignature, RefusedLibraryIsNeverLoadedAndTheRefusalIsLogged) {
    for (const Refused& r : kRefused) {
        InstallFolder folder(Variant(r.file));
        LogCapture log;
        ZezoDaduzPlugin plugin;
        EXPECT_FALSE(plugin.LoadNotifyLibrary()) << r.file;
        EXPECT_EQ(plugin.notifyLibrary, nullptr);
        EXPECT_EQ(GetModuleHandleW(folder.LibraryPath().c_str()), nullptr) << r.file;
        EXPECT_EQ(log.Count("error", "untrusted dll file"), 1) << r.file;
    }
}

TEST(CodeSignature, TrustedLibraryIsLoadedAndBothEntriesBound) {
    InstallFolder folder(BinFolder() + L"\\RizedoRuvo.dll");
    LogCapture log;
    ZezoDaduzPlugin plugin;
    ASSERT_TRUE(plugin.LoadNotifyLibrary());
    EXPECT_EQ(plugin.notifyLibrary, GetModuleHandleW(folder.LibraryPath().c_str()));
    EXPECT_NE(plugin.loadNotifyExe, nullptr);
    EXPECT_NE(plugin.getNotifyExeWnd, nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

// The library is read for the check and loaded as one file: it is opened shutting out
// writers, so a file that someone holds open for writing (and could change between the
// check and the load) is not taken.
TEST(CodeSignature, LibraryOpenForWritingElsewhereIsNotLoaded) {
    InstallFolder folder(BinFolder() + L"\\RizedoRuvo.dll");
    HANDLE writer = CreateFileW(folder.LibraryPath().c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    LogCapture log;
    {
        ZezoDaduzPlugin plugin;
        EXPECT_FALSE(plugin.LoadNotifyLibrary());
        EXPECT_EQ(plugin.notifyLibrary, nullptr);
        EXPECT_EQ(log.Count("error", "cannot open dll file"), 1);
    }
    CloseHandle(writer);
}
