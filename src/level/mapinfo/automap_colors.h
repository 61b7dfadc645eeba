#pragma once
// The automap's colour sets as game data defines them: the 25 colour slots,
// the three built-in presets, and the two custom sets that MAPINFO's
// "automap" and "automap_overlay" blocks fill. The automap chooses among
// these and its colour settings each frame (ui/automap).

#include <cstdint>

// A colour of the automap: alpha in the top byte, then red, green, blue.
// 0 means no colour: rules that need such a colour are skipped.
using AMColor = uint32_t;

enum EAutomapColor
{
	AMC_Background,
	AMC_YourColor,
	AMC_WallColor,
	AMC_TwoSidedWallColor,
	AMC_FloorDiffWallColor,
	AMC_CeilingDiffWallColor,
	AMC_ExtraFloorWallColor,
	AMC_ThingColor,
	AMC_ThingColor_Item,
	AMC_ThingColor_CountItem,
	AMC_ThingColor_Monster,
	AMC_ThingColor_NocountMonster,
	AMC_ThingColor_Friend,
	AMC_SpecialWallColor,
	AMC_SecretWallColor,
	AMC_GridColor,
	AMC_XHairColor,
	AMC_NotSeenColor,
	AMC_LockedColor,
	AMC_IntraTeleportColor,
	AMC_InterTeleportColor,
	AMC_SecretSectorColor,
	AMC_UnexploredSecretColor,
	AMC_PortalColor,
	AMC_AlmostBackgroundColor,
	AM_NUM_COLORS
};

// The MAPINFO key of each slot, in slot order.
extern const char* const AutomapColorNames[AM_NUM_COLORS];

struct AutomapColorSet
{
	AMColor colors[AM_NUM_COLORS] = {};
	// Locked lines take their lock's own map colour.
	bool displayLocks = false;
	// Game data gave this custom set.
	bool defined = false;

	AMColor operator[](int index) const { return colors[index]; }
};

enum EAutomapPreset
{
	AMP_Doom,
	AMP_Strife,
	AMP_Raven,
};

// A built-in preset as a colour set.
AutomapColorSet AM_PresetColors(EAutomapPreset preset);

// The custom sets of the full map and of the overlay.
extern AutomapColorSet ModColors;
extern AutomapColorSet ModOverlayColors;

// Both custom sets count as undefined again; their colours stay.
void AM_ClearColorsets();
