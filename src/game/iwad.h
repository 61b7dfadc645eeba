#pragma once
// The base-game descriptions. The IWADINFO reader fills the manager; the
// configuration reads each description's auto-load name from it.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/tarray.h"

struct FIWADInfo
{
	FString Name;
	// Dot-separated, most general part first: "doom.id.doom2.commercial".
	FString Autoname;
	// Name of the game's configuration section group ("Doom", "Heretic", ...).
	FString Config;
	uint32_t Flags = 0;
};

// One base game offered to the platform's picker.
struct WadStuff
{
	// The file's base name, without folder and extension.
	FString Path;
	FString Name;
};

class FIWadManager
{
public:
	void AddIWadInfo(const FIWADInfo& info) { Infos.Push(info); }
	unsigned GetNumIWADs() const { return Infos.Size(); }
	const FIWADInfo& GetIWadInfo(unsigned index) const { return Infos[index]; }

private:
	TArray<FIWADInfo> Infos;
};
