#pragma once
// The flags of the line-of-sight check, shared by the monsters that ask it
// and the movement code that answers.

// Flags of P_CheckSight.
enum : int
{
	// No MVISBLOCKED test and no invisibility roll.
	SF_IGNOREVISIBILITY = 0x1,
	// Lines that block everything do not block sight.
	SF_SEEPASTSHOOTABLELINES = 0x2,
	// Lines that block everything let sight past when they are
	// impact-activated script lines of this map (or always with 0x2).
	SF_SEEPASTBLOCKEVERYTHING = 0x4,
	// Height-transfer sectors and non-solid 3D floors do not block.
	SF_IGNOREWATERBOUNDARY = 0x8,
};
