// The automap's colour presets and the MAPINFO blocks that define custom
// colour sets.

#include "console/colors.h"
#include "level/mapinfo/automap_colors.h"
#include "level/mapinfo/map_info.h"

AutomapColorSet ModColors;
AutomapColorSet ModOverlayColors;

const char* const AutomapColorNames[AM_NUM_COLORS] = { "Background", "YourColor", "WallColor", "TwoSidedWallColor",
	"FloorDiffWallColor", "CeilingDiffWallColor", "ExtraFloorWallColor", "ThingColor", "ThingColor_Item",
	"ThingColor_CountItem", "ThingColor_Monster", "ThingColor_NocountMonster", "ThingColor_Friend", "SpecialWallColor",
	"SecretWallColor", "GridColor", "XHairColor", "NotSeenColor", "LockedColor", "IntraTeleportColor",
	"InterTeleportColor", "SecretSectorColor", "UnexploredSecretColor", "PortalColor", "AlmostBackgroundColor" };

namespace
{

struct RGB
{
	uint8_t r, g, b;
};

// The triple 1, 0, 0 stands for "no colour": those line kinds then fall back
// to the ordinary wall rules.
constexpr RGB NONE = { 1, 0, 0 };

constexpr RGB DoomPreset[AM_NUM_COLORS] = { { 0, 0, 0 }, { 255, 255, 255 }, { 252, 0, 0 }, { 128, 128, 128 },
	{ 188, 120, 72 }, { 252, 252, 0 }, { 188, 120, 72 }, { 116, 252, 108 }, { 116, 252, 108 }, { 116, 252, 108 },
	{ 116, 252, 108 }, { 116, 252, 108 }, { 116, 252, 108 }, NONE, NONE, { 76, 76, 76 }, { 128, 128, 128 },
	{ 108, 108, 108 }, { 252, 252, 0 }, NONE, NONE, NONE, NONE, { 16, 16, 16 }, { 64, 64, 64 } };

constexpr RGB RavenPreset[AM_NUM_COLORS] = { { 108, 84, 64 }, { 255, 255, 255 }, { 75, 50, 16 }, { 88, 93, 86 },
	{ 208, 176, 133 }, { 103, 59, 31 }, { 208, 176, 133 }, { 236, 236, 236 }, { 236, 236, 236 }, { 236, 236, 236 },
	{ 236, 236, 236 }, { 236, 236, 236 }, { 236, 236, 236 }, NONE, NONE, { 75, 50, 16 }, { 0, 0, 0 }, { 0, 0, 0 },
	{ 103, 59, 31 }, NONE, NONE, NONE, NONE, { 16, 16, 16 }, { 80, 80, 80 } };

constexpr RGB StrifePreset[AM_NUM_COLORS] = { { 0, 0, 0 }, { 239, 239, 0 }, { 199, 195, 195 }, { 119, 115, 115 },
	{ 55, 59, 91 }, { 119, 115, 115 }, { 55, 59, 91 }, { 187, 59, 0 }, { 219, 171, 0 }, { 219, 171, 0 }, { 252, 0, 0 },
	{ 252, 0, 0 }, { 252, 0, 0 }, NONE, NONE, { 76, 76, 76 }, { 128, 128, 128 }, { 108, 108, 108 }, { 119, 115, 115 },
	NONE, NONE, NONE, NONE, { 16, 16, 16 }, { 64, 64, 64 } };

} // namespace

AutomapColorSet AM_PresetColors(EAutomapPreset preset)
{
	const RGB* table = preset == AMP_Raven ? RavenPreset : preset == AMP_Strife ? StrifePreset : DoomPreset;
	AutomapColorSet set;
	for (int i = 0; i < AM_NUM_COLORS; i++)
	{
		const RGB& c = table[i];
		const bool none = c.r == NONE.r && c.g == NONE.g && c.b == NONE.b;
		set.colors[i] = none ? 0 : 0xff000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
	}
	set.displayLocks = preset == AMP_Raven;
	return set;
}

void AM_ClearColorsets()
{
	ModColors.defined = false;
	ModOverlayColors.defined = false;
}

void FMapInfoParser::ParseAMColors(bool overlay)
{
	AutomapColorSet& set = overlay ? ModOverlayColors : ModColors;
	// A block starts from opaque black and white; the lock setting carries
	// over from an earlier block of the same kind unless this one sets it.
	set.colors[0] = 0xff000000u;
	for (int i = 1; i < AM_NUM_COLORS; i++) set.colors[i] = 0xffffffffu;
	set.defined = true;

	bool colorGiven = false;
	ParseOpenBrace();
	while (sc.GetString())
	{
		if (sc.Compare("}")) return;
		const FString key = sc.TokenText;
		sc.MustGetStringName("=");
		if (key.CompareNoCase("base") == 0)
		{
			if (colorGiven) sc.ScriptError("'base' must be specified before the first color");
			sc.MustGetString();
			EAutomapPreset preset = AMP_Doom;
			if (sc.Compare("doom")) preset = AMP_Doom;
			else if (sc.Compare("raven")) preset = AMP_Raven;
			else if (sc.Compare("strife")) preset = AMP_Strife;
			else sc.ScriptError("Unknown value for 'base'. Must be 'Doom', 'Strife' or 'Raven'.");
			const bool defined = set.defined;
			set = AM_PresetColors(preset);
			set.defined = defined;
			continue;
		}
		if (key.CompareNoCase("showlocks") == 0)
		{
			sc.MustGetString();
			if (sc.Compare("true")) set.displayLocks = true;
			else if (sc.Compare("false")) set.displayLocks = false;
			else sc.ScriptError("Expected 'true' or 'false', got '%s'", sc.TokenText);
			continue;
		}
		int slot = 0;
		while (slot < AM_NUM_COLORS && key.CompareNoCase(AutomapColorNames[slot]) != 0) slot++;
		if (slot == AM_NUM_COLORS) sc.ScriptError("Unknown key '%s'", key.GetChars());
		sc.MustGetString();
		FScriptPosition position(sc);
		FString text = V_GetColorStringByName(sc.TokenText, nullptr);
		if (text.IsEmpty()) text = sc.TokenText;
		set.colors[slot] = 0xff000000u | (uint32_t(V_GetColorFromString(text.GetChars(), &position)) & 0xffffffu);
		colorGiven = true;
	}
	sc.ScriptError("Missing '}' at the end of the automap block");
}
