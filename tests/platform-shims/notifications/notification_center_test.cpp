// Delivery rules of the notification centre.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "notifications/notification_center.h"

namespace
{

TEST(NotificationCenter, ObserverOfAnySenderHearsPostsWithAndWithoutSender)
{
	NotificationCenter center;
	int controller = 0;
	std::vector<const void*> heard;
	Cancellable token = center.addObserver("gameControllerDidInput", nullptr,
		[&](const Notification& notification) {
			EXPECT_EQ(notification.name, "gameControllerDidInput");
			heard.push_back(notification.object);
		});
	center.post("gameControllerDidInput");
	center.post("gameControllerDidInput", &controller);
	center.post("somethingElse");
	EXPECT_EQ(heard, (std::vector<const void*>{nullptr, &controller}));
}

TEST(NotificationCenter, ObserverOfOneSenderHearsOnlyThatSender)
{
	NotificationCenter center;
	int first = 0, second = 0;
	int heard = 0;
	Cancellable token = center.addObserver("connected", &first, [&](const Notification&) { heard++; });
	// Table: (sender of the post, heard afterwards).
	const std::vector<std::pair<const void*, int>> posts = {{nullptr, 0}, {&second, 0}, {&first, 1}};
	for (const auto& [sender, expected] : posts)
	{
		center.post("connected", sender);
		EXPECT_EQ(heard, expected);
	}
}

TEST(NotificationCenter, DroppedTokenHearsNothingAndAPostWithoutObserversDoesNothing)
{
	NotificationCenter center;
	center.post("nobodyListens");
	int heard = 0;
	{
		Cancellable token = center.addObserver("ping", nullptr, [&](const Notification&) { heard++; });
		center.post("ping");
		EXPECT_EQ(center.observerCount(), 1u);
	}
	center.post("ping");
	EXPECT_EQ(heard, 1);
	EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenter, ObserversAreToldInRegistrationOrderAndMayChangeTheListWhileTold)
{
	NotificationCenter center;
	std::vector<std::string> heard;
	Cancellable second;
	Cancellable added;
	Cancellable first = center.addObserver("tick", nullptr, [&](const Notification&) {
		heard.push_back("first");
		second.cancel();
		if (!added.isActive())
			added = center.addObserver("tick", nullptr, [&](const Notification&) { heard.push_back("added"); });
		// A post from inside an observer is delivered at once too.
		center.post("tock");
	});
	second = center.addObserver("tick", nullptr, [&](const Notification&) { heard.push_back("second"); });
	Cancellable tock = center.addObserver("tock", nullptr, [&](const Notification&) { heard.push_back("tock"); });
	center.post("tick");
	center.post("tick");
	EXPECT_EQ(heard, (std::vector<std::string>{"first", "tock", "first", "tock", "added"}));
}

TEST(NotificationCenter, PostsFromOtherThreadsAreDeliveredOnThoseThreads)
{
	NotificationCenter center;
	std::atomic<int> heard{0};
	std::atomic<int> onOtherThreads{0};
	const std::thread::id mainThread = std::this_thread::get_id();
	Cancellable token = center.addObserver("work", nullptr, [&](const Notification&) {
		heard++;
		if (std::this_thread::get_id() != mainThread)
			onOtherThreads++;
	});
	std::vector<std::thread> threads;
	for (int thread = 0; thread < 4; thread++)
		threads.emplace_back([&] {
			for (int post = 0; post < 250; post++)
				center.post("work");
		});
	for (auto& thread : threads)
		thread.join();
	EXPECT_EQ(heard, 1000);
	EXPECT_EQ(onOtherThreads, 1000);
}

TEST(NotificationCenter, TokenMayOutliveItsCentre)
{
	Cancellable token;
	{
		NotificationCenter center;
		token = center.addObserver("x", nullptr, [](const Notification&) {});
	}
	token.cancel();
	EXPECT_FALSE(token.isActive());
	EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}
