// trust-root.exe <certificate.der>: adds a root certificate to the current user's "Root"
// store, so that files signed under it are trusted. Used on the test Wine prefix only; adding
// a certificate that is already there changes nothing.
#include <cstdio>
#include <vector>

#include <windows.h>
#include <wincrypt.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trust-root <certificate.der>\n");
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "trust-root: cannot open %ls\n", argv[1]);
        return 1;
    }
    std::vector<BYTE> der(64 * 1024);
    DWORD read = 0;
    BOOL ok = ReadFile(file, der.data(), static_cast<DWORD>(der.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok || read == 0 || read == der.size()) {
        std::fprintf(stderr, "trust-root: cannot read %ls\n", argv[1]);
        return 1;
    }
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                     CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!store) {
        std::fprintf(stderr, "trust-root: cannot open the Root store\n");
        return 1;
    }
    ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), read,
                                          CERT_STORE_ADD_USE_EXISTING, nullptr);
    CertCloseStore(store, 0);
    if (!ok) {
        std::fprintf(stderr, "trust-root: certificate not added (0x%08lx)\n", GetLastError());
        return 1;
    }
    return 0;
}
