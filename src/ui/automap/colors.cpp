// The automap's colour settings and the choice of the colour set in force
// for each frame: a custom set from MAPINFO, a preset, or the settings.

#include "console/cvars.h"
#include "ui/automap/automap.h"

// The settings of the full map.
CVAR(Color, am_backcolor, 0x6c5440, Archived)
CVAR(Color, am_yourcolor, 0xfce8d8, Archived)
CVAR(Color, am_wallcolor, 0x2c1808, Archived)
CVAR(Color, am_tswallcolor, 0x888888, Archived)
CVAR(Color, am_fdwallcolor, 0x887058, Archived)
CVAR(Color, am_cdwallcolor, 0x4c3820, Archived)
CVAR(Color, am_efwallcolor, 0x665555, Archived)
CVAR(Color, am_thingcolor, 0xfcfcfc, Archived)
CVAR(Color, am_thingcolor_item, 0xfcfcfc, Archived)
CVAR(Color, am_thingcolor_citem, 0xfcfcfc, Archived)
CVAR(Color, am_thingcolor_monster, 0xfcfcfc, Archived)
CVAR(Color, am_thingcolor_ncmonster, 0xfcfcfc, Archived)
CVAR(Color, am_thingcolor_friend, 0xfcfcfc, Archived)
CVAR(Color, am_specialwallcolor, 0xffffff, Archived)
CVAR(Color, am_secretwallcolor, 0x000000, Archived)
CVAR(Color, am_gridcolor, 0x8b5a2b, Archived)
CVAR(Color, am_xhaircolor, 0x808080, Archived)
CVAR(Color, am_notseencolor, 0x6c6c6c, Archived)
CVAR(Color, am_lockedcolor, 0x007800, Archived)
CVAR(Color, am_intralevelcolor, 0x0000ff, Archived)
CVAR(Color, am_interlevelcolor, 0xff0000, Archived)
CVAR(Color, am_secretsectorcolor, 0xff00ff, Archived)
CVAR(Color, am_unexploredsecretcolor, 0xff00ff, Archived)
CVAR(Color, am_portalcolor, 0x404040, Archived)

// The settings of the overlay; background, grid and crosshair are shared.
CVAR(Color, am_ovyourcolor, 0xfce8d8, Archived)
CVAR(Color, am_ovwallcolor, 0x00ff00, Archived)
CVAR(Color, am_ovotherwallscolor, 0x008844, Archived)
CVAR(Color, am_ovfdwallcolor, 0x008844, Archived)
CVAR(Color, am_ovcdwallcolor, 0x008844, Archived)
CVAR(Color, am_ovefwallcolor, 0x008844, Archived)
CVAR(Color, am_ovthingcolor, 0xe88800, Archived)
CVAR(Color, am_ovthingcolor_item, 0xe88800, Archived)
CVAR(Color, am_ovthingcolor_citem, 0xe88800, Archived)
CVAR(Color, am_ovthingcolor_monster, 0xe88800, Archived)
CVAR(Color, am_ovthingcolor_ncmonster, 0xe88800, Archived)
CVAR(Color, am_ovthingcolor_friend, 0xe88800, Archived)
CVAR(Color, am_ovspecialwallcolor, 0xffffff, Archived)
CVAR(Color, am_ovsecretwallcolor, 0x008844, Archived)
CVAR(Color, am_ovunseencolor, 0x00226e, Archived)
CVAR(Color, am_ovlockedcolor, 0x008844, Archived)
CVAR(Color, am_ovtelecolor, 0xffff00, Archived)
CVAR(Color, am_ovinterlevelcolor, 0xffff00, Archived)
CVAR(Color, am_ovsecretsectorcolor, 0x00ffff, Archived)
CVAR(Color, am_ovunexploredsecretcolor, 0x00ffff, Archived)
CVAR(Color, am_ovportalcolor, 0x004022, Archived)

AutomapColorSet ActiveColors;

namespace
{

// Slots 0..23 of each list; slot 24 is derived from the background.
FColorCVarRef* const NormalColorSettings[AM_NUM_COLORS - 1] = { &am_backcolor, &am_yourcolor, &am_wallcolor,
	&am_tswallcolor, &am_fdwallcolor, &am_cdwallcolor, &am_efwallcolor, &am_thingcolor, &am_thingcolor_item,
	&am_thingcolor_citem, &am_thingcolor_monster, &am_thingcolor_ncmonster, &am_thingcolor_friend,
	&am_specialwallcolor, &am_secretwallcolor, &am_gridcolor, &am_xhaircolor, &am_notseencolor, &am_lockedcolor,
	&am_intralevelcolor, &am_interlevelcolor, &am_secretsectorcolor, &am_unexploredsecretcolor, &am_portalcolor };

FColorCVarRef* const OverlayColorSettings[AM_NUM_COLORS - 1] = { &am_backcolor, &am_ovyourcolor, &am_ovwallcolor,
	&am_ovotherwallscolor, &am_ovfdwallcolor, &am_ovcdwallcolor, &am_ovefwallcolor, &am_ovthingcolor,
	&am_ovthingcolor_item, &am_ovthingcolor_citem, &am_ovthingcolor_monster, &am_ovthingcolor_ncmonster,
	&am_ovthingcolor_friend, &am_ovspecialwallcolor, &am_ovsecretwallcolor, &am_gridcolor, &am_xhaircolor,
	&am_ovunseencolor, &am_ovlockedcolor, &am_ovtelecolor, &am_ovinterlevelcolor, &am_ovsecretsectorcolor,
	&am_ovunexploredsecretcolor, &am_ovportalcolor };

// A shade just off the background, for players who are hard to see: each
// channel moves 16 away from the background towards the middle.
AMColor AlmostBackground(uint32_t background)
{
	AMColor result = 0xff000000u;
	for (int shift = 0; shift <= 16; shift += 8)
	{
		int channel = int((background >> shift) & 0xff);
		channel = channel >= 16 ? channel - 16 : channel + 16;
		result |= uint32_t(channel) << shift;
	}
	return result;
}

void FromSettings(FColorCVarRef* const (&settings)[AM_NUM_COLORS - 1])
{
	for (int i = 0; i < AM_NUM_COLORS - 1; i++)
	{
		ActiveColors.colors[i] = 0xff000000u | (uint32_t(**settings[i]) & 0xffffffu);
	}
	ActiveColors.colors[AMC_AlmostBackgroundColor] = AlmostBackground(uint32_t(*am_backcolor));
	ActiveColors.displayLocks = true;
	ActiveColors.defined = false;
}

} // namespace

void AM_SetColors(bool overlay)
{
	if (overlay)
	{
		if (*am_customcolors && ModOverlayColors.defined) ActiveColors = ModOverlayColors;
		else FromSettings(OverlayColorSettings);
		return;
	}
	if (*am_customcolors && ModColors.defined)
	{
		ActiveColors = ModColors;
		return;
	}
	switch (*am_colorset)
	{
	case 1: ActiveColors = AM_PresetColors(AMP_Doom); break;
	case 2: ActiveColors = AM_PresetColors(AMP_Strife); break;
	case 3: ActiveColors = AM_PresetColors(AMP_Raven); break;
	default: FromSettings(NormalColorSettings); break;
	}
}
