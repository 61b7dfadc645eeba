#pragma once
// The `language` setting, which the start-up reads to order the texts.

#include "console/cvars.h"

EXTERN_CVAR(String, language)
