// The natives of status bars' ACS globals, weapon slots, camera textures,
// the view window, console variables by player and the network latency,
// through their VM entries, with the null arguments that abort.

#include "map_natives_support.h"

#include <cstring>
#include <memory>

#include "console/cvar_callbacks.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "textures/textures.h"
#include "world/player.h"
#include "world/player_net_state.h"
#include "world/viewpoint.h"
#include "world/weapon_slots.h"
#include "world/world_state.h"

using mapnatives::P;
using mapnatives::Result;

namespace
{

int LookedUpPlayer = -99;

FBaseCVar* RecordLookup(int playerNumber, const char*)
{
	LookedUpPlayer = playerNumber;
	return nullptr;
}

class StatusScreenNativeTest : public mapnatives::MapNativeTest
{
protected:
	void TearDown() override
	{
		P_ClearACSVars(true);
		TexMan.DeleteAll();
		C_InstallHandlers(nullptr);
		memset(netdelay, 0, sizeof(netdelay));
		memset(nodeforplayer, 0, sizeof(nodeforplayer));
		Net_Arbitrator = 0;
		ticdup = 1;
		MapNativeTest::TearDown();
	}

	static std::string NullParamText(const char* name)
	{
		return std::string("VM execution aborted: tried to read from address zero. In function parameter \"") + name +
			"\"";
	}
};

TEST_F(StatusScreenNativeTest, GlobalACSVariables)
{
	GlobalVariables[63] = 4242;
	EXPECT_EQ(Int("DBaseStatusBar", "GetGlobalACSValue", { 63 }), 4242);

	GlobalArrays[0].Insert(3, 9);
	EXPECT_EQ(Int("DBaseStatusBar", "GetGlobalACSArrayValue", { 0, 3 }), 9);
	ASSERT_EQ(GlobalArrays[0].CheckKey(7), nullptr);
	EXPECT_EQ(Int("DBaseStatusBar", "GetGlobalACSArrayValue", { 0, 7 }), 0);
	ASSERT_NE(GlobalArrays[0].CheckKey(7), nullptr);
	EXPECT_EQ(*GlobalArrays[0].CheckKey(7), 0);

	for (const auto& [name, args] : { std::pair<const char*, std::vector<VMValue>>{ "GetGlobalACSValue", { 64 } },
			 { "GetGlobalACSValue", { -1 } }, { "GetGlobalACSString", { 64 } },
			 { "GetGlobalACSArrayValue", { 64, 0 } }, { "GetGlobalACSArrayString", { 64, 0 } } })
	{
		EXPECT_NE(AbortOf("DBaseStatusBar", name, args, "i").find("Out of bounds memory access in ACS VM"),
			std::string::npos)
			<< name;
	}
}

TEST_F(StatusScreenNativeTest, WeaponSlotPlacesOutsideTheSlotsAreEmpty)
{
	// Places inside the slots are the weapon slot tests' own.
	FWeaponSlots slots;
	EXPECT_EQ(Pointer("FWeaponSlots", "GetWeapon", { P(&slots), 10, 0 }), nullptr);
	EXPECT_EQ(Pointer("FWeaponSlots", "GetWeapon", { P(&slots), 0, -1 }), nullptr);
	EXPECT_EQ(Int("FWeaponSlots", "SlotSize", { P(&slots), -1 }), 0);
	EXPECT_EQ(Int("FWeaponSlots", "SlotSize", { P(&slots), 10 }), 0);
}

TEST_F(StatusScreenNativeTest, CameraTextureAspectRatio)
{
	auto canvas = std::make_unique<FCanvasTexture>(256, 128);
	FCanvasTexture* camera = canvas.get();
	TexMan.AddGameTexture(std::make_unique<FGameTexture>(std::move(canvas), "CAMTEX", ETextureType::Wall));
	TexMan.AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FTexture>(64, 64), "PLAIN", ETextureType::Wall));
	EXPECT_EQ(camera->aspectRatio, 2.f);

	const FString name = "CAMTEX", plain = "PLAIN", missing = "NOSUCH";
	Do("_TexMan", "SetCameraTextureAspectRatio", { &name, 1.2, 1 });
	EXPECT_FLOAT_EQ(camera->aspectRatio, 2.4f);
	Do("_TexMan", "SetCameraTextureAspectRatio", { &name, 1.2, 0 });
	EXPECT_FLOAT_EQ(camera->aspectRatio, 1.2f);
	// Not a camera texture, or none at all: nothing happens.
	Do("_TexMan", "SetCameraTextureAspectRatio", { &plain, 3.0, 1 });
	Do("_TexMan", "SetCameraTextureAspectRatio", { &missing, 3.0, 1 });
	EXPECT_FLOAT_EQ(camera->aspectRatio, 1.2f);
}

TEST_F(StatusScreenNativeTest, ViewWindowAndLatencyFillTheResultsAskedFor)
{
	ViewWindowX = 10;
	ViewWindowY = 20;
	ViewWidth = 300;
	ViewHeight = 150;
	std::vector<Result> out;
	EXPECT_EQ(Run("_Screen", "GetViewWindow", {}, out, "iiii"), 4);
	EXPECT_EQ(out[0].i, 10);
	EXPECT_EQ(out[1].i, 20);
	EXPECT_EQ(out[2].i, 300);
	EXPECT_EQ(out[3].i, 150);
	EXPECT_EQ(Run("_Screen", "GetViewWindow", {}, out, "ii"), 2);

	// Without a network game, no delays.
	EXPECT_EQ(Run("_AltHUD", "GetLatency", {}, out, "iii"), 3);
	EXPECT_EQ(out[0].i + out[1].i + out[2].i, 0);
	// The delays the network core recorded: 9 tics from this node, 3 from the
	// arbitrator's, at 28 ms a tic; the worse one is over 200 ms.
	ticdup = 1;
	Net_Arbitrator = 1;
	nodeforplayer[1] = 1;
	for (int tic = 0; tic < BACKUPTICS; tic++)
	{
		netdelay[0][tic] = 9;
		netdelay[1][tic] = 3;
	}
	EXPECT_EQ(Run("_AltHUD", "GetLatency", {}, out, "iii"), 3);
	EXPECT_EQ(out[0].i, 1);
	EXPECT_EQ(out[1].i, 252);
	EXPECT_EQ(out[2].i, 84);
}

TEST_F(StatusScreenNativeTest, CVarOfAPlayer)
{
	FIntCVar own("statusscreen_user", 3, CVarFlags::UserInfo);
	ConsoleCallbacks callbacks = {};
	callbacks.playerCVarLookup = RecordLookup;
	C_InstallHandlers(&callbacks);
	const int name = FName("statusscreen_user").GetIndex();
	Pointer("_CVar", "GetCVar", { name, P(nullptr) });
	EXPECT_EQ(LookedUpPlayer, -1);
	Pointer("_CVar", "GetCVar", { name, P(&players[2]) });
	EXPECT_EQ(LookedUpPlayer, 2);
	C_InstallHandlers(nullptr);
	EXPECT_EQ(Pointer("_CVar", "GetCVar", { name, P(nullptr) }), &own);
}

TEST_F(StatusScreenNativeTest, NullItemPawnAndViewpointAbort)
{
	EXPECT_EQ(AbortOf("DBaseStatusBar", "GetInventoryIcon", { P(nullptr), 0 }, "ii"), NullParamText("item"));
	EXPECT_EQ(AbortOf("FWeaponSlots", "SetupWeaponSlots", { P(nullptr) }), NullParamText("pawn"));
	const FString camera = "CAM1";
	EXPECT_EQ(AbortOf("_TexMan", "SetCameraToTexture", { P(nullptr), &camera, 90.0 }), NullParamText("viewpoint"));
}

}
