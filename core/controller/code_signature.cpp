#include "controller/code_signature.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace {

// WinVerifyTrust alone is not a trust decision everywhere: some implementations (Wine's)
// accept any intact signature whatever its signer. So the signer's chain, which the provider
// has built, is also put through the Authenticode chain policy.
LONG VerifySignerChain(HANDLE stateData) {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    if (!provider) return TRUST_E_NOSIGNATURE;
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer || !signer->pChainContext) return TRUST_E_NOSIGNATURE;

    AUTHENTICODE_EXTRA_CERT_CHAIN_POLICY_PARA extra = {};
    extra.cbSize = sizeof extra;
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &extra;
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof status;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, signer->pChainContext,
                                          &policy, &status))
        return TRUST_E_SYSTEM_ERROR;
    return static_cast<LONG>(status.dwError);
}

}  // namespace

LONG VerifyCodeSignature(HANDLE file, const wchar_t* path) {
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = path;
    fileInfo.hFile = file;  // the provider reads the file we hold open, not the path again

    WINTRUST_DATA data = {};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (result == ERROR_SUCCESS) result = VerifySignerChain(data.hWVTStateData);

    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return result;
}
