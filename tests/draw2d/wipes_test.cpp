// The wipers with the real screen drawer: how long each transition runs and
// the burn's fire.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "draw2d/wipes.h"
#include "textures/material.h"

namespace
{

FGameTexture* Screen()
{
	return new FGameTexture(new FTexture(64, 40), "", TexUse_SWCanvas);
}

class Wipes : public testing::Test
{
protected:
	void SetUp() override
	{
		savedDrawer = drawer2D;
		drawer2D = &drawer;
	}

	void TearDown() override
	{
		drawer.Clear();
		drawer2D = savedDrawer;
	}

	// Runs whole tics until the wiper is done; the number of calls.
	static int RunToEnd(Wiper* wiper, int limit)
	{
		for (int call = 1; call <= limit; call++)
		{
			if (wiper->Run(1))
			{
				return call;
			}
		}
		return -1;
	}

	F2DDrawer drawer{640, 400};
	F2DDrawer* savedDrawer = nullptr;
};

}

TEST_F(Wipes, CrossfadeTakesThirtyTwoTics)
{
	std::unique_ptr<Wiper> whole(Wiper::Create(wipe_Fade));
	whole->SetTextures(Screen(), Screen());
	EXPECT_EQ(RunToEnd(whole.get(), 100), 32);
	EXPECT_GT(drawer.commands.Size(), 0u) << "both screens are drawn";

	std::unique_ptr<Wiper> interpolated(Wiper::Create(wipe_Fade));
	interpolated->SetTextures(Screen(), Screen());
	int calls = 0;
	double sum = 0;
	while (!interpolated->RunInterpolated(0.75))
	{
		sum += 0.75;
		calls++;
		ASSERT_LT(calls, 100);
	}
	EXPECT_GE(sum + 0.75, 32.0);
	EXPECT_LT(sum, 32.0);
}

TEST_F(Wipes, MeltColumnsAndBurnTime)
{
	std::unique_ptr<Wiper_Melt> melt(static_cast<Wiper_Melt*>(Wiper::Create(wipe_Melt)));
	for (double y : melt->columnY)
	{
		ASSERT_LE(y, 0);
		ASSERT_GE(y, -15);
	}
	// A column at 0 falls 1, 3, 7, 15, 31, then 8 a tic.
	melt->SetTextures(Screen(), Screen());
	for (double& y : melt->columnY)
	{
		y = 0;
	}
	melt->columnY[1] = -15;
	const double expected[] = {1, 3, 7, 15, 31, 39};
	for (double y : expected)
	{
		melt->Run(1);
		EXPECT_EQ(melt->columnY[0], y);
	}
	EXPECT_EQ(melt->columnY[1], -9) << "a column above the screen waits";
	const int rest = RunToEnd(melt.get(), 100);
	EXPECT_GT(rest, 0);

	std::unique_ptr<Wiper> burn(Wiper::Create(wipe_Burn));
	burn->SetTextures(Screen(), Screen());
	const int burnCalls = RunToEnd(burn.get(), 100);
	EXPECT_GT(burnCalls, 0);
	EXPECT_LE(burnCalls, 33) << "the burn ends after 33 tics at the latest";

	EXPECT_EQ(Wiper::Create(4), nullptr);
	EXPECT_EQ(Wiper::Create(0), nullptr);
}

TEST_F(Wipes, FireDensityAndBurningThrough)
{
	const int width = 64;
	const int height = 64;
	std::vector<uint8_t> field(size_t(width * (height + 5)), 0);
	// While the field is cold the density grows by 10 a step up to 7 per
	// column.
	int density = 4;
	for (int step = 0; step < 60; step++)
	{
		const int next = wipe_CalcBurn(field.data(), width, height, density);
		ASSERT_EQ(next, std::min(density + 10, width * 7)) << step;
		density = next;
	}
	int hot = 0;
	for (int i = 0; i < width * height; i++)
	{
		hot += field[size_t(i)] > 0;
	}
	EXPECT_GT(hot, 0) << "the heat from below has risen into the field";

	// A field hot everywhere has burnt through, whatever the step adds.
	std::vector<uint8_t> burnt(size_t(width * (height + 5)), 200);
	EXPECT_EQ(wipe_CalcBurn(burnt.data(), width, height, 40), -1);
}

