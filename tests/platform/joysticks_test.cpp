// Controllers: axis layout, dead zones, the settings in the configuration
// file and the key events of axes and hats, on SDL's virtual joysticks.
#include <gtest/gtest.h>

#include "console/config_file.h"
#include "console/cvars.h"
#include "platform/input.h"
#include "platform/joysticks.h"
#include "posted_events.h"
#include "support/fake_application.h"

namespace
{

FConfigFile* TestConfig = nullptr;
FConfigFile* GetTestConfig()
{
	return TestConfig;
}

struct VirtualJoystick
{
	VirtualJoystick(int axes, int buttons, int hats)
	{
		index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
	}
	~VirtualJoystick()
	{
		if (index >= 0)
			SDL_JoystickDetachVirtual(index);
	}
	VirtualJoystick(const VirtualJoystick&) = delete;
	VirtualJoystick& operator=(const VirtualJoystick&) = delete;

	int index = -1;
};

class JoystickTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!sdl.started)
			GTEST_SKIP() << "SDL's joystick subsystem does not start here: " << SDL_GetError();
		use_joystick = true;
		SystemHooks.GetConfig = GetTestConfig;
		TestConfig = &config;
	}
	void TearDown() override
	{
		I_ShutdownInput();
		TestConfig = nullptr;
		use_joystick = false;
	}

	// The first (only) device, started after the virtual one is attached.
	IJoystickConfig* Start()
	{
		I_StartupJoysticks();
		TArray<IJoystickConfig*> sticks;
		I_GetJoysticks(sticks);
		return sticks.Size() == 1 ? sticks[0] : nullptr;
	}

	SDL_Joystick* Device(const VirtualJoystick& stick) { return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(stick.index)); }

	posted::Scope sdl{SDL_INIT_JOYSTICK};
	FConfigFile config;
};

TEST(JoystickMath, DeadZoneScalesAndReportsDirection)
{
	struct Case
	{
		double value, zone, expected;
		int buttons;
	};
	const Case cases[] = {
		{0.5, 0.25, 1.0 / 3.0, 1},
		{-0.2, 0.25, 0, 0},
		{-0.625, 0.25, -0.5, 2},
		// A zone of the whole range must not divide by zero.
		{1.0, 1.0, 1.0, 1},
		{-1.0, 1.0, -1.0, 2},
		{0.99, 1.0, 0, 0},
		{-1.0, 5.0, 0, 0},
	};
	for (const Case& c : cases)
	{
		uint8_t buttons = 99;
		EXPECT_NEAR(Joy_RemoveDeadZone(c.value, c.zone, &buttons), c.expected, 1e-9) << c.value << " in " << c.zone;
		EXPECT_EQ(buttons, c.buttons) << c.value << " in " << c.zone;
	}
	EXPECT_NEAR(Joy_RemoveDeadZone(0.5, 0.25, nullptr), 1.0 / 3.0, 1e-9);
}

TEST(JoystickMath, StickDirectionsByOctant)
{
	EXPECT_EQ(Joy_XYAxesToButtons(0, 0), 0);
	EXPECT_EQ(Joy_XYAxesToButtons(1, 0), 1);
	EXPECT_EQ(Joy_XYAxesToButtons(0.7, 0.7), 5);
	EXPECT_EQ(Joy_XYAxesToButtons(0, 1), 4);
	EXPECT_EQ(Joy_XYAxesToButtons(-1, 0), 2);
	EXPECT_EQ(Joy_XYAxesToButtons(-0.7, -0.7), 10);
	EXPECT_EQ(Joy_XYAxesToButtons(0, -1), 8);
	EXPECT_EQ(Joy_XYAxesToButtons(0.7, -0.7), 9);
	// Just below the positive x axis wraps to octant 0.
	EXPECT_EQ(Joy_XYAxesToButtons(1, -0.01), 1);
}

TEST_F(JoystickTest, AxesAndHatsMakeTheAxisList)
{
	VirtualJoystick stick(6, 4, 1);
	ASSERT_GE(stick.index, 0) << SDL_GetError();
	IJoystickConfig* joy = Start();
	ASSERT_NE(joy, nullptr);
	ASSERT_EQ(joy->GetNumAxes(), 8);
	const char* labels[8] = {"Axis 1", "Axis 2", "Axis 3", "Axis 4", "Axis 5", "Axis 6", "Hat 1 (x)", "Hat 1 (y)"};
	const int maps[8] = {3, 2, -1, 0, 1, -1, -1, -1};
	for (int i = 0; i < 8; i++)
	{
		EXPECT_STREQ(joy->GetAxisName(i), labels[i]);
		EXPECT_EQ(joy->GetAxisMap(i), maps[i]) << i;
		EXPECT_FLOAT_EQ(joy->GetAxisDeadZone(i), 0.25f);
	}
	EXPECT_EQ(joy->GetConfigKey(), "JS:0");

	joy->SetAxisDeadZone(0, 0);
	EXPECT_FLOAT_EQ(joy->GetAxisDeadZone(0), 0.000001f);
	joy->SetAxisDeadZone(0, 2);
	EXPECT_FLOAT_EQ(joy->GetAxisDeadZone(0), 1.0f);
	// Script-given game axes outside the five slots would index past them.
	joy->SetAxisMap(0, 9);
	EXPECT_EQ(joy->GetAxisMap(0), -1);
	joy->SetAxisMap(0, -7);
	EXPECT_EQ(joy->GetAxisMap(0), -1);
	joy->SetAxisMap(1, 4);
	EXPECT_EQ(joy->GetAxisMap(1), 4);
	// Out-of-range axes read as nothing.
	EXPECT_STREQ(joy->GetAxisName(8), "");
	joy->SetAxisScale(-1, 3);
}

TEST_F(JoystickTest, SettingsLoadFromAndSaveToTheSection)
{
	VirtualJoystick stick(6, 0, 1);
	ASSERT_GE(stick.index, 0) << SDL_GetError();
	config.SetSection("Joy:JS:0", true);
	config.SetValueForKey("Enabled", "0");
	config.SetValueForKey("Sensitivity", "2.5");
	config.SetValueForKey("Axis0deadzone", "5");
	config.SetValueForKey("Axis0map", "7");
	config.SetValueForKey("Axis1scale", "0.5");
	config.SetValueForKey("Axis9scale", "2");
	IJoystickConfig* joy = Start();
	ASSERT_NE(joy, nullptr);
	EXPECT_FALSE(joy->GetEnabled());
	EXPECT_FLOAT_EQ(joy->GetSensitivity(), 2.5f);
	EXPECT_FLOAT_EQ(joy->GetAxisDeadZone(0), 1.0f);
	EXPECT_EQ(joy->GetAxisMap(0), -1);
	EXPECT_FLOAT_EQ(joy->GetAxisScale(1), 0.5f);

	joy->SetEnabled(true);
	M_SaveJoystickConfig(joy);
	ASSERT_TRUE(config.SetSection("Joy:JS:0"));
	EXPECT_EQ(config.GetValueForKey("Enabled"), nullptr);
	EXPECT_STREQ(config.GetValueForKey("Sensitivity"), "2.5");
	EXPECT_STREQ(config.GetValueForKey("Axis0deadzone"), "1");
	EXPECT_STREQ(config.GetValueForKey("Axis0map"), "-1");
	EXPECT_STREQ(config.GetValueForKey("Axis1scale"), "0.5");
	// A reset dead zone is 0.25, above the "default" of 0.000001.
	EXPECT_STREQ(config.GetValueForKey("Axis7deadzone"), "0.25");
	EXPECT_EQ(config.GetValueForKey("Axis9scale"), nullptr);
	EXPECT_EQ(config.GetValueForKey("Axis1map"), nullptr);
}

TEST_F(JoystickTest, AxesAndHatsPostKeysAndFeedTheGameAxes)
{
	VirtualJoystick stick(6, 0, 1);
	ASSERT_GE(stick.index, 0) << SDL_GetError();
	IJoystickConfig* joy = Start();
	ASSERT_NE(joy, nullptr);
	SDL_Joystick* device = Device(stick);
	ASSERT_NE(device, nullptr);

	SDL_JoystickSetVirtualAxis(device, 0, 22937);
	SDL_JoystickSetVirtualAxis(device, 1, 22937);
	SDL_JoystickSetVirtualAxis(device, 2, -32767);
	// A controller's triggers rest at the low end.
	for (int axis = 3; axis < 6; axis++)
		SDL_JoystickSetVirtualAxis(device, axis, 0);
	SDL_JoystickSetVirtualHat(device, 0, SDL_HAT_UP);
	SDL_JoystickUpdate();
	I_ProcessJoysticks();
	std::vector<int> down;
	for (const event_t& event : posted::Events())
	{
		EXPECT_EQ(event.type, EV_KeyDown);
		down.push_back(event.data1);
	}
	// Axis 3 minus, then the stick's Axis1Plus and Axis2Plus, then POV1Up.
	EXPECT_EQ(down, (std::vector<int>{417, 412, 414, 392}));

	float axes[NUM_JOYAXIS];
	I_GetAxes(axes);
	const double scaled = (22937 / 32767.0 - 0.25) / 0.75;
	EXPECT_NEAR(axes[3], -scaled, 1e-5);
	EXPECT_NEAR(axes[2], -scaled, 1e-5);
	EXPECT_FLOAT_EQ(axes[0], 0);

	posted::Events().clear();
	SDL_JoystickSetVirtualHat(device, 0, SDL_HAT_CENTERED);
	SDL_JoystickUpdate();
	I_ProcessJoysticks();
	ASSERT_EQ(posted::Events().size(), 1u);
	EXPECT_EQ(posted::Events()[0].type, EV_KeyUp);
	EXPECT_EQ(posted::Events()[0].data1, 392);

	// Without use_joystick nothing is read and the axes stay at rest.
	use_joystick = false;
	I_GetAxes(axes);
	EXPECT_FLOAT_EQ(axes[3], 0);
}

TEST_F(JoystickTest, OneAxisDevicePostsItsOwnTwoKeys)
{
	VirtualJoystick stick(1, 0, 0);
	ASSERT_GE(stick.index, 0) << SDL_GetError();
	ASSERT_NE(Start(), nullptr);
	SDL_Joystick* device = Device(stick);
	SDL_JoystickSetVirtualAxis(device, 0, -32767);
	SDL_JoystickUpdate();
	I_ProcessJoysticks();
	ASSERT_EQ(posted::Events().size(), 1u);
	EXPECT_EQ(posted::Events()[0].data1, 413);
}

TEST_F(JoystickTest, APadTheApplicationDrivesIsLeftAlone)
{
	VirtualJoystick stick(6, 4, 0);
	ASSERT_GE(stick.index, 0) << SDL_GetError();
	ASSERT_NE(Start(), nullptr);
	SDL_Joystick* device = Device(stick);
	ASSERT_NE(device, nullptr);
	testsupport::FakeApplication application;
	application.drivenJoystick = SDL_JoystickInstanceID(device);

	SDL_JoystickSetVirtualAxis(device, 0, 32767);
	// A controller's triggers rest at the low end.
	for (int axis = 3; axis < 6; axis++)
		SDL_JoystickSetVirtualAxis(device, axis, 0);
	SDL_JoystickUpdate();
	I_ProcessJoysticks();
	float axes[NUM_JOYAXIS];
	I_GetAxes(axes);
	SDL_Event button{};
	button.type = SDL_JOYBUTTONDOWN;
	button.jbutton.which = application.drivenJoystick;
	button.jbutton.button = 1;
	MessagePump(button);
	EXPECT_TRUE(posted::Events().empty());
	EXPECT_FLOAT_EQ(axes[3], 0);

	// Once the application lets it go, the engine reads it again.
	application.drivenJoystick = -1;
	I_ProcessJoysticks();
	I_GetAxes(axes);
	MessagePump(button);
	std::vector<int> keys;
	for (const event_t& event : posted::Events())
		keys.push_back(event.data1);
	EXPECT_EQ(keys, (std::vector<int>{412, 265}));
	EXPECT_LT(axes[3], -0.9f);
}

}
