#pragma once
// The game settings that DeHackEd patches change and the world reads.

#include <cstdint>

// The global values of the Misc block; scripts read them as "deh".
// Scripts see it as a native global of 80 bytes, so the layout stays.
struct DehInfo
{
	int32_t InitialHealth = 100;
	int32_t InitialBullets = 50;
	int32_t MaxHealth = 100;
	int32_t MaxArmor = 200;
	int32_t GreenAC = 1;
	int32_t BlueAC = 2;
	int32_t MaxSoulsphere = 200;
	int32_t SoulsphereHealth = 100;
	int32_t MegaHealth = 200;
	int32_t GodModeHealth = 100;
	int32_t IdfaArmor = 200;
	int32_t IdfaAC = 2;
	int32_t IdkfaArmor = 200;
	int32_t IdkfaAC = 2;
	char PlayerSprite[5] = {'P', 'L', 'A', 'Y', 0};
	uint8_t ExplosionStyle = 255;
	double ExplosionAlpha = 2. / 3;
	int32_t NoAutofreeze = 0;
	int32_t BFGCells = 40;
};
static_assert(sizeof(DehInfo) == 80, "scripts read deh with this layout");

extern DehInfo deh;
