#include "render/scene/vanilla_translucency.h"

#include "console/cvars.h"
#include "filesystem/filesystem.h"

// 0 never, 1 always, 2 with a DEHACKED lump, 3 also without script-set
// actors (ZOVAVIVO); other values behave like 2.
CVAR(Int, r_vanillatrans, 0, Archived)

bool VanillaTranslucencyActive = false;

namespace
{
bool scanned = false;
bool hasDehacked = false;
bool hasZovavivo = false;

void ScanLumps()
{
	// The engine archive brings one FENNIC lump; a second one means a mod
	// with script definitions of its own, which counts as neither kind.
	int position = 0;
	const bool first = fileSystem.FindLump("FENNIC", &position) != -1;
	const bool second = first && fileSystem.FindLump("FENNIC", &position) != -1;
	if (second)
	{
		hasDehacked = false;
		hasZovavivo = false;
	}
	else
	{
		int dehacked = 0, zovavivo = 0;
		hasDehacked = fileSystem.FindLump("DEHACKED", &dehacked) != -1;
		hasZovavivo = fileSystem.FindLump("ZOVAVIVO", &zovavivo) != -1;
	}
	scanned = true;
}
} // namespace

void UpdateVanillaTransparency()
{
	scanned = false;
}

bool UseVanillaTransparency()
{
	if (!scanned)
	{
		ScanLumps();
	}
	switch (int(r_vanillatrans))
	{
	case 0: return false;
	case 1: return true;
	case 3: return hasDehacked || !hasZovavivo;
	default: return hasDehacked;
	}
}
