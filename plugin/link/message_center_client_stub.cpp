// Placeholder until the message-center link is in.
#include "link/message_center_client.h"

// Every builder here has an empty body: nothing is composed, checked or sent.
void MessageCenterClient::Register(SE_NOTIFY::ReceiverDelegate*) {}
void MessageCenterClient::ShowAddAccount(HWND) {}
void MessageCenterClient::ShowOptions(HWND) {}
void MessageCenterClient::Login(HWND, int32_t) {}
void MessageCenterClient::GetAccountList() {}
void MessageCenterClient::ReportOpenURLResult(const std::wstring&, int32_t) {}
void MessageCenterClient::ReportAutoLoginWebFormResult(const std::wstring&, int32_t) {}
void MessageCenterClient::ReportAutoLoginURLResult(const std::wstring&, int32_t) {}

#include "link/transport.h"

// The transport calls do nothing: no section is made, no message-center window is found, and no
// window message is handled.
void SendSharedBlock(uint32_t, uint32_t, HWND, const void*) {}
HWND FindMessageCenterWindow(const std::wstring&) { return nullptr; }
bool HandleTransportMessage(UINT, WPARAM, SE_NOTIFY::IUloSeNotifyEvent*, HWND, LPARAM) { return false; }
