// The xBRZ run: the configuration record filled from the settings, the
// colour format, and the bands of rows a recording scaler entry is called
// with.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "upscale_fixture.h"

namespace
{

using upscaletest::UpscaleSettings;
using Band = std::pair<int, int>;

struct Call
{
	size_t factor;
	const uint32_t* source;
	uint32_t* target;
	int width;
	int height;
	xbrz::ColorFormat format;
	xbrz::ScalerCfg config;
	Band rows;
};

// Filled by the recording entry from any thread.
std::mutex callsLock;
std::vector<Call> calls;

void RecordCall(size_t factor, const uint32_t* source, uint32_t* target, int width, int height,
	xbrz::ColorFormat format, const xbrz::ScalerCfg& config, int rowBegin, int rowEnd)
{
	std::lock_guard lock(callsLock);
	calls.push_back({factor, source, target, width, height, format, config, {rowBegin, rowEnd}});
}

std::vector<Band> TakeBands()
{
	std::lock_guard lock(callsLock);
	std::vector<Band> bands;
	for (const Call& call : calls)
	{
		bands.push_back(call.rows);
	}
	calls.clear();
	std::sort(bands.begin(), bands.end());
	return bands;
}

class XbrzRun : public UpscaleSettings
{
protected:
	void TearDown() override
	{
		calls.clear();
		UpscaleSettings::TearDown();
	}
};

TEST_F(XbrzRun, LargeImagesRunInBandsOfRows)
{
	const Band whole = {0, INT_MAX};
	struct Case
	{
		int width;
		int height;
		bool multithread;
		std::vector<Band> bands;
	} cases[] = {
		{17, 5, true, {{0, 4}, {4, 8}}},
		{17, 8, true, {{0, 4}, {4, 8}, {8, 12}}},
		{17, 9, true, {{0, 4}, {4, 8}, {8, 12}}},
		{16, 100, true, {whole}},
		{100, 4, true, {whole}},
		{100, 100, false, {whole}},
	};
	const std::vector<uint32_t> source(100 * 100);
	std::vector<uint32_t> target(4 * source.size());
	for (const Case& c : cases)
	{
		gl_texture_hqresize_multithread = c.multithread;
		RunXbrzBands<xbrz::ScalerCfg>(RecordCall, xbrz::ScalerCfg{}, 2, source.data(), target.data(), c.width,
			c.height, xbrz::ColorFormat::Alpha);
		EXPECT_EQ(TakeBands(), c.bands) << c.width << " x " << c.height << (c.multithread ? "" : ", one thread");
	}

	// Other thresholds, as the settings hold them.
	gl_texture_hqresize_multithread = true;
	gl_texture_hqresize_mt_width = 4;
	gl_texture_hqresize_mt_height = 10;
	RunXbrzBands<xbrz::ScalerCfg>(RecordCall, xbrz::ScalerCfg{}, 2, source.data(), target.data(), 5, 25,
		xbrz::ColorFormat::Alpha);
	EXPECT_EQ(TakeBands(), (std::vector<Band>{{0, 10}, {10, 20}, {20, 30}}));
	// A threshold stored while callbacks were off never makes empty bands.
	Store(gl_texture_hqresize_mt_height, 0);
	RunXbrzBands<xbrz::ScalerCfg>(RecordCall, xbrz::ScalerCfg{}, 2, source.data(), target.data(), 5, 5,
		xbrz::ColorFormat::Alpha);
	EXPECT_EQ(TakeBands(), (std::vector<Band>{{0, 2}, {2, 4}, {4, 6}}));
}

TEST_F(XbrzRun, EveryBandGetsTheWholeImageAndTheSettings)
{
	Store(xbrz_luminanceweight, 1.5f);
	Store(xbrz_equalcolortolerance, 20.0f);
	Store(xbrz_centerdirectionbias, 3.0f);
	Store(xbrz_dominantdirectionthreshold, 3.25f);
	Store(xbrz_steepdirectionthreshold, 2.5f);
	for (const int colorFormat : {0, 1, 7})
	{
		Store(xbrz_colorformat, colorFormat);
		const std::vector<uint32_t> source(20 * 9);
		std::unique_ptr<uint8_t[]> target(RunXbrzScaler<xbrz::ScalerCfg>(RecordCall, source.data(), 20, 9, 3));
		ASSERT_NE(target, nullptr);
		std::lock_guard lock(callsLock);
		ASSERT_EQ(calls.size(), 3u);
		for (const Call& call : calls)
		{
			EXPECT_EQ(call.factor, 3u);
			EXPECT_EQ(call.source, source.data());
			EXPECT_EQ(call.target, reinterpret_cast<uint32_t*>(target.get()));
			EXPECT_EQ(call.width, 20);
			EXPECT_EQ(call.height, 9);
			EXPECT_EQ(call.format, colorFormat == 0 ? xbrz::ColorFormat::Alpha : xbrz::ColorFormat::AlphaUnbuffered);
			EXPECT_EQ(call.config.luminanceWeight, 1.5);
			EXPECT_EQ(call.config.equalColorTolerance, 20.0);
			EXPECT_EQ(call.config.centerDirectionBias, 3.0);
			EXPECT_EQ(call.config.dominantDirectionThreshold, 3.25);
			EXPECT_EQ(call.config.steepDirectionThreshold, 2.5);
			EXPECT_EQ(call.config.reserved, 0.0);
		}
		calls.clear();
	}
}

TEST_F(XbrzRun, ConfigurationRecordsOfBothVersions)
{
	xbrz::ScalerCfg current;
	xbrzSetupConfig(current);
	EXPECT_EQ(current.luminanceWeight, 1.0);
	EXPECT_EQ(current.equalColorTolerance, 30.0);
	EXPECT_EQ(current.centerDirectionBias, 4.0);
	EXPECT_EQ(current.dominantDirectionThreshold, double(3.6f)) << "the setting's float, widened";
	EXPECT_EQ(current.steepDirectionThreshold, double(2.2f));
	EXPECT_EQ(current.reserved, 0.0);
	static_assert(sizeof(xbrz::ScalerCfg) == 6 * sizeof(double));

	// The older scaler's record has no centre bias.
	struct OlderConfig
	{
		double luminanceWeight = 0;
		double equalColorTolerance = 0;
		double dominantDirectionThreshold = 0;
		double steepDirectionThreshold = 0;
		double reserved = 7;
	} older;
	Store(xbrz_equalcolortolerance, 12.0f);
	xbrzSetupConfig(older);
	EXPECT_EQ(older.luminanceWeight, 1.0);
	EXPECT_EQ(older.equalColorTolerance, 12.0);
	EXPECT_EQ(older.dominantDirectionThreshold, double(3.6f));
	EXPECT_EQ(older.steepDirectionThreshold, double(2.2f));
	EXPECT_EQ(older.reserved, 7.0) << "other fields keep their values";
}

void ThrowInSecondBand(size_t, const uint32_t*, uint32_t*, int, int, xbrz::ColorFormat, const xbrz::ScalerCfg&,
	int rowBegin, int rowEnd)
{
	RecordCall(0, nullptr, nullptr, 0, 0, xbrz::ColorFormat::Opaque, xbrz::ScalerCfg{}, rowBegin, rowEnd);
	if (rowBegin == 4)
	{
		throw std::runtime_error("band failed");
	}
}

TEST_F(XbrzRun, FailedBandReachesTheCallerAfterTheOthers)
{
	const std::vector<uint32_t> source(17 * 16);
	EXPECT_THROW(RunXbrzScaler<xbrz::ScalerCfg>(ThrowInSecondBand, source.data(), 17, 16, 2), std::runtime_error);
	EXPECT_EQ(TakeBands(), (std::vector<Band>{{0, 4}, {4, 8}, {8, 12}, {12, 16}, {16, 20}}));
}

} // namespace
