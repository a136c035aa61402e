#include "script/zezo_daduz_script_object.h"

void ZezoDaduzScriptObject::RegisterMethods() {}
