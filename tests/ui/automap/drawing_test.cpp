// What the automap puts on the screen: lines clipped to the frame in the
// line styles, the wall colour rules, the player arrow, things, marks and
// the background, read back from the 2D drawer's command list.

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "ui/automap/automap_fixture.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "level/gamedefs/key_locks.h"
#include "textures/palette.h"
#include "world/actor_flag_bits.h"
#include "draw2d/video.h"
#include "ui/automap/automap.h"

using automaptest::AutomapTest;

namespace
{

struct DrawnLine
{
	float x1, y1, x2, y2;
	uint32_t color;
};

// A font every character of which is 8 pixels wide, found by its name.
class MarkFont : public FFont
{
public:
	MarkFont() : FFont("AMTESTFONT", 8, 8) {}
	int GetCharWidth(int) const override { return 8; }
};

class AutomapDrawing : public AutomapTest
{
protected:
	void SetUp() override
	{
		AutomapTest::SetUp();
		savedDrawer = drawer2D;
		drawer2D = &drawer;
		savedClean[0] = CleanXfac;
		savedClean[1] = CleanYfac;
		CleanXfac = CleanYfac = 1;
		ModColors.defined = ModOverlayColors.defined = false;
		ResetSettings();
	}

	// The settings the cases change are the whole process's: the automap
	// tests of other suites draw with their defaults.
	void TearDown() override
	{
		drawer2D = savedDrawer;
		CleanXfac = savedClean[0];
		CleanYfac = savedClean[1];
		ModColors.defined = ModOverlayColors.defined = false;
		ResetSettings();
		AutomapTest::TearDown();
	}

	static void ResetSettings()
	{
		for (const char* name : { "am_colorset", "am_customcolors", "am_showtriggerlines", "am_linealpha",
				 "am_linethickness", "am_lineantialiasing", "am_drawmapback", "am_map_secrets" })
		{
			FindCVar(name, nullptr)->ResetToDefault();
		}
	}

	// Scale 1, the window's corner at the map's origin, a full 640x400 frame.
	void PlainWindow()
	{
		automap->scale_mtof = automap->scale_ftom = 1;
		automap->win_x = automap->win_y = 0;
		automap->win_w = 640;
		automap->win_h = 400;
		automap->win_x2 = 640;
		automap->win_y2 = 400;
		automap->frame_x = automap->frame_y = 0;
		automap->frame_w = 640;
		automap->frame_h = 400;
	}

	std::vector<DrawnLine> Lines() const
	{
		std::vector<DrawnLine> lines;
		for (const RenderCommand& command : drawer.commands)
		{
			if (command.drawType != RenderCommand::DrawLines) continue;
			for (int i = 0; i + 1 < command.vertexCount; i += 2)
			{
				const F2DVertex& a = drawer.vertices[unsigned(command.firstVertex + i)];
				const F2DVertex& b = drawer.vertices[unsigned(command.firstVertex + i + 1)];
				lines.push_back({ a.x, a.y, b.x, b.y, uint32_t(a.color) });
			}
		}
		return lines;
	}

	// The textured quads drawn, however the drawer merged their commands.
	size_t TexturedQuads() const
	{
		size_t quads = 0;
		for (const RenderCommand& command : drawer.commands)
			if (command.texture != nullptr) quads += size_t(command.vertexCount / 4);
		return quads;
	}

	F2DDrawer drawer { 640, 400 };

private:
	F2DDrawer* savedDrawer = nullptr;
	int savedClean[2] = {};
};

} // namespace

TEST_F(AutomapDrawing, LinesAreClippedToTheFrame)
{
	PlainWindow();
	struct Case
	{
		mline_t line;
		bool visible;
		fline_t expected;
	};
	const Case cases[] = {
		{ { { -100, 200 }, { 740, 200 } }, true, { { 0, 200 }, { 639, 200 } } },
		{ { { -50, 0 }, { -10, 300 } }, false, {} },       // wholly left
		{ { { 10, 500 }, { 600, 450 } }, false, {} },      // wholly above
		{ { { 100, 100 }, { 200, 300 } }, true, { { 100, 300 }, { 200, 100 } } },
		{ { { 320, -100 }, { 320, 500 } }, true, { { 320, 399 }, { 320, 0 } } },
	};
	for (const Case& c : cases)
	{
		fline_t result {};
		EXPECT_EQ(automap->clipMline(&c.line, &result), c.visible) << c.line.a.x << "," << c.line.a.y;
		if (!c.visible) continue;
		EXPECT_EQ(result.a.x, c.expected.a.x) << c.line.a.x;
		EXPECT_EQ(result.a.y, c.expected.a.y) << c.line.a.x;
		EXPECT_EQ(result.b.x, c.expected.b.x) << c.line.a.x;
		EXPECT_EQ(result.b.y, c.expected.b.y) << c.line.a.x;
	}

	const mline_t across = { { -100, 200 }, { 740, 200 } };
	automap->drawMline(&across, AMColor(0xff112233));
	const mline_t outside = { { -50, 0 }, { -10, 300 } };
	automap->drawMline(&outside, AMColor(0xff112233));
	const std::vector<DrawnLine> lines = Lines();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].x1, 0);
	EXPECT_EQ(lines[0].y1, 200);
	EXPECT_EQ(lines[0].x2, 639);
	EXPECT_EQ(lines[0].y2, 200);
	EXPECT_EQ(lines[0].color, 0xff112233u);
}

TEST_F(AutomapDrawing, LineStylesDrawOffsetCopies)
{
	PlainWindow();
	struct Case
	{
		int smoothing, thickness;
		size_t plainLines, thickLines;
		int alpha;
	};
	const Case cases[] = {
		{ 0, 1, 1, 0, 255 },
		{ 0, 3, 0, 1, 255 },
		{ 1, 1, 5, 0, 127 },
		{ 1, 3, 9, 0, 85 },
		{ 1, 5, 0, 9, 85 },
	};
	const mline_t line = { { 100, 100 }, { 300, 100 } };
	for (const Case& c : cases)
	{
		drawer.Clear();
		am_lineantialiasing = c.smoothing;
		am_linethickness = c.thickness;
		automap->drawMline(&line, AMColor(0xffffffff));
		size_t plain = 0, thick = 0;
		int alpha = -1;
		for (const RenderCommand& command : drawer.commands)
		{
			if (command.drawType == RenderCommand::DrawLines) plain += size_t(command.vertexCount / 2);
			else thick += size_t(command.vertexCount / 4);
			alpha = drawer.vertices[unsigned(command.firstVertex)].color.a;
		}
		const std::string label = std::to_string(c.smoothing) + "/" + std::to_string(c.thickness);
		EXPECT_EQ(plain, c.plainLines) << label;
		EXPECT_EQ(thick, c.thickLines) << label;
		EXPECT_EQ(alpha, c.alpha) << label;
	}
	// The five copies of a smoothed thin line: the four neighbours and the centre.
	drawer.Clear();
	am_lineantialiasing = 1;
	am_linethickness = 1;
	automap->drawMline(&line, AMColor(0xffffffff));
	const std::vector<DrawnLine> copies = Lines();
	ASSERT_EQ(copies.size(), 5u);
	const float offsets[5][2] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 0 }, { 0, 1 } };
	for (size_t i = 0; i < 5; i++)
	{
		EXPECT_EQ(copies[i].x1, 100 + offsets[i][0]) << i;
		EXPECT_EQ(copies[i].y1, 300 + offsets[i][1]) << i;
	}
}

TEST_F(AutomapDrawing, WallColourRules)
{
	// Two sectors side by side: the left one lower, a line between them.
	testsupport::LevelBuilder level;
	const int left = level.AddSector(0, 128);
	const int right = level.AddSector(0, 128);
	const int lower = level.AddSector(-16, 128);
	level.AddLine(0, 0, 0, 100, left);                 // 0 one-sided
	level.AddLine(100, 0, 100, 100, left, right);      // 1 two-sided, same planes
	level.AddLine(200, 0, 200, 100, left, lower);      // 2 two-sided, floors differ
	level.Finish();
	automap->Level = &level.level;
	AM_SetColors(false);

	const AMColor wall = ActiveColors[AMC_WallColor];
	const AMColor notSeen = ActiveColors[AMC_NotSeenColor];
	const AMColor secret = ActiveColors[AMC_SecretWallColor];
	const AMColor twoSided = ActiveColors[AMC_TwoSidedWallColor];
	const AMColor special = ActiveColors[AMC_SpecialWallColor];
	const AMColor floorDiff = ActiveColors[AMC_FloorDiffWallColor];
	struct Case
	{
		const char* what;
		int line;
		uint32_t flags;
		int special;
		int cheat;
		bool allmap;
		int triggerLines;
		AMColor expected;
	};
	const Case cases[] = {
		{ "unseen", 0, 0, 0, 0, false, 0, 0 },
		{ "unseen with the all-map power", 0, 0, 0, 0, true, 0, notSeen },
		{ "unseen but revealed", 0, 0x20000000, 0, 0, false, 0, notSeen },
		{ "seen one-sided", 0, ML_MAPPED, 0, 0, false, 0, wall },
		{ "seen two-sided without differences", 1, ML_MAPPED, 0, 0, false, 0, 0 },
		{ "two-sided under the map cheat", 1, 0, 0, 1, false, 0, twoSided },
		{ "floors differ", 2, ML_MAPPED, 0, 0, false, 0, floorDiff },
		{ "secret one-sided under the cheat", 0, ML_MAPPED | ML_SECRET, 0, 1, false, 0, wall },
		{ "secret two-sided under the cheat", 1, ML_MAPPED | ML_SECRET, 0, 1, false, 0, secret },
		{ "secret two-sided at cheat 4", 1, ML_MAPPED | ML_SECRET, 0, 4, false, 0, wall },
		{ "secret two-sided without the cheat", 1, ML_MAPPED | ML_SECRET, 0, 0, false, 0, wall },
		{ "don't-draw line", 0, ML_MAPPED | 0x80, 0, 0, false, 0, 0 },
		{ "Door_Open with trigger lines 1", 0, ML_MAPPED, 11, 0, false, 1, wall },
		{ "Door_Open with trigger lines 2", 0, ML_MAPPED, 11, 0, false, 2, special },
		{ "Floor_LowerToLowest with trigger lines 1", 0, ML_MAPPED, 21, 0, false, 1, special },
		{ "Door_Open with trigger lines 0", 0, ML_MAPPED, 11, 0, false, 0, wall },
	};
	for (const Case& c : cases)
	{
		line_t& line = level.level.lines[unsigned(c.line)];
		const uint32_t savedFlags = line.flags;
		line.flags |= c.flags;
		line.special = c.special;
		line.activation = c.special != 0 ? uint32_t(SPAC_Use) : 0u;
		am_cheat = c.cheat;
		am_showtriggerlines = c.triggerLines;
		EXPECT_EQ(automap->WallColor(line, c.allmap, false), c.expected) << c.what;
		line.flags = savedFlags;
		line.special = 0;
	}
	automap->Level = &builder.level;
}

TEST_F(AutomapDrawing, SecretSectorsAndAutomapStyles)
{
	testsupport::LevelBuilder level;
	const int room = level.AddSector(0, 128);
	const int secretRoom = level.AddSector(0, 128);
	level.AddLine(0, 0, 0, 100, room, secretRoom, ML_MAPPED);
	level.Finish();
	automap->Level = &level.level;
	AM_SetColors(false);
	line_t& line = level.level.lines[0];
	sector_t& back = level.level.sectors[unsigned(secretRoom)];

	back.Flags = SECF_SECRET;
	am_map_secrets = 1;
	EXPECT_EQ(automap->WallColor(line, false, false), 0u) << "an unfound secret shows only with setting 2";
	am_map_secrets = 2;
	EXPECT_EQ(automap->WallColor(line, false, false), ActiveColors[AMC_UnexploredSecretColor]);
	back.Flags = SECF_WASSECRET;
	EXPECT_EQ(automap->WallColor(line, false, false), ActiveColors[AMC_SecretSectorColor]);
	am_map_secrets = 0;
	EXPECT_EQ(automap->WallColor(line, false, false), 0u);

	line.automapstyle = 9;
	EXPECT_EQ(automap->WallColor(line, false, false), ActiveColors[AMC_LockedColor]);
	line.automapstyle = 0;
	EXPECT_EQ(automap->WallColor(line, false, true), ActiveColors[AMC_PortalColor]) << "another portal group";
	automap->Level = &builder.level;
}

TEST_F(AutomapDrawing, WallsOfTheFixtureLevelAreDrawnOnce)
{
	PlainWindow();
	automap->win_y = -10;
	automap->win_y2 = 390;
	AM_SetColors(false);
	am_cheat = 1;
	automap->drawWalls(false);
	const std::vector<DrawnLine> lines = Lines();
	// The 1000x500 box at scale 1, 10 units above its bottom: its bottom
	// edge and left side fall in the frame, clipped; the others lie outside.
	ASSERT_EQ(lines.size(), 2u);
	for (const DrawnLine& line : lines) EXPECT_EQ(line.color, ActiveColors[AMC_WallColor]);
	am_cheat = 0;
	drawer.Clear();
	automap->drawWalls(false);
	EXPECT_TRUE(Lines().empty()) << "nothing of the level has been seen";
}

TEST_F(AutomapDrawing, PlayerArrowPointsUpInARotatingMap)
{
	PlainWindow();
	AM_SetColors(false);
	const TArray<mline_t> savedArrow = MapArrow;
	MapArrow.Clear();
	MapArrow.Push({ { 0, 0 }, { 20, 0 } });
	AActor* mo = Camera(300, 200, 0);
	players[consoleplayer].mo = mo;
	multiplayer = false;

	automap->drawPlayers();
	std::vector<DrawnLine> lines = Lines();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].y1, lines[0].y2) << "facing east, unturned";
	EXPECT_GT(lines[0].x2, lines[0].x1);
	EXPECT_EQ(lines[0].color, ActiveColors[AMC_YourColor]);

	drawer.Clear();
	am_rotate = 1;
	automap->drawPlayers();
	lines = Lines();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NEAR(lines[0].x1, lines[0].x2, 1);
	EXPECT_LT(lines[0].y2, lines[0].y1) << "up the screen";
	players[consoleplayer].mo = nullptr;
	MapArrow = savedArrow;
}

TEST_F(AutomapDrawing, ThingTrianglesTakeTheirKindsColour)
{
	PlainWindow();
	AM_SetColors(false);
	for (int i = AMC_ThingColor; i <= AMC_ThingColor_Friend; i++) ActiveColors.colors[i] = 0xff000000u | uint32_t(i);
	struct Case
	{
		const char* what;
		uint32_t flags, flags3, flags6;
		int cheat;
		AMColor expected;
	};
	const Case cases[] = {
		{ "scenery", 0, 0, 0, 2, ActiveColors[AMC_ThingColor] },
		{ "monster", MF_COUNTKILL, MF3_ISMONSTER, 0, 2, ActiveColors[AMC_ThingColor_Monster] },
		{ "uncounted monster", 0, MF3_ISMONSTER, 0, 2, ActiveColors[AMC_ThingColor_NocountMonster] },
		{ "friend", MF_FRIENDLY | MF_COUNTKILL, MF3_ISMONSTER, 0, 2, ActiveColors[AMC_ThingColor_Friend] },
		{ "dead monster", MF_CORPSE | MF_COUNTKILL, MF3_ISMONSTER, 0, 2, ActiveColors[AMC_ThingColor] },
		{ "item", MF_SPECIAL, 0, 0, 2, ActiveColors[AMC_ThingColor_Item] },
		{ "counted item", MF_SPECIAL | MF_COUNTITEM, 0, 0, 2, ActiveColors[AMC_ThingColor_CountItem] },
		{ "hidden from the map", 0, 0, MF6_NOTONAUTOMAP, 0, 0 },
	};
	sector_t& sector = builder.level.sectors[0];
	for (const Case& c : cases)
	{
		drawer.Clear();
		auto* thing = Create<AActor>();
		thing->pos = thing->Prev = { 320, 200, 0 };
		thing->flags = c.flags;
		thing->flags3 = c.flags3;
		thing->flags6 = c.flags6;
		thing->Sector = &sector;
		thing->snext = nullptr;
		sector.thinglist = thing;
		am_cheat = c.cheat;
		automap->drawThings();
		const std::vector<DrawnLine> lines = Lines();
		if (c.expected == 0)
		{
			EXPECT_TRUE(lines.empty()) << c.what;
			continue;
		}
		ASSERT_EQ(lines.size(), 3u) << c.what;
		for (const DrawnLine& line : lines) EXPECT_EQ(line.color, c.expected) << c.what;
	}
	// The box of cheat 3 goes round each thing at its radius.
	drawer.Clear();
	sector.thinglist->flags = sector.thinglist->flags6 = 0;
	sector.thinglist->radius = 20;
	am_cheat = 3;
	automap->drawThings();
	EXPECT_EQ(Lines().size(), 7u);
	sector.thinglist = nullptr;
}

TEST_F(AutomapDrawing, MarksInAFontOrAsDigitPictures)
{
	PlainWindow();
	automap->clearMarks();
	automap->markpoints[3] = { 100, 150 };

	MarkFont font;
	am_markfont = "AMTESTFONT";
	automap->drawMarks();
	ASSERT_EQ(drawer.Commands().size(), 1u);
	const F2DCommand& text = drawer.Commands()[0];
	EXPECT_EQ(text.type, F2DCommand::Text);
	EXPECT_EQ(text.font, &font);
	EXPECT_EQ(text.text, U"3");
	EXPECT_EQ(text.x, 100);
	EXPECT_EQ(text.y, 250);

	// The digit graphic when the setting names the digit pictures.
	drawer.Clear();
	am_markfont = "ammnumx";
	auto digit = std::make_unique<FGameTexture>("AMMNUM3", ETextureType::MiscPatch);
	digit->SetSize(6, 8);
	MarkNumbers[3] = TexMan.AddGameTexture(std::move(digit));
	automap->drawMarks();
	EXPECT_EQ(TexturedQuads(), 1u);
}

TEST_F(AutomapDrawing, BackgroundTilesOrClears)
{
	PlainWindow();
	AM_SetColors(false);
	automap->mapback = FTextureID();
	automap->clearFB(0xff405060);
	ASSERT_EQ(drawer.Commands().size(), 1u);
	EXPECT_EQ(drawer.Commands()[0].type, F2DCommand::ColorQuad);
	EXPECT_EQ(drawer.Commands()[0].right, 640);
	EXPECT_EQ(drawer.Commands()[0].bottom, 400);

	auto picture = std::make_unique<FGameTexture>("AMBACK", ETextureType::MiscPatch);
	picture->SetSize(256, 256);
	automap->mapback = TexMan.AddGameTexture(std::move(picture));
	drawer.Clear();
	automap->clearFB(0xff405060);
	EXPECT_EQ(TexturedQuads(), 3u * 2u) << "640x400 takes three by two 256-pixel tiles";

	// A picture whose tile truncates to no pixels: the frame is cleared, and
	// the whole drawer returns.
	auto sliver = std::make_unique<FGameTexture>("AMSLIVER", ETextureType::MiscPatch);
	sliver->SetSize(0, 0);
	automap->mapback = TexMan.AddGameTexture(std::move(sliver));
	drawer.Clear();
	automapactive = true;
	viewactive = false;
	auto finished = std::async(std::launch::async, [this] {
		automap->Drawer(400);
		return true;
	});
	ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the drawer did not return";
	EXPECT_TRUE(finished.get());
	ASSERT_FALSE(drawer.Commands().empty());
	EXPECT_EQ(drawer.Commands()[0].type, F2DCommand::ColorQuad);
}

TEST_F(AutomapDrawing, CrosshairInTheFullMapOnly)
{
	automapactive = true;
	viewactive = false;
	automap->LevelInit();
	automap->Drawer(400);
	bool crosshair = false;
	for (const RenderCommand& command : drawer.commands)
	{
		if (command.drawType != RenderCommand::DrawPoints) continue;
		const F2DVertex& point = drawer.vertices[unsigned(command.firstVertex)];
		crosshair = crosshair || (point.x == 320 && point.y == 200 && uint32_t(point.color) == ActiveColors[AMC_XHairColor]);
	}
	EXPECT_TRUE(crosshair);
}

TEST_F(AutomapDrawing, TexturedFloorsOfSeenSubsectors)
{
	PlainWindow();
	automap->win_x = automap->win_y = -100;
	automap->win_x2 = 540;
	automap->win_y2 = 300;
	auto flatPicture = std::make_unique<FGameTexture>("AMFLOOR", ETextureType::Flat);
	flatPicture->SetSize(64, 64);
	const FTextureID flat = TexMan.AddGameTexture(std::move(flatPicture));
	FLevelLocals& level = builder.level;
	sector_t& sector = level.sectors[0];
	sector.SetTexture(sector_t::floor, flat);
	sector.lightlevel = 255;
	// The subsector's outline: a square of 100 units at the origin.
	level.segs.Resize(4);
	level.vertexes.Resize(level.vertexes.Size() + 4);
	vertex_t* corners = &level.vertexes[level.vertexes.Size() - 4];
	corners[0].set(0, 0);
	corners[1].set(100, 0);
	corners[2].set(100, 100);
	corners[3].set(0, 100);
	for (unsigned i = 0; i < 4; i++)
	{
		level.segs[i].v1 = &corners[i];
		level.segs[i].v2 = &corners[(i + 1) % 4];
	}
	subsector_t& subsector = level.subsectors[0];
	subsector.firstline = &level.segs[0];
	subsector.numlines = 4;
	vid_rendermode = 4;

	struct Case
	{
		const char* what;
		uint16_t flags;
		int cheat;
		int polygons, indices;
		uint8_t green;
	};
	const Case cases[] = {
		{ "seen", 0x2, 0, 1, 6, 255 },
		{ "unseen", 0, 0, 0, 0, 0 },
		{ "unseen under the cheat, tinted", 0, 1, 1, 6, 227 },
		{ "never on the map", 0x6, 1, 0, 0, 0 },
		{ "cheat-only, triangulated", 0x8, 1, 1, 6, 227 },
	};
	for (const Case& c : cases)
	{
		drawer.Clear();
		subsector.flags = c.flags;
		am_cheat = c.cheat;
		automap->drawSubsectors();
		int polygons = 0, indices = 0;
		uint8_t green = 0;
		for (const RenderCommand& command : drawer.commands)
		{
			if (command.texture == nullptr) continue;
			polygons++;
			indices += command.indexCount;
			green = drawer.vertices[unsigned(command.firstVertex)].color.g;
			EXPECT_EQ(command.vertexCount, 4) << c.what;
		}
		EXPECT_EQ(polygons, c.polygons) << c.what;
		EXPECT_EQ(indices, c.indices) << c.what;
		EXPECT_EQ(green, c.green) << c.what;
	}
	// The first corner lands where the view transform puts it.
	drawer.Clear();
	subsector.flags = 0x2;
	am_cheat = 0;
	automap->drawSubsectors();
	ASSERT_FALSE(drawer.commands.Size() == 0);
	EXPECT_EQ(drawer.vertices[0].x, 100);
	EXPECT_EQ(drawer.vertices[0].y, 300);

	sector.SetTexture(sector_t::floor, skyflatnum);
	drawer.Clear();
	automap->drawSubsectors();
	EXPECT_EQ(drawer.commands.Size(), 0u) << "the sky is not a floor";
	vid_rendermode.slot->ResetToDefault();
	subsector.firstline = nullptr;
	subsector.numlines = 0;
}

TEST_F(AutomapDrawing, FakeFlatsFollowTheHeightTransfer)
{
	testsupport::LevelBuilder level;
	const int room = level.AddSector(0, 128);
	const int control = level.AddSector(32, 96);
	level.Box(0, 0, 100, 100, room);
	level.Finish();
	sector_t& sector = level.level.sectors[unsigned(room)];
	sector_t& transfer = level.level.sectors[unsigned(control)];
	transfer.Colormap.LightColor = 0x4080ff;
	transfer.lightlevel = 48;
	sector_t scratch;
	AActor* viewer = Camera(50, 50);
	viewer->Sector = &sector;
	viewer->CameraHeight = 0;

	EXPECT_EQ(AM_FakeFlat(viewer, &sector, &scratch), &sector) << "no height transfer";
	sector.heightsec = &transfer;
	sector.MoreFlags = SECMF_IGNOREHEIGHTSEC;
	EXPECT_EQ(AM_FakeFlat(viewer, &sector, &scratch), &sector) << "the transfer is ignored";
	sector.MoreFlags = 0;

	// The eye above the control floor: the floor shows at the control height.
	viewer->pos.Z = viewer->Prev.Z = 48;
	sector_t* shown = AM_FakeFlat(viewer, &sector, &scratch);
	ASSERT_EQ(shown, &scratch);
	EXPECT_DOUBLE_EQ(shown->floorplane.ZatPoint(50, 50), 32);
	EXPECT_EQ(shown->Colormap.LightColor, sector.Colormap.LightColor);

	// Below it: the sector's own floor in the control sector's light.
	viewer->pos.Z = viewer->Prev.Z = 16;
	shown = AM_FakeFlat(viewer, &sector, &scratch);
	ASSERT_EQ(shown, &scratch);
	EXPECT_DOUBLE_EQ(shown->floorplane.ZatPoint(50, 50), 0);
	EXPECT_EQ(shown->Colormap.LightColor, 0x4080ffu);
	EXPECT_EQ(shown->lightlevel, 48);
	players[consoleplayer].camera = nullptr;
}
