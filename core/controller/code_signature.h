// Authenticode check of a file before it is loaded as code.
#pragma once

#include <windows.h>

// 0 when the file, read through the open handle `file` (path names it for the provider),
// carries an intact Authenticode signature whose signer chain ends in a trusted root;
// otherwise the reason: TRUST_E_NOSIGNATURE, TRUST_E_BAD_DIGEST, CERT_E_UNTRUSTEDROOT, ...
LONG VerifyCodeSignature(HANDLE file, const wchar_t* path);
