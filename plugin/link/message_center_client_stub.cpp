// Placeholder until the message-center link is in.
#include "link/message_center_client.h"

void MessageCenterClient::Register(SE_NOTIFY::ReceiverDelegate*) {}
void MessageCenterClient::ShowAddAccount(HWND) {}
void MessageCenterClient::ShowOptions(HWND) {}
void MessageCenterClient::Login(HWND, int32_t) {}
void MessageCenterClient::GetAccountList() {}
void MessageCenterClient::ReportOpenURLResult(const std::wstring&, int32_t) {}
void MessageCenterClient::ReportAutoLoginWebFormResult(const std::wstring&, int32_t) {}
void MessageCenterClient::ReportAutoLoginURLResult(const std::wstring&, int32_t) {}
