#pragma once
// The global damage factors of the server settings. Every machine of a
// network game and every demo playback must scale alike, so the arithmetic
// is fixed: single precision for monsters, as the stored demos computed it,
// double for players. Header only, without engine dependencies, so that the
// cross-architecture check can build it alone.

// The amount after a non-player target's factor (sv_damagefactormobj or
// sv_damagefactorfriendly), truncated toward zero.
inline int ScaleMonsterDamage(int damage, float factor)
{
	return int(float(damage) * factor);
}

// The amount after the skill's damage factor and sv_damagefactorplayer.
inline int ScalePlayerDamage(int damage, double skillFactor, float playerFactor)
{
	return int(skillFactor * damage * double(playerFactor));
}
