// Light levels, colours and fog: the dark curve with its rounding, the
// distance-fog rows, the fog densities by kind of fog, and what the setters
// leave in the render state.

#include <gtest/gtest.h>

#include "console/cvars.h"
#include "level/level_locals.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/light_level.h"
#include "render/scene/recording_backend.h"

namespace
{

// The recorded render state with the light and fog fields it was given.
class LightState : public scenetest::RecordingRenderState
{
public:
	bool FogOn() const { return mFogEnabled != 0; }
	uint32_t FogColor() const { return mFogColor.d & 0xFFFFFF; }
	float FogParameter() const { return mLightParms[2]; }
	float LightLevel() const { return mLightParms[3]; }
	float LightDistance() const { return mLightParms[0]; }
	float LightFactor() const { return mLightParms[1]; }
	FVector4 Color() const { return mStreamData.uVertexColor; }
};

TEST(LightLevelTest, TheDarkCurveRoundsTiesToEven)
{
	const struct
	{
		ELightMode mode;
		int light, rellight;
		bool weapon;
		int blend, expected;
	} cases[] = {
		{ LightModeDark, 101, 0, false, 0, 22 },
		{ LightModeDark, 150, 0, false, 0, 113 },
		{ LightModeDark, 100, 0, false, 0, 20 },
		{ LightModeDark, 1, 0, false, 0, 1 },
		{ LightModeDark, 192, 0, false, 0, 192 },
		{ LightModeDark, 191, 0, false, 0, 190 },
		{ LightModeDark, 142, 0, false, 0, 98 },
		{ LightModeDark, 101, -10, false, 0, 19 },
		{ LightModeDark, 150, 0, true, 0, 150 },
		{ LightModeDark, 0, 50, false, 0, 0 },
		{ LightModeSoftware, 120, 0, false, 0, 120 },
		{ LightModeSoftware, 120, 0, false, 10, 57 },
		{ LightModePlain, 250, 20, false, 0, 255 },
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(CalcLightLevel(c.mode, c.light, c.rellight, c.weapon, c.blend), c.expected)
			<< int(c.mode) << " " << c.light << " " << c.rellight << " " << c.blend;
	}
}

TEST(LightLevelTest, ColoursScaleByLightOrBlend)
{
	const PalEntry color(255, 200, 100, 50);
	EXPECT_EQ(CalcLightColor(LightModeSoftware, 128, color, 0).d, color.d) << "software modes keep the colour";
	EXPECT_EQ(CalcLightColor(LightModeDark, 128, color, 0).d, PalEntry(255, 100, 50, 25).d);
	EXPECT_EQ(CalcLightColor(LightModeDark, 128, color, 255).d, PalEntry(255, 200, 100, 50).d);
}

TEST(LightLevelTest, FogDensitiesByKindOfFog)
{
	gl_distfog = 70;
	EXPECT_EQ(distfogtable[0][0], 105);
	EXPECT_EQ(distfogtable[0][230], 0);
	EXPECT_EQ(distfogtable[1][0], 227);
	EXPECT_EQ(distfogtable[1][216], 0);

	FLevelLocals level;
	EXPECT_EQ(GetFogDensity(&level, LightModePlain, 230, 0x102030, 0, 0), 30);
	EXPECT_EQ(GetFogDensity(&level, LightModePlain, 248, 0x102030, 0, 0), 0);
	EXPECT_EQ(GetFogDensity(&level, LightModePlain, 100, 0x102030, 0, 0), 155);
	EXPECT_EQ(GetFogDensity(&level, LightModeSoftware, 100, 0, 0, 0), 0) << "no black fog in software modes";
	EXPECT_EQ(GetFogDensity(&level, LightModePlain, 100, 0, 0, 0), distfogtable[1][100]);
	EXPECT_EQ(GetFogDensity(&level, LightModeLinear, 100, 0, 0, 0), distfogtable[0][100]);
	EXPECT_EQ(GetFogDensity(&level, LightModeSoftware, 100, 0, 0, 10), distfogtable[1][100]) << "a blended colormap";
	EXPECT_EQ(GetFogDensity(&level, LightModePlain, 100, 0x102030, 40, 0), 40) << "the sector's own density";
	EXPECT_EQ(GetFogDensity(&level, LightModeFixedFog, 100, 0x102030, 40, 0), 18);
	level.flags3 |= LEVEL3_NOLIGHTFADE;
	EXPECT_EQ(GetFogDensity(&level, LightModePlain, 100, 0, 0, 0), 0);
	level.flags3 = 0;
	level.outsidefog = 0x00102030;
	level.outsidefogdensity = 77;
	EXPECT_EQ(GetFogDensity(&level, LightModePlain, 100, 0x102030, 0, 0), 77);
}

TEST(LightLevelTest, SettersFillTheRenderState)
{
	gl_distfog = 70;
	gl_fogmode = 2;
	FLevelLocals level;
	FColormap colormap;
	colormap.LightColor = 0xFFFFFF;
	colormap.FadeColor = 0x203040;

	LightState lit;
	SetFog(lit, &level, LightModePlain, 230, 0, false, &colormap, false);
	LightState additive;
	SetFog(additive, &level, LightModePlain, 230, 0, false, &colormap, true);
	EXPECT_TRUE(lit.FogOn());
	EXPECT_EQ(lit.FogColor(), 0x203040u);
	EXPECT_TRUE(additive.FogOn());
	EXPECT_EQ(additive.FogColor(), 0u) << "additive surfaces get black fog";
	EXPECT_FLOAT_EQ(additive.FogParameter(), lit.FogParameter());
	EXPECT_FLOAT_EQ(lit.FogParameter(), 30 * (-1.442692f / 64000.f));

	LightState clear;
	SetFog(clear, &level, LightModePlain, 250, 0, false, &colormap, false);
	EXPECT_FALSE(clear.FogOn()) << "bright coloured fog has no density";

	LightState dark;
	colormap.FadeColor = 0;
	SetFog(dark, &level, LightModeDark, 80, 0, false, &colormap, false);
	EXPECT_TRUE(dark.FogOn());
	EXPECT_GT(dark.LightDistance(), 0) << "the near-camera brightening of the dark mode";

	LightState color;
	colormap.LightColor = 0xFF8000;
	SetColor(color, &level, LightModePlain, 128, 0, false, colormap, 0.5f);
	EXPECT_FLOAT_EQ(color.Color().X, 128 * 0.003921569f);
	EXPECT_FLOAT_EQ(color.Color().Y, 64 * 0.003921569f);
	EXPECT_FLOAT_EQ(color.Color().W, 0.5f);
	EXPECT_EQ(color.LightLevel(), -1);
	LightState soft;
	SetColor(soft, &level, LightModeSoftware, 128, 16, false, colormap, 1);
	EXPECT_FLOAT_EQ(soft.LightLevel(), 144 / 255.f);
	LightState bright;
	SetColor(bright, &level, LightModeSoftware, 128, 0, true, colormap, 1);
	EXPECT_EQ(bright.LightLevel(), 1.f);
	EXPECT_EQ(bright.Color().X, 1.f);
}

TEST(LightLevelTest, ShaderLightBrightensNearTheCamera)
{
	LightState state;
	SetShaderLight(state, nullptr, 0, 100);
	EXPECT_EQ(state.LightDistance(), 0);
	SetShaderLight(state, nullptr, 48, 48);
	EXPECT_EQ(state.LightDistance(), 128 + 48 * 256 / 96 / 2);
	EXPECT_FLOAT_EQ(state.LightFactor(), (96.f / 48 - 1) * 0.75f + 1);
	SetShaderLight(state, nullptr, 150, 150);
	EXPECT_EQ(state.LightDistance(), 0) << "a factor of exactly 1 needs no distance";
}

}
