// Stereo modes: the record each vr_mode value selects, the viewport scaling,
// the weapon projection and the eyes' shifts.

#include <gtest/gtest.h>

#include "console/cvars.h"
#include "render/scene/stereo_modes.h"
#include "support/fake_frame_buffer.h"
#include "utility/system_hooks.h"

namespace
{

// vr_mode for one test, and no software renderer shown.
class StereoModes : public testing::Test
{
protected:
	void SetUp() override
	{
		savedHook = SystemHooks.SoftwareRendererShown;
		SystemHooks.SoftwareRendererShown = nullptr;
	}
	void TearDown() override
	{
		vr_mode = 0;
		vr_swap_eyes = false;
		SystemHooks.SoftwareRendererShown = savedHook;
	}
	bool (*savedHook)() = nullptr;
};

}

TEST_F(StereoModes, ModeNumbersSelectTheirRecords)
{
	struct Case
	{
		int mode;
		int eyes;
		float horizontal, vertical, weapon;
		float firstShift;
	};
	const Case cases[] = {
		{0, 1, 1, 1, 1, 0}, {1, 2, 1, 1, 1, -.5f}, {3, 2, .5f, 1, 2, -.5f}, {4, 2, .5f, 1, 1, -.5f},
		{5, 1, 1, 1, 1, -.5f}, {6, 1, 1, 1, 1, .5f}, {7, 2, 1, 1, 1, -.5f}, {10, 1, 1, 1, 1, 0},
		{11, 2, 1, .5f, 1, -.5f}, {13, 2, .5f, 1, 1, -.5f}, {14, 2, 0.70710677f, 0.70710677f, 1, -.5f},
		{15, 1, 1, 1, 1, 0}, {-1, 1, 1, 1, 1, 0},
	};
	for (const Case& c : cases)
	{
		vr_mode = c.mode;
		const VRMode* mode = VRMode::GetVRMode(true);
		EXPECT_EQ(mode->eyeCount, c.eyes) << c.mode;
		EXPECT_EQ(mode->horizontalViewportScale, c.horizontal) << c.mode;
		EXPECT_EQ(mode->verticalViewportScale, c.vertical) << c.mode;
		EXPECT_EQ(mode->weaponProjectionScale, c.weapon) << c.mode;
		EXPECT_EQ(mode->eyes[0].shiftFactor, c.firstShift) << c.mode;
	}
	vr_mode = 1;
	EXPECT_EQ(VRMode::GetVRMode(false)->eyeCount, 1) << "not to the screen: mono";
	SystemHooks.SoftwareRendererShown = [] { return true; };
	EXPECT_EQ(VRMode::GetVRMode(true)->eyeCount, 1) << "the software renderer's picture: mono";
}

TEST_F(StereoModes, ViewportsAndWeaponProjection)
{
	testsupport::FakeFrameBuffer device(1000, 600);
	device.screenViewport = {10, 20, 1000, 600};
	device.sceneViewport = {0, 0, 999, 599};
	vr_mode = 14;
	VRMode::GetVRMode()->AdjustViewport(&device);
	EXPECT_EQ(device.screenViewport.left, 7);
	EXPECT_EQ(device.screenViewport.top, 14);
	EXPECT_EQ(device.screenViewport.width, 707);
	EXPECT_EQ(device.screenViewport.height, 424);
	EXPECT_EQ(device.sceneViewport.width, 706);

	DFrameBuffer* saved = activeFrameBuffer;
	activeFrameBuffer = &device;
	vr_mode = 3;
	// ortho maps left to -1: the weapon spans the middle half, from W / 4.
	const VSMatrix projection = VRMode::GetVRMode()->GetHUDSpriteProjection();
	const float* m = projection.get();
	const float left = float(device.GetWidth()) / 4;
	EXPECT_NEAR(m[0] * left + m[12], -1.0f, 1e-5f);
	EXPECT_NEAR(m[0] * (left + device.GetWidth() / 2.0f) + m[12], 1.0f, 1e-5f);
	activeFrameBuffer = saved;
}

TEST_F(StereoModes, EyeShifts)
{
	vr_mode = 1;
	const VRMode* mode = VRMode::GetVRMode();
	EXPECT_FLOAT_EQ(mode->eyes[0].getShift(), -0.031f);
	double shift[3];
	mode->eyes[1].GetViewShift(90.f, shift);
	EXPECT_NEAR(shift[1], 0.031 * 41, 1e-5) << "1.271 map units sideways";
	EXPECT_NEAR(shift[0], 0, 1e-5);
	vr_swap_eyes = true;
	EXPECT_FLOAT_EQ(mode->eyes[0].getShift(), 0.031f) << "swapping changes the sign, not the order";

	vr_mode = 0;
	const VRMode* mono = VRMode::GetVRMode();
	mono->eyes[0].GetViewShift(30.f, shift);
	EXPECT_EQ(shift[0], 0);
	EXPECT_EQ(shift[1], 0);
}
