// The upscaling settings' callbacks: clamps (nested assignments that run the
// assigned variable's callback in turn), flushes of every texture, the kinds
// of use, the xBRZ options' message, and the start-up limit of the input size.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/print_capture.h"
#include "upscale_fixture.h"

namespace
{

using upscaletest::UpscaleSettings;

TEST_F(UpscaleSettings, ModeAndMultiplierKeepToTheirRanges)
{
	struct Case
	{
		const char* what;
		int mode;
		int multiplier;
		int storedMode;
		int storedMultiplier;
	} cases[] = {
		{"mode 7", 7, 2, 0, 2},
		{"mode -1", -1, 2, 0, 2},
		{"multiplier 0", 4, 0, 4, 1},
		{"multiplier 7", 4, 7, 4, 1},
		{"Scale2x by 5", 1, 5, 1, 4},
		{"hqNx by 5", 2, 5, 2, 4},
		{"mode 3 by 6", 3, 6, 3, 4},
		{"xBRZ by 6", 4, 6, 4, 6},
		{"replication by 6", 6, 6, 6, 6},
	};
	for (const Case& c : cases)
	{
		gl_texture_hqresizemode = c.mode;
		gl_texture_hqresizemult = c.multiplier;
		EXPECT_EQ(*gl_texture_hqresizemode, c.storedMode) << c.what;
		EXPECT_EQ(*gl_texture_hqresizemult, c.storedMultiplier) << c.what;
	}
}

TEST_F(UpscaleSettings, ClampsFlushInTheirOwnCallbackFirst)
{
	gl_texture_hqresizemult = 6;
	EXPECT_EQ(activeUpscaleKinds, 0) << "mode 0 upscales nothing";
	int before = Flushes();
	gl_texture_hqresizemode = 1;
	EXPECT_EQ(*gl_texture_hqresizemult, 4);
	EXPECT_EQ(Flushes() - before, 2) << "the multiplier's clamp, then the mode's own";
	EXPECT_EQ(activeUpscaleKinds, 15);

	before = Flushes();
	gl_texture_hqresizemode = 7;
	EXPECT_EQ(Flushes() - before, 2);
	EXPECT_EQ(activeUpscaleKinds, 0);

	before = Flushes();
	gl_texture_hqresizemult = 3;
	EXPECT_EQ(Flushes() - before, 1);
}

TEST_F(UpscaleSettings, FlushRecomputesTheMarks)
{
	watched->SetUpscaleFlag(0);
	gl_texture_hqresize_targets = 3;
	EXPECT_EQ(watched->GetUpscaleFlag(), 1);
	gl_texture_hqresize_maxinputsize = 4;
	EXPECT_EQ(watched->GetUpscaleFlag(), 0) << "8 x 8 is more than 4 squared";
}

TEST_F(UpscaleSettings, SizesKeepToTheirLimits)
{
	struct Case
	{
		FIntCVarRef* variable;
		int value;
		int stored;
		int flushes;
	} cases[] = {
		{&gl_texture_hqresize_maxinputsize, 5000, 1024, 2},
		{&gl_texture_hqresize_maxinputsize, 1024, 1024, 1},
		{&gl_texture_hqresize_maxinputsize, -5, 0, 2},
		{&gl_texture_hqresize_maxinputsize, -46340, 0, 2},
		{&gl_texture_hqresize_mt_width, 0, 2, 0},
		{&gl_texture_hqresize_mt_width, 1, 2, 0},
		{&gl_texture_hqresize_mt_width, 2000, 1024, 0},
		{&gl_texture_hqresize_mt_width, 300, 300, 0},
		{&gl_texture_hqresize_mt_height, 0, 2, 0},
		{&gl_texture_hqresize_mt_height, 2000, 1024, 0},
	};
	for (const Case& c : cases)
	{
		const int before = Flushes();
		*c.variable = c.value;
		EXPECT_EQ(**c.variable, c.stored) << c.variable->get()->GetName() << " " << c.value;
		EXPECT_EQ(Flushes() - before, c.flushes) << c.variable->get()->GetName() << " " << c.value;
	}
}

TEST_F(UpscaleSettings, StoredInputSizeIsLimitedAtStartUp)
{
	for (const int stored : {100000, 1025})
	{
		Store(gl_texture_hqresize_maxinputsize, stored);
		ClampUpscaleInputSize();
		EXPECT_EQ(*gl_texture_hqresize_maxinputsize, 1024);
	}
	for (const int stored : {-1, -46340, INT_MIN})
	{
		Store(gl_texture_hqresize_maxinputsize, stored);
		ClampUpscaleInputSize();
		EXPECT_EQ(*gl_texture_hqresize_maxinputsize, 0) << stored;
	}
	Store(gl_texture_hqresize_maxinputsize, 700);
	ClampUpscaleInputSize();
	EXPECT_EQ(*gl_texture_hqresize_maxinputsize, 700);
}

TEST_F(UpscaleSettings, KindBitsChangeTheTargets)
{
	gl_texture_hqresizemode = 6;
	gl_texture_hqresizemult = 2;
	ASSERT_EQ(*gl_texture_hqresize_targets, 15);
	const int before = Flushes();
	gl_texture_hqresize_sprites = false;
	EXPECT_EQ(*gl_texture_hqresize_targets, 13);
	EXPECT_EQ(Flushes() - before, 1);
	EXPECT_EQ(activeUpscaleKinds, 13);
	EXPECT_FALSE(*gl_texture_hqresize_sprites);
}

TEST_F(UpscaleSettings, XbrzOptionsFlushWhileAnXbrzModeIsOn)
{
	struct Case
	{
		const char* what;
		int mode;
		int multiplier;
		int colorFormat;
		FFloatCVarRef* option;
		int flushes;
		bool message;
	} cases[] = {
		{"tolerance, xBRZ, unbuffered", 4, 2, 1, &xbrz_equalcolortolerance, 1, false},
		{"tolerance, xBRZ, buffered", 4, 2, 0, &xbrz_equalcolortolerance, 1, false},
		{"weight, xBRZ, buffered", 4, 2, 0, &xbrz_luminanceweight, 1, true},
		{"weight, xBRZ, unbuffered", 4, 2, 1, &xbrz_luminanceweight, 1, false},
		// The older xBRZ runs as xBRZ, with the same buffered distance.
		{"weight, older xBRZ, buffered", 5, 3, 0, &xbrz_luminanceweight, 1, true},
		{"weight, older xBRZ, unbuffered", 5, 3, 1, &xbrz_luminanceweight, 1, false},
		{"bias, older xBRZ", 5, 3, 0, &xbrz_centerdirectionbias, 1, false},
		{"dominant, xBRZ", 4, 6, 1, &xbrz_dominantdirectionthreshold, 1, false},
		{"steep, xBRZ", 4, 6, 0, &xbrz_steepdirectionthreshold, 1, false},
		{"tolerance, hqNx", 2, 2, 1, &xbrz_equalcolortolerance, 0, false},
		{"weight, hqNx, buffered", 2, 2, 0, &xbrz_luminanceweight, 0, false},
		{"weight, off", 0, 2, 0, &xbrz_luminanceweight, 0, false},
		{"weight, xBRZ by 1", 4, 1, 0, &xbrz_luminanceweight, 1, true},
	};
	for (const Case& c : cases)
	{
		Store(gl_texture_hqresizemode, c.mode);
		Store(gl_texture_hqresizemult, c.multiplier);
		Store(xbrz_colorformat, c.colorFormat);
		const int before = Flushes();
		PrintCapture capture;
		*c.option = **c.option + 0.5f;
		EXPECT_EQ(Flushes() - before, c.flushes) << c.what;
		EXPECT_EQ(capture.Take(), c.message ? "xbrz_luminanceweight has no effect while xbrz_colorformat is 0.\n" : "")
			<< c.what;
	}
}

} // namespace
