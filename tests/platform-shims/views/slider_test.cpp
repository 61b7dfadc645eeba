// The slider: its value kept in range, set by a finger along the track with
// the value-changed actions, and not by code.

#include <gtest/gtest.h>

#include <limits>

#include "runloop/clock.h"
#include "views/slider.h"
#include "views/window.h"

namespace
{

TEST(SliderTest, AFingerSetsTheValueAlongTheTrackWithinItsRange)
{
	FakeClock clock;
	auto window = std::make_shared<Window>(Rect(0, 0, 300, 100), clock);
	auto slider = std::make_shared<Slider>(Rect(100, 10, 100, 30));
	slider->setRange(0.1f, 1.0f);
	window->addSubview(slider);
	EXPECT_FLOAT_EQ(slider->value(), 0.1f);
	std::vector<float> changes;
	slider->addValueChangedAction([&](Slider& changed) { changes.push_back(changed.value()); });

	window->touchBegan(1, {150, 25});
	window->touchMoved(1, {175, 25});
	// Beyond the end: the greatest, once.
	window->touchMoved(1, {290, 25});
	window->touchMoved(1, {295, 25});
	window->touchEnded(1, {295, 25});
	ASSERT_EQ(changes.size(), 3u);
	EXPECT_FLOAT_EQ(changes[0], 0.55f);
	EXPECT_FLOAT_EQ(changes[1], 0.775f);
	EXPECT_FLOAT_EQ(changes[2], 1.0f);

	struct Case
	{
		float set;
		float kept;
	};
	const Case cases[] = {{0.5f, 0.5f}, {-3, 0.1f}, {7, 1}, {std::numeric_limits<float>::quiet_NaN(), 0.1f}};
	for (const Case& c : cases)
	{
		slider->setValue(c.set);
		EXPECT_FLOAT_EQ(slider->value(), c.kept) << c.set;
	}
	EXPECT_EQ(changes.size(), 3u);
	slider->setValue(0.9f);
	slider->setRange(0.2f, 0.5f);
	EXPECT_FLOAT_EQ(slider->value(), 0.5f);
}

}
