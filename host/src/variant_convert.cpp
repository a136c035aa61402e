/*
 * Converts values between Duktape and NPVariant in both directions. ToVariant makes each string a
 * browser-allocated UTF-8 copy. Plug-in proxies are unwrapped to their objects with a reference of
 * their own, and other objects are wrapped by page_objects. PushVariant undoes each case, and
 * ReleaseVariants frees what ToVariant produced.
 */
#include "variant_convert.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "browser_table.h"
#include "page_objects.h"
#include "plugin_objects.h"
#include "text_utf8.h"

namespace {

bool FitsInt32(double value) {
    // Negative zero goes as a double so its sign survives: 3.0 becomes int32 3, while -0, 3.5 and
    // 2147483648 stay doubles.
    return std::isfinite(value) && value == std::floor(value) && value >= -2147483648.0 &&
           value <= 2147483647.0 && !(value == 0 && std::signbit(value));
}

}  // namespace

bool ToVariant(duk_context* ctx, duk_idx_t idx, NPVariant* variant) {
    // Starts as void, so every case that gives up sends undefined rather than garbage.
    VOID_TO_NPVARIANT(*variant);
    switch (duk_get_type(ctx, idx)) {
    case DUK_TYPE_NULL:
        NULL_TO_NPVARIANT(*variant);
        return true;
    case DUK_TYPE_BOOLEAN:
        BOOLEAN_TO_NPVARIANT(duk_get_boolean(ctx, idx) != 0, *variant);
        return true;
    case DUK_TYPE_NUMBER: {
        double value = duk_get_number(ctx, idx);
        if (FitsInt32(value))
            INT32_TO_NPVARIANT(static_cast<int32_t>(value), *variant);
        else
            DOUBLE_TO_NPVARIANT(value, *variant);
        return true;
    }
    case DUK_TYPE_STRING: {
        if (duk_is_symbol(ctx, idx)) return true;  // symbols have no NPAPI form
        duk_size_t length = 0;
        const char* text = duk_get_lstring(ctx, idx, &length);
        std::string utf8;
        try {
            utf8 = Cesu8ToUtf8(text, length);
        } catch (const std::bad_alloc&) {
            return true;   // as when NPN_MemAlloc fails below: the value goes as void
        }
        // Copied into browser memory so releasevariantvalue can free it; the terminator is copied
        // too but not counted in the length.
        auto* copy = static_cast<NPUTF8*>(browser::Table()->memalloc(static_cast<uint32_t>(utf8.size() + 1)));
        if (!copy) return true;
        std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
        STRINGN_TO_NPVARIANT(copy, static_cast<uint32_t>(utf8.size()), *variant);
        return true;
    }
    case DUK_TYPE_OBJECT:
    case DUK_TYPE_LIGHTFUNC: {
        bool isPluginObject = false;
        NPObject* object = plugin_objects::Get(ctx, idx, &isPluginObject);
        if (isPluginObject) {
            // A proxy whose reference was dropped is the only failing case; callers turn it into
            // kInstanceGone.
            if (!object) return false;
            // The variant owns a reference of its own, released with the variant.
            OBJECT_TO_NPVARIANT(browser::Table()->retainobject(object), *variant);
            return true;
        }
        // Anything else, functions included, is wrapped as a page object; if wrapping gives null,
        // the value goes as void.
        object = page_objects::Wrap(ctx, idx);
        if (object) OBJECT_TO_NPVARIANT(object, *variant);
        return true;
    }
    default:  // undefined, buffers, pointers
        return true;
    }
}

void PushVariant(duk_context* ctx, const NPVariant& variant) {
    switch (variant.type) {
    case NPVariantType_Null: duk_push_null(ctx); break;
    case NPVariantType_Bool: duk_push_boolean(ctx, variant.value.boolValue); break;
    case NPVariantType_Int32: duk_push_int(ctx, variant.value.intValue); break;
    case NPVariantType_Double: duk_push_number(ctx, variant.value.doubleValue); break;
    case NPVariantType_String: {
        const NPString& s = variant.value.stringValue;
        std::string text = s.UTF8Characters ? Utf8ToCesu8(s.UTF8Characters, s.UTF8Length) : std::string();
        duk_push_lstring(ctx, text.data(), text.size());
        break;
    }
    case NPVariantType_Object:
        if (!variant.value.objectValue)
            duk_push_null(ctx);
        else if (!page_objects::PushTarget(ctx, variant.value.objectValue))
            plugin_objects::Push(ctx, variant.value.objectValue);
        break;
    default: duk_push_undefined(ctx); break;
    }
}

void ReleaseVariants(NPVariant* variants, uint32_t count) {
    // Each variant frees its own string copy or object reference.
    for (uint32_t i = 0; i < count; ++i) browser::Table()->releasevariantvalue(&variants[i]);
}
