// The sky: the level's sky textures and stretch when a level starts, the
// record a sky portal draws from, the sky pieces of walls and how the sky
// portal draws one or two layers.

#include "wall_scene.h"

#include <string>

#include "console/cvars.h"
#include "level/sky_setup.h"
#include "render/scene/portal.h"
#include "render/scene/render_state.h"
#include "render/scene/sky_vertex_buffer.h"
#include "support/print_capture.h"

namespace
{

using walltest::SideTextures;
using walltest::WallScene;

class SkyTest : public WallScene
{
protected:
	void SetUp() override
	{
		WallScene::SetUp();
		savedSkyMode = r_skymode;
	}

	void TearDown() override
	{
		r_skymode = savedSkyMode;
		portalState.BeginScene();
		WallScene::TearDown();
	}

	// A sky portal of the view for each look; their records in view order.
	std::vector<HWSkyPortal*> SkyPortals() const
	{
		std::vector<HWSkyPortal*> found;
		for (HWPortal* portal : di->portals)
		{
			if (auto* sky = dynamic_cast<HWSkyPortal*>(portal)) found.push_back(sky);
		}
		return found;
	}

	int savedSkyMode = 2;
};

TEST_F(SkyTest, MismatchedDoubleSkyHeightsTurnIntoOneSkyOfTheSecondTextureWithOneMessage)
{
	level.flags = LEVEL_DOUBLESKY;
	level.skytexture1 = Texture("SKYLOW", 256, 128, TexUse_Wall);
	level.skytexture2 = Texture("SKYHIGH", 256, 200, TexUse_Wall);
	PrintCapture capture;
	InitSkyMap(&level);
	EXPECT_EQ(capture.Take(), "\x1c+Both sky textures must be the same height.\x1c-\n");
	EXPECT_FALSE(level.flags & LEVEL_DOUBLESKY);
	EXPECT_EQ(level.skytexture1, level.skytexture2);

	InitSkyMap(&level);
	EXPECT_EQ(capture.Take(), "") << "a level left with one sky has nothing more to say";
}

TEST_F(SkyTest, OnlyAStretchableSkyModeAndHeightStretch)
{
	struct Case
	{
		int mode;
		int height;
		uint32_t levelFlags;
		bool stretched;
	};
	const Case cases[] = {
		{1, 256, 0, true},
		{1, 128, 0, true},
		{1, 257, 0, false},
		{1, 127, 0, false},
		{2, 200, 0, false},
		{1, 200, LEVEL_FORCETILEDSKY, false},
		{1, 200, LEVEL_FREELOOK_NO, false},
	};
	for (const Case& c : cases)
	{
		r_skymode = c.mode;
		level.flags = c.levelFlags;
		const std::string name = "SKYS" + std::to_string(c.height);
		level.skytexture1 = level.skytexture2 = Texture(name.c_str(), 256, c.height, TexUse_Wall);
		InitSkyMap(&level);
		EXPECT_EQ(level.skystretch, c.stretched) << "mode " << c.mode << " height " << c.height << " flags " << c.levelFlags;
	}
}

TEST_F(SkyTest, ASkyTransferLineGivesItsTextureAndFallsBackToTheNormalSkyWithoutOne)
{
	const FTextureID normalSky = Texture("SKYNORM", 256, 128, TexUse_Wall);
	level.skytexture1 = level.skytexture2 = normalSky;
	const int room = AddSector(0, 128);
	SetSectorTextures(room, flatTexture, skyTexture);
	Box(0, 0, 256, 256, room, {});
	const int withTexture = AddLine(512, 0, 576, 0, room, -1, {wallTexture, {}, {}});
	const int withoutTexture = AddLine(512, 64, 576, 64, room, -1, {});
	Finish();
	level.lines[unsigned(withTexture)].args[2] = 1;
	level.sides[unsigned(level.lines[unsigned(withTexture)].sidedef[0]->sidenum)].textures[side_t::top].xOffset = 16384;
	sector_t* sector = &level.sectors[unsigned(room)];

	HWSkyInfo sky;
	sky.init(di.get(), sector, sector_t::ceiling, 0x40000000 | (withTexture + 1), PalEntry(0));
	EXPECT_EQ(sky.texture[0], TexMan.GetGameTexture(wallTexture));
	EXPECT_FLOAT_EQ(sky.xOffset[0], 90.f);
	EXPECT_FALSE(sky.mirrored) << "a non-zero third argument keeps the texture the right way round";

	sky.init(di.get(), sector, sector_t::ceiling, 0x40000000 | (withoutTexture + 1), PalEntry(0));
	EXPECT_EQ(sky.texture[0], TexMan.GetGameTexture(normalSky));
	EXPECT_EQ(sky.textureId, normalSky);
	EXPECT_FALSE(sky.doubleSky);
}

TEST_F(SkyTest, ASkyWallAboveAClosedBackSectorIsDrawnAndAboveAnOpenOneNot)
{
	level.skytexture1 = level.skytexture2 = Texture("SKYWALL", 256, 128, TexUse_Wall);
	const int outside = AddSector(0, 256);
	const int closed = AddSector(0, 0);
	const int open = AddSector(0, 128);
	for (int sector : {outside, closed, open}) SetSectorTextures(sector, flatTexture, skyTexture);
	const int toClosed = AddLine(0, 0, 0, 64, outside, closed, {wallTexture, {}, wallTexture}, {wallTexture, {}, wallTexture});
	const int toOpen = AddLine(0, 128, 0, 192, outside, open, {wallTexture, {}, wallTexture}, {wallTexture, {}, wallTexture});
	Finish();
	View(-128, 32, 41);

	ProcessLine(toOpen);
	EXPECT_TRUE(SkyPortals().empty()) << "an open sky sector beyond shows its own sky";
	ProcessLine(toClosed);
	const std::vector<HWSkyPortal*> skies = SkyPortals();
	ASSERT_EQ(skies.size(), 1u);
	ASSERT_EQ(skies[0]->lines.Size(), 1u);
	EXPECT_FLOAT_EQ(skies[0]->lines[0].zTop[0], 32768.f);
	EXPECT_FLOAT_EQ(skies[0]->lines[0].zBottom[0], 0.f) << "the closed sector's ceiling is where the sky starts";
	EXPECT_TRUE(skies[0]->lines[0].flags & HWF_SKYHACK);
}

TEST_F(SkyTest, WallsOfOneSkyShareOnePortal)
{
	level.skytexture1 = level.skytexture2 = Texture("SKYSHARE", 256, 128, TexUse_Wall);
	const int room = AddSector(0, 128);
	SetSectorTextures(room, flatTexture, skyTexture);
	Box(0, 0, 256, 256, room, {wallTexture, wallTexture, wallTexture});
	Finish();
	View(128, 128, 41);
	for (int line = 0; line < 4; line++) ProcessLine(line);

	const std::vector<HWSkyPortal*> skies = SkyPortals();
	ASSERT_EQ(skies.size(), 1u);
	EXPECT_EQ(skies[0]->lines.Size(), 4u);
	EXPECT_EQ(skies[0]->planesUsed, 2) << "the ceiling cap closes the sky's stencil";
	EXPECT_EQ(portalState.skyList.Size(), 1u);
	const double* box = skies[0]->boundingBox;
	EXPECT_EQ(box[0], 0);
	EXPECT_EQ(box[1], 0);
	EXPECT_EQ(box[2], 256);
	EXPECT_EQ(box[3], 256);
}

TEST_F(SkyTest, ADoubleSkyOfOneTextureDrawsOneLayer)
{
	FSkyVertexBuffer skyBuffer;
	const FTextureID front = Texture("SKYFRONT", 256, 128, TexUse_Wall);
	const FTextureID back = Texture("SKYBACK", 256, 128, TexUse_Wall);
	const int room = AddSector(0, 128);
	SetSectorTextures(room, flatTexture, skyTexture);
	Box(0, 0, 256, 256, room, {});
	Finish();
	level.flags = LEVEL_DOUBLESKY;

	const auto opaqueAndBlendedDraws = [&](FTextureID first, FTextureID second) {
		level.skytexture1 = first;
		level.skytexture2 = second;
		HWSkyInfo info;
		info.init(di.get(), &level.sectors[unsigned(room)], sector_t::ceiling, 0, PalEntry(0));
		HWSkyPortal portal(&skyBuffer, &portalState, &info);
		scenetest::RecordingRenderState state;
		portal.DrawContents(di.get(), state);
		std::pair<int, int> counts{0, 0};
		for (const scenetest::DrawRecord& draw : state.draws)
		{
			if (draw.vertexBuffer != skyBuffer.vertexBuffer) continue;
			(draw.textureMode == TM_OPAQUE ? counts.first : counts.second)++;
		}
		return counts;
	};
	const auto two = opaqueAndBlendedDraws(front, back);
	EXPECT_GT(two.first, 0) << "the back layer is opaque";
	EXPECT_GT(two.second, 0) << "the front layer is blended over it";
	const auto one = opaqueAndBlendedDraws(front, front);
	EXPECT_EQ(one.first + one.second, two.second) << "one texture: only one dome is drawn";
}

} // namespace
