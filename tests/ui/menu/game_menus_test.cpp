// The game's side of the menus: settings they clamp, the questions and
// refusals, the joystick menu and the player set-up natives.

#include "menu_fixture.h"

#include <cmath>

#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/recording_renderer.h"
#include "common/audio/sound/sound_renderer.h"
#include "console/cvars.h"
#include "level/gamedefs/game_info.h"
#include "platform/input.h"
#include "platform/joysticks.h"
#include "simulation/actors/player_classes.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "support/console_commands.h"
#include "support/print_capture.h"
#include "utility/string_table.h"
#include "world/player.h"
#include "world/world_state.h"
#include "hud/status_bar_core.h"
#include "ui/menu/game_menus.h"

namespace
{

using menutest::MenuTest;

const char* const GameMenuDefs = R"(
OPTIONMENU "JoystickOptionsDefaults"
{
	StaticTextSwitchable "none", "config", "ConfigureMessage"
	StaticTextSwitchable " ", "off", "ConnectMessage1"
	StaticTextSwitchable " ", "off", "ConnectMessage2"
}
OPTIONMENU "JoystickOptions" { }
OPTIONMENU "JoystickConfigMenu" { Class "JoystickConfigMenu" }
OPTIONMENU "NewPlayerMenu" { }
OPTIONVALUE "PlayerSkin" { 3, "three" }
)";

class GameMenus : public MenuTest
{
protected:
	void SetUp() override
	{
		MenuTest::SetUp();
		ASSERT_EQ(LoadMenus({GameMenuDefs}), "") << printed;
		M_InstallGameMenuHooks();
		savedQuit = gameinfo.quitmessages;
	}

	void TearDown() override
	{
		gameinfo.quitmessages = savedQuit;
		MenuGameCalls = FMenuGameCalls();
		MenuTest::TearDown();
	}

	// Runs the static native of the class as menu code would.
	static void CallNative(const char* className, const char* function, std::vector<VMValue> arguments)
	{
		VMFunction* native = FindVMFunction(PClass::FindClass(className), function);
		ASSERT_NE(native, nullptr) << function;
		VMCall(native, arguments.data(), int(arguments.size()), nullptr, 0);
	}

	static std::string CVarText(const char* name)
	{
		FBaseCVar* variable = FindCVar(name, nullptr);
		return variable != nullptr ? variable->GetGenericRep(ECVarType::String).String : "<none>";
	}

	TArray<FString> savedQuit;
};

TEST_F(GameMenus, SettingsKeepTheirRanges)
{
	FBaseCVar::EnableCallbacks();
	struct Case
	{
		float set;
		float expected;
	};
	for (const Case& c : {Case{-0.5f, -1.f}, Case{2.f, 1.f}, Case{0.25f, 0.25f}, Case{-1.f, -1.f}})
	{
		dimamount = c.set;
		EXPECT_EQ(float(dimamount), c.expected) << c.set;
	}
	for (const auto& [set, expected] : {std::pair{7, 0}, std::pair{-1, 0}, std::pair{4, 4}})
	{
		cl_gfxlocalization = set;
		EXPECT_EQ(int(cl_gfxlocalization), expected) << set;
	}
	cl_gfxlocalization = 3;
	dimamount = -1.f;
}

TEST_F(GameMenus, SizeUpWithShiftScalesTheHud)
{
	const float before = hud_scalefactor;
	hud_scalefactor = 0.5f;
	shiftState = true;
	testsupport::RunCommand("sizeup");
	shiftState = false;
	EXPECT_NEAR(float(hud_scalefactor), 0.54f, 1e-6);
	hud_scalefactor = before;
}

TEST_F(GameMenus, SavingBeforeAGameExplains)
{
	M_StartControlPanel(false, false);
	M_SetMenu(FName("Savegamemenu"), -1);
	ASSERT_NE(Current(), nullptr);
	EXPECT_EQ(Current()->GetClass()->TypeName(), std::string("MessageBoxMenu"));
	EXPECT_EQ(ScriptString(Current(), "text"), LocalStrings.GetString("SAVEDEAD"));
	EXPECT_EQ(ScriptInt(Current(), "mode"), 1);
}

TEST_F(GameMenus, QuitWithoutMessagesStillAsksAndYesQuits)
{
	gameinfo.quitmessages.Clear();
	testsupport::RunCommand("menu_quit");
	ASSERT_NE(Current(), nullptr);
	EXPECT_EQ(ScriptString(Current(), "text"), LocalStrings.GetString("DOSY")) << "no division by an empty list";
	EXPECT_EQ(ScriptInt(Current(), "mode"), 0);
	event_t enter = GuiKey(EV_GUI_KeyDown, GK_RETURN);
	EXPECT_THROW(M_Responder(&enter), CExitEvent);
}

// The quit sound is waited for, on a clock that only counts, where it is
// heard; where none can play the program ends at once.
TEST_F(GameMenus, QuitWaitsForItsSoundOnlyWhereItPlays)
{
	static uint64_t slept = 0;
	static int64_t now = 0;
	const ClockSource counting = {[] { return now; }, [](uint64_t milliseconds) {
		slept += milliseconds;
		now += int64_t(milliseconds) * 1000000;
	}};
	struct Case
	{
		const char* what;
		const char* quitSound;
		bool device;
		bool soundOff;
		uint64_t wait;
	};
	const Case cases[] = {
		{"a quit sound that plays", "menu/quit1", true, false, 1500},
		{"no sound device", "menu/quit1", false, false, 0},
		{"-nosound", "menu/quit1", true, true, 0},
		{"a quit sound no SNDINFO names", "menu/nosuchsound", true, false, 0},
		{"no quit sound", "", true, false, 0},
	};
	const FString savedQuitSound = gameinfo.quitSound;
	SoundEngine* savedEngine = GlobalSoundEngine;
	SoundRenderer* savedRenderer = soundRenderer;
	const ClockSource real = I_SetClockSource(&counting);
	for (const Case& c : cases)
	{
		DoomSoundEngine engine;
		soundtest::RecordingRenderer renderer;
		renderer.giveVoices = c.device;
		GlobalSoundEngine = &engine;
		soundRenderer = &renderer;
		nosound = c.soundOff;
		engine.AddSoundLump("{ no sound }", -1, 0, -1, 0);
		engine.AddSoundLump("menu/quit1", 0, 0, -1, 0);
		engine.HashSounds();
		gameinfo.quitSound = c.quitSound;
		slept = 0;

		testsupport::RunCommand("menu_quit");
		ASSERT_NE(Current(), nullptr) << c.what;
		event_t yes = GuiKey(EV_GUI_KeyDown, GK_RETURN);
		EXPECT_THROW(M_Responder(&yes), CExitEvent) << c.what;
		EXPECT_EQ(slept, c.wait) << c.what;

		M_ClearMenus();
		engine.StopAllChannels();
		engine.Clear();
		engine.Shutdown();
		GlobalSoundEngine = savedEngine;
		soundRenderer = savedRenderer;
	}
	nosound = false;
	I_SetClockSource(&real);
	gameinfo.quitSound = savedQuitSound;
}

TEST_F(GameMenus, ConfirmedSkillStartsTheGameOnlyAfterYes)
{
	static int starts = 0;
	static int startedSkill = -1;
	starts = 0;
	MenuGameCalls.DeferedInitNew = [](FNewGameStartup* startup) {
		starts++;
		startedSkill = startup->skillIndex;
	};
	M_StartControlPanel(false, false);
	M_SetMenu(FName("StartgameConfirm"), 4);
	ASSERT_NE(Current(), nullptr);
	EXPECT_EQ(starts, 0);
	EXPECT_EQ(ScriptString(Current(), "text"), LocalStrings.GetString("NIGHTMARE"));
	event_t enter = GuiKey(EV_GUI_KeyDown, GK_RETURN);
	M_Responder(&enter);
	EXPECT_EQ(starts, 1);
	EXPECT_EQ(startedSkill, 4);
	EXPECT_EQ(Current(), nullptr) << "the menus close for the game";
	EXPECT_EQ(LastChosenSkill, 4);
	LastChosenSkill = -1;
}

TEST_F(GameMenus, JoystickMenuWithoutDevices)
{
	const bool before = use_joystick;
	use_joystick = false;
	UpdateJoystickMenu(nullptr);
	auto* shown = dynamic_cast<DOptionMenuDescriptor*>(GetMenuDescriptor(FName("JoystickOptions")));
	DMenuDescriptor* templ = GetMenuDescriptor(FName("JoystickOptionsDefaults"));
	ASSERT_NE(shown, nullptr);
	ASSERT_EQ(shown->mItems.Size(), templ->mItems.Size()) << "only the template items";
	EXPECT_EQ(ScriptInt(shown->GetItem(FName("ConfigureMessage")), "value0"), 0);
	EXPECT_EQ(ScriptInt(shown->GetItem(FName("ConnectMessage1")), "value0"), 1);
	EXPECT_EQ(ScriptInt(shown->GetItem(FName("ConnectMessage2")), "value0"), 1);
	use_joystick = true;
	UpdateJoystickMenu(nullptr);
	EXPECT_EQ(ScriptInt(shown->GetItem(FName("ConnectMessage1")), "value0"), 0);
	use_joystick = before;

	// A configuration menu of a controller that is gone closes.
	M_StartControlPanel(false, false);
	M_SetMenu(FName("JoystickConfigMenu"), 0);
	ASSERT_NE(Current(), nullptr);
	auto* joy = static_cast<void**>(Current()->ScriptVar(FName("mJoy"), nullptr));
	ASSERT_NE(joy, nullptr);
	static int gone;
	*joy = &gone;
	UpdateJoystickMenu(nullptr);
	EXPECT_EQ(Current(), nullptr);
}

class SixAxes : public IJoystickConfig
{
public:
	FString GetName() override { return "six"; }
	float GetSensitivity() override { return 1; }
	void SetSensitivity(float) override {}
	int GetNumAxes() override { return 6; }
	float GetAxisDeadZone(int) override { return 0; }
	int GetAxisMap(int) override { return 0; }
	const char* GetAxisName(int) override { return "axis"; }
	float GetAxisScale(int axis) override
	{
		reads++;
		return float(axis) / 2;
	}
	void SetAxisDeadZone(int, float) override {}
	void SetAxisMap(int, int) override {}
	void SetAxisScale(int, float) override {}
	bool GetEnabled() override { return true; }
	void SetEnabled(bool) override {}
	bool AllowsEnabledInBackground() override { return false; }
	bool GetEnabledInBackground() override { return false; }
	void SetEnabledInBackground(bool) override {}
	bool SensitivityIsDefault() override { return true; }
	bool AxisDeadZoneIsDefault(int) override { return true; }
	bool AxisMapIsDefault(int) override { return true; }
	bool AxisScaleIsDefault(int) override { return true; }
	void ResetToDefaults() override {}
	FString GetConfigKey() override { return "six"; }
	int reads = 0;
};

TEST_F(GameMenus, AxisOutsideTheDeviceAbortsTheScript)
{
	SixAxes device;
	VMFunction* probe = FindVMFunction(PClass::FindClass("JoystickProbe"), "ScaleOf");
	ASSERT_NE(probe, nullptr);
	double scale = 0;
	VMReturn ret(&scale);
	VMValue inside[] = {VMValue(static_cast<void*>(&device)), VMValue(5)};
	VMCall(probe, inside, 2, &ret, 1);
	EXPECT_EQ(scale, 2.5);
	VMValue outside[] = {VMValue(static_cast<void*>(&device)), VMValue(99)};
	EXPECT_THROW(VMCall(probe, outside, 2, &ret, 1), CVMAbortException);
	EXPECT_EQ(device.reads, 1) << "the device never sees axis 99";
}

TEST_F(GameMenus, PlayerSetupNativesActOnlyInMenuCode)
{
	FBaseCVar* team = FindCVar("team", nullptr);
	FBaseCVar* gender = FindCVar("gender", nullptr);
	if (team == nullptr || gender == nullptr)
	{
		GTEST_SKIP() << "the user-information variables are not linked into this program";
	}
	const std::string teamBefore = CVarText("team");
	CallNative("PlayerMenu", "TeamChanged", {VMValue(0)});
	EXPECT_EQ(CVarText("team"), teamBefore) << "outside menu code nothing changes";

	DMenu::InMenu++;
	CallNative("PlayerMenu", "TeamChanged", {VMValue(0)});
	EXPECT_EQ(CVarText("team"), "255");
	CallNative("PlayerMenu", "TeamChanged", {VMValue(3)});
	EXPECT_EQ(CVarText("team"), "2");
	CallNative("PlayerMenu", "GenderChanged", {VMValue(1)});
	EXPECT_EQ(CVarText("gender"), "female");
	CallNative("PlayerMenu", "GenderChanged", {VMValue(4)});
	CallNative("PlayerMenu", "GenderChanged", {VMValue(-1)});
	EXPECT_EQ(CVarText("gender"), "female");
	CallNative("PlayerMenu", "ColorChanged", {VMValue(300), VMValue(-5), VMValue(16)});
	EXPECT_EQ(CVarText("color"), "ff 00 10") << "parts clamped to a byte";
	DMenu::InMenu--;
}

TEST_F(GameMenus, RandomClassOffersOnlyTheDefaultSkin)
{
	FPlayerClass entry;
	CallNative("NewPlayerMenu", "UpdateSkinOptions", {VMValue(static_cast<void*>(&entry))});
	FOptionValues* skins = GetOptionValues(FName("PlayerSkin"));
	ASSERT_EQ(skins->mValues.Size(), 1u);
	EXPECT_EQ(skins->mValues[0].Value, -1);
	EXPECT_STREQ(skins->mValues[0].Text.GetChars(), "$OPTVAL_DEFAULT");
}

} // namespace
