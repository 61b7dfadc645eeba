// The tint over the view: item blends and their cap, the pick-up and pain
// flashes, the colour of the sector the eye is in, and the quads drawn for
// them. The script virtuals GetBlend and GetPainFlash are answered by
// natives on run-time classes named as the engine archive names them.

#include "render/scene/view_fixture.h"

#include <climits>

#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "level/gamedefs/game_info.h"
#include "render/scene/screen_blend.h"
#include "utility/render_style.h"

namespace
{

uint32_t ItemBlend = 0;
uint32_t PainFlash = 0;

int FakeGetBlend(VMValue*, int, VMReturn* ret, int returnCount)
{
	if (returnCount > 0)
	{
		ret[0].SetInt(int(ItemBlend));
	}
	return returnCount > 0 ? 1 : 0;
}

int FakeGetPainFlash(VMValue*, int, VMReturn* ret, int returnCount)
{
	if (returnCount > 0)
	{
		ret[0].SetInt(int(PainFlash));
	}
	return returnCount > 0 ? 1 : 0;
}

class ScreenBlendTest : public viewtest::ViewFixture
{
protected:
	void SetUp() override
	{
		ViewFixture::SetUp();
		inventory = Derive("Inventory");
		pawnClass = Derive("PlayerPawn");
		lightAmp = Derive("PowerLightAmp", inventory);
		torch = Derive("PowerTorch", lightAmp);
		inventoryHooks = std::make_unique<testsupport::HookRegistry>(inventory);
		pawnHooks = std::make_unique<testsupport::HookRegistry>(pawnClass);
		inventoryHooks->Declare("GetBlend");
		pawnHooks->Install(pawnClass, "GetPainFlash", &FakeGetPainFlash);
		glowing = Derive("GlowingThing", inventory);
		inventoryHooks->Install(glowing, "GetBlend", &FakeGetBlend);
		ItemBlend = 0;
		PainFlash = 0;
		MakePawn(pawnClass);
		vid_rendermode = 4;
		savedPickupColor = gameinfo.pickupcolor;
		gameinfo.pickupcolor = 0xFFD6BA45;
		drawer.SetSize(320, 200);
		drawer.Begin();
		savedDrawer = drawer2D;
		drawer2D = &drawer;
	}

	void TearDown() override
	{
		drawer2D = savedDrawer;
		gameinfo.pickupcolor = savedPickupColor;
		inventoryHooks.reset();
		pawnHooks.reset();
		ViewFixture::TearDown();
	}

	AActor* GiveItem(PClassActor* cls)
	{
		AActor* item = Spawn(cls);
		item->Inv = pawn->Inv;
		pawn->Inv = item;
		return item;
	}

	float Alpha(sector_t* sector = nullptr) { return V_CalcBlend(sector, nullptr)[3]; }

	sector_t* Room() { return &builder.level.sectors[0]; }

	PClassActor* inventory = nullptr;
	PClassActor* pawnClass = nullptr;
	PClassActor* lightAmp = nullptr;
	PClassActor* torch = nullptr;
	PClassActor* glowing = nullptr;
	std::unique_ptr<testsupport::HookRegistry> inventoryHooks;
	std::unique_ptr<testsupport::HookRegistry> pawnHooks;
	uint32_t savedPickupColor = 0;
	F2DDrawer drawer;
	F2DDrawer* savedDrawer = nullptr;
};

TEST(ScreenBlendMathTest, ColoursCompositeOverTheAccumulator)
{
	float blend[4] = { 0, 0, 0, 0 };
	V_AddBlend(1, 0, 0, 0, blend);
	EXPECT_EQ(blend[3], 0) << "no alpha, no change";
	V_AddBlend(1, 0, 0, 0.5f, blend);
	EXPECT_FLOAT_EQ(blend[0], 1);
	EXPECT_FLOAT_EQ(blend[3], 0.5f);
	V_AddBlend(0, 0, 1, 0.5f, blend);
	EXPECT_FLOAT_EQ(blend[3], 0.75f);
	EXPECT_FLOAT_EQ(blend[0], 1.f / 1.5f);
	EXPECT_FLOAT_EQ(blend[2], 0.5f / 1.5f);
}

TEST_F(ScreenBlendTest, APickupFlashIsHalfStrong)
{
	player->bonuscount = 20;
	const std::array<float, 4> blend = V_CalcBlend(nullptr, nullptr);
	EXPECT_FLOAT_EQ(blend[3], 0.5f);
	EXPECT_FLOAT_EQ(blend[0], 0xD6);
	player->bonuscount = 2;
	EXPECT_FLOAT_EQ(Alpha(), 16 / 255.f);
}

TEST_F(ScreenBlendTest, AnItemBlendRaisesTheCap)
{
	player->bonuscount = 20;
	player->damagecount = 200;
	PainFlash = 0xFFFF0000;
	EXPECT_FLOAT_EQ(Alpha(), 0.5f) << "flashes alone stop at half";
	ItemBlend = 0xCC0000FF;
	GiveItem(glowing);
	EXPECT_FLOAT_EQ(Alpha(), 0.8f);
	ItemBlend = 0x000000FF;
	EXPECT_FLOAT_EQ(Alpha(), 0.5f) << "an item blend without alpha adds nothing";
}

TEST_F(ScreenBlendTest, PainFlashReadsOnlyInsideTheTable)
{
	PainFlash = 0xFFFF0000;
	const struct
	{
		int damage;
		float alpha;
	} cases[] = {
		{ 200, 175 / 255.f },
		{ 10, 62 / 255.f },
		{ -50, 0 },
		{ INT_MIN, 0 },
		{ INT_MAX, 175 / 255.f },
	};
	// Uncapped, to see the flash itself; the view caps it at half.
	for (const auto& c : cases)
	{
		player->damagecount = c.damage;
		float blend[4] = { 0, 0, 0, 0 };
		V_AddPlayerBlend(player, blend, 1.f, 175);
		EXPECT_FLOAT_EQ(blend[3], c.alpha) << c.damage;
	}
	player->damagecount = 200;
	EXPECT_FLOAT_EQ(Alpha(), 0.5f);
	PainFlash = 0x00FF0000;
	EXPECT_EQ(Alpha(), 0) << "a pain colour without alpha adds no flash";
}

TEST_F(ScreenBlendTest, AnOpaqueSectorColourModulatesInsteadOfTinting)
{
	Room()->colormapNumber = int(0xFFFF0000);
	uint32_t modulate = 0;
	const std::array<float, 4> blend = V_CalcBlend(Room(), &modulate);
	EXPECT_EQ(modulate, 0xFFFF0000u);
	EXPECT_EQ(blend[3], 0);

	player->bonuscount = 20;
	V_DrawBlend(Room());
	const auto& commands = drawer.Commands();
	ASSERT_EQ(commands.size(), 2u);
	EXPECT_EQ(commands[0].renderStyle, LegacyRenderStyles[STYLE_Multiply]);
	EXPECT_EQ(uint32_t(commands[0].color) & 0xFFFFFF, 0xFF0000u);
	EXPECT_EQ(commands[0].right - commands[0].left, 320);
	EXPECT_EQ(commands[1].renderStyle, LegacyRenderStyles[STYLE_Translucent]);
	EXPECT_EQ(uint32_t(commands[1].color) & 0xFFFFFF, 0xD6BA45u);
	EXPECT_EQ(commands[1].color.a, 127);
}

TEST_F(ScreenBlendTest, WithoutACameraOnlyTheSectorColourCounts)
{
	Room()->colormapNumber = int(0x80008000);
	player->bonuscount = 20;
	player->camera = nullptr;
	const std::array<float, 4> blend = V_CalcBlend(Room(), nullptr);
	EXPECT_FLOAT_EQ(blend[3], 128 / 255.f);
	EXPECT_FLOAT_EQ(blend[1], 128);
}

TEST_F(ScreenBlendTest, AColormapNumberThatNamesNoMapGivesNoTint)
{
	Room()->colormapNumber = 5000;
	uint32_t modulate = 0;
	const std::array<float, 4> blend = V_CalcBlend(Room(), &modulate);
	EXPECT_EQ(blend[3], 0);
	EXPECT_EQ(modulate, 0xFFFFFFFFu);
}

TEST_F(ScreenBlendTest, LightAmplificationTintsThroughTheModulateColour)
{
	player->fixedlightlevel = 1;
	GiveItem(lightAmp);
	uint32_t modulate = 0;
	V_CalcBlend(Room(), &modulate);
	EXPECT_EQ(modulate, 0xFF68FF68u);
	pawn->Inv = nullptr;
	GiveItem(torch);
	V_CalcBlend(Room(), &modulate);
	// (7 - 1) / 70 + 0.8 is below 1: 255 x 0.8857 = 225, blue three quarters.
	EXPECT_EQ(modulate, 0xFFE1E1A8u) << std::hex << modulate;
}

}
