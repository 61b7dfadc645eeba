#pragma once
// The value of a console variable as its text, for tests that check what a
// configuration file or a definition lump left behind.

#include <string>

#include "console/cvars.h"

namespace testsupport
{

// "<none>" when no variable has the name, so a missing one fails the
// comparison with its own text instead of crashing the test.
inline std::string CVarText(const char* name)
{
	FBaseCVar* variable = FindCVar(name, nullptr);
	return variable != nullptr ? variable->GetGenericRep(ECVarType::String).String : "<none>";
}

}
