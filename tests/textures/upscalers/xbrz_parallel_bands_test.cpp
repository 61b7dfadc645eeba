// Bands of one image scaled at the same time on the work-queue layer's
// threads, as the front end runs them, while the first of them builds the
// distance table. Also built and run under ThreadSanitizer (scripts/tsan).

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include <dispatch/dispatch.h>

#include "textures/upscalers/distance_table.h"
#include "textures/upscalers/xbrz.h"
#include "xbrz_fixture.h"

namespace
{

using namespace xbrztest;

TEST(XbrzParallelBands, BandsOnTheWorkerThreadsMatchOneCall)
{
	const Image image = PixelArt(37, 23, 11);
	const xbrz::ScalerCfg config;
	const auto scaleInBands = [&](ColorFormat format, size_t factor, int bandHeight)
	{
		Pixels target(image.pixels.size() * factor * factor, Canary);
		dispatch_apply(size_t(image.height / bandHeight) + 1,
			dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
			[&](size_t band)
			{
				const int first = int(band) * bandHeight;
				xbrz::scale(factor, image.pixels.data(), target.data(), image.width, image.height, format, config,
					first, first + bandHeight);
			});
		return target;
	};
	for (const ColorFormat format : AllFormats)
	{
		// The buffered formats' first distances come from several bands at
		// once.
		xbrz::DistanceTable::Release();
		const Pixels firstRun = scaleInBands(format, 2, 1);
		for (const size_t factor : {2, 5})
		{
			Pixels whole(image.pixels.size() * factor * factor, Canary);
			xbrz::scale(factor, image.pixels.data(), whole.data(), image.width, image.height, format, config, 0,
				INT_MAX);
			if (factor == 2)
			{
				EXPECT_EQ(firstRun, whole) << FormatName(format) << " while the table was built";
			}
			for (const int bandHeight : {1, 2, 3, 7})
			{
				EXPECT_EQ(scaleInBands(format, factor, bandHeight), whole)
					<< FormatName(format) << " by " << factor << " in bands of " << bandHeight;
			}
		}
	}
}

} // namespace
