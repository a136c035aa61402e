// Calls of the global functions that the page defines on its window object. Texts reach the
// page as UTF-8 strings, numbers as 32-bit integers. A page without the function, or a
// browser without a window object, makes the call a silent no-op.
#pragma once

#include <cstdint>
#include <string>

#include "frame/np_interface.h"
#include "link/account_records.h"

class ZezoDaduzScriptObject;

// Invokes window.<functionName>(args...) in the page of the object's instance; the call's
// result is released unread.
void CallPageFunction(ZezoDaduzScriptObject* object, const char* functionName, const NPVariant* args,
                      uint32_t argCount);

// onNpGetMailInfo(accountListText) for the "Account" elements under the first "Data" element
// of a received message: "ID;Email;NewCount;IconIndex|" per account, in order, nothing
// escaped; an empty text without accounts.
void CallGetMailInfo(ZezoDaduzScriptObject* object, TiXmlHandle root);
// onNpOpenUrl(url, sessionId, frameId, openType)
void CallOpenUrl(ZezoDaduzScriptObject* object, const std::wstring& url, const std::wstring& sessionId,
                 int32_t frameId, int32_t openType);
// onNpAutoLoginWebForm(sessionId, frameId, openType, data)
void CallAutoLoginWebForm(ZezoDaduzScriptObject* object, const std::wstring& sessionId, int32_t frameId,
                          int32_t openType, const std::wstring& data);
// onNpAutoLoginURL(url, sessionId, frameId, openType, data)
void CallAutoLoginURL(ZezoDaduzScriptObject* object, const std::wstring& url,
                      const std::wstring& sessionId, int32_t frameId, int32_t openType,
                      const std::wstring& data);
