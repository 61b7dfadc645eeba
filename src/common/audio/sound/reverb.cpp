#include "common/audio/sound/reverb.h"

#include <strings.h>

namespace
{
// The environments every game has; the room-type set grows with the sound
// definitions' reverb reader.
ReverbContainer Generic { nullptr, "Generic", 0x0100, true };
ReverbContainer Off { &Generic, "Off", 0x0000, true };
}

ReverbContainer* DefaultEnvironments[] = { &Off, &Generic };
ReverbContainer* Environments = &Off;

ReverbContainer* S_FindEnvironment(int id)
{
	for (ReverbContainer* environment = Environments; environment != nullptr; environment = environment->Next)
	{
		if (environment->ID == id) return environment;
	}
	return nullptr;
}

ReverbContainer* S_FindEnvironment(const char* name)
{
	if (name == nullptr) return nullptr;
	for (ReverbContainer* environment = Environments; environment != nullptr; environment = environment->Next)
	{
		if (strcasecmp(environment->Name, name) == 0) return environment;
	}
	return nullptr;
}
