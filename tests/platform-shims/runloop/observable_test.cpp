// Observable values, subjects and the debounce operator on a fake clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runloop/debounce.h"
#include "runloop/observable.h"

namespace
{

TEST(Observable, ObserversAreToldBeforeEachChange)
{
	Observable<std::string> name("old");
	std::vector<std::pair<std::string, std::string>> told;
	Cancellable token = name.sink([&](const std::string& next) { told.emplace_back(name.get(), next); });
	name.set("new");
	name.set("new");
	EXPECT_EQ(told, (std::vector<std::pair<std::string, std::string>>{{"old", "new"}, {"new", "new"}}));
	EXPECT_EQ(name.get(), "new");
}

TEST(Observable, DroppedTokenHearsNothing)
{
	Observable<int> value(0);
	int heard = 0;
	{
		Cancellable token = value.sink([&](int) { heard++; });
		value.set(1);
		EXPECT_EQ(value.subscriberCount(), 1u);
	}
	value.set(2);
	EXPECT_EQ(heard, 1);
	EXPECT_EQ(value.subscriberCount(), 0u);

	// A token may outlive its publisher.
	Cancellable late;
	{
		Subject<int> gone;
		late = gone.sink([&](int) { heard++; });
	}
	late.cancel();
	EXPECT_FALSE(late.isActive());
}

TEST(Observable, SubscribersChangingWhileToldTakeEffectFromTheNextValue)
{
	Subject<int> events;
	std::vector<std::string> heard;
	Cancellable second;
	Cancellable added;
	Cancellable first = events.sink([&](int value) {
		heard.push_back("first " + std::to_string(value));
		second.cancel();
		if (!added.isActive())
			added = events.sink([&](int later) { heard.push_back("added " + std::to_string(later)); });
	});
	second = events.sink([&](int value) { heard.push_back("second " + std::to_string(value)); });
	events.send(1);
	events.send(2);
	EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "first 2", "added 2"}));
}

TEST(Observable, ReceiverMayDropItsOwnToken)
{
	Subject<> touches;
	int heard = 0;
	auto token = std::make_unique<Cancellable>();
	*token = touches.sink([&](const std::monostate&) {
		heard++;
		token.reset();
	});
	touches.send();
	touches.send();
	EXPECT_EQ(heard, 1);
}

struct DebounceTest : testing::Test
{
	FakeClock clock;
	RunLoop loop{clock};
	Subject<int> source;
	std::vector<std::pair<double, int>> outputs;

	Cancellable pipeline(double interval)
	{
		return debounce(source, interval, loop, [this](const int& value) {
			outputs.emplace_back(clock.elapsed(), value);
		});
	}
};

TEST_F(DebounceTest, BurstGivesOneOutputAfterTheLastValue)
{
	Cancellable token = pipeline(0.010);
	for (int value = 0; value < 50; value++)
	{
		source.send(value);
		clock.advance(0.005);
		loop.runOnce(0);
	}
	EXPECT_TRUE(outputs.empty());
	const double last = clock.elapsed() - 0.005;
	for (int pass = 0; pass < 3; pass++)
		loop.runOnce(1);
	ASSERT_EQ(outputs.size(), 1u);
	EXPECT_NEAR(outputs[0].first, last + 0.010, 1e-9);
	EXPECT_EQ(outputs[0].second, 49);
}

TEST_F(DebounceTest, SingleValueComesOutAfterTheInterval)
{
	Cancellable token = pipeline(0.010);
	source.send(7);
	loop.runOnce(0.009);
	EXPECT_TRUE(outputs.empty());
	for (int pass = 0; pass < 3; pass++)
		loop.runOnce(1);
	EXPECT_EQ(outputs, (std::vector<std::pair<double, int>>{{0.010, 7}}));
}

TEST_F(DebounceTest, EmptySignalsDebounceLikeValues)
{
	Subject<> touches;
	std::vector<double> stops;
	Cancellable token = debounce(touches, 0.010, loop, [&](const std::monostate&) { stops.push_back(clock.elapsed()); });
	touches.send();
	clock.advance(0.004);
	touches.send();
	for (int pass = 0; pass < 3; pass++)
		loop.runOnce(1);
	EXPECT_EQ(stops, (std::vector<double>{0.014}));
}

TEST_F(DebounceTest, DroppedPipelineSendsNothingPending)
{
	{
		Cancellable token = pipeline(0.010);
		source.send(1);
	}
	loop.runOnce(1);
	EXPECT_TRUE(outputs.empty());
	EXPECT_EQ(loop.timerCount(), 0u);
	EXPECT_EQ(source.subscriberCount(), 0u);
}

}
