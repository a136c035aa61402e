// Values between page script and the plug-in, as a browser passes them: integral numbers that
// fit 32 bits as Int32, other numbers as Double, strings as UTF-8, booleans, null, undefined,
// objects as NPObjects (the plug-in's own come back as themselves, the page's are wrapped).
#pragma once

#include "duktape.h"
#include "frame/np_interface.h"

// The value at idx as a variant the caller owns: its string is NPN_MemAlloc'ed and its object
// referenced, so NPN_ReleaseVariantValue frees it. False (variant void) for a plug-in object
// whose instance is gone.
bool ToVariant(duk_context* ctx, duk_idx_t idx, NPVariant* variant);

// Pushes the script value of a variant; the variant stays the caller's.
void PushVariant(duk_context* ctx, const NPVariant& variant);

// Releases an array of variants made by ToVariant.
void ReleaseVariants(NPVariant* variants, uint32_t count);
