// The page-visible object of one plug-in instance.
#pragma once

#include "script/script_object_base.h"

class ZezoDaduzPlugin;

class ZezoDaduzScriptObject : public ScriptObjectBase {
public:
    // NPClass allocate: a new object for the instance in npp->pdata, or null.
    static NPObject* Allocate(NPP npp, NPClass* aClass);

    void Deallocate() override;
    void Invalidate() override;
    bool Construct(const NPVariant* args, uint32_t argCount, NPVariant* result) override;
    void RegisterMethods() override;

    // Page methods.
    bool MailAddAccout(const NPVariant* args, uint32_t argCount, NPVariant* result);
    bool MailSetting(const NPVariant* args, uint32_t argCount, NPVariant* result);
    bool MailGetInfos(const NPVariant* args, uint32_t argCount, NPVariant* result);
    bool MailRead(const NPVariant* args, uint32_t argCount, NPVariant* result);
    bool SendAutoLoginWebFormResult(const NPVariant* args, uint32_t argCount, NPVariant* result);
    bool SendAutoLoginURLResult(const NPVariant* args, uint32_t argCount, NPVariant* result);
    bool SendOpenUrlResult(const NPVariant* args, uint32_t argCount, NPVariant* result);

    // The instance the page's calls reach; null once NPP_Destroy has run, so a page that
    // still holds the object gets false from every method. Not owned.
    ZezoDaduzPlugin* plugin = nullptr;

private:
    // The instance that learns of the object's deallocation, also after NPP_Destroy: it is
    // deleted only once the object is gone.
    ZezoDaduzPlugin* owner_ = nullptr;
};
