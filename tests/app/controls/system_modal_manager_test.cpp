// The engine's modal message on a recording screen and a fake clock: text
// and title persistence, the one action, presentation on the next pass of
// the run loop, and cancelling without ending the process.

#include <gtest/gtest.h>

#include "controls/system_modal_manager.h"
#include "support/recording_modal_presenter.h"

namespace
{

using testsupport::RecordingModalPresenter;

class ModalTest : public ::testing::Test
{
protected:
	std::string Title() const
	{
		const auto& title = manager.alertController()->attributedTitle();
		return title ? title->text : "<none>";
	}
	std::string Message() const
	{
		const auto& message = manager.alertController()->attributedMessage();
		return message ? message->text : "<none>";
	}

	FakeClock clock;
	RunLoop loop{clock};
	SystemModalManager manager{loop};
	std::shared_ptr<RecordingModalPresenter> screen = std::make_shared<RecordingModalPresenter>();
};

TEST_F(ModalTest, WithoutAScreenNothingChanges)
{
	manager.showMessageWithTitle("Joining Game", "Waiting: |");
	EXPECT_EQ(Title(), "<none>");
	EXPECT_EQ(Message(), "<none>");
	EXPECT_TRUE(manager.alertController()->actions().empty());
	EXPECT_EQ(loop.queuedTaskCount(), 0u);

	// The screen is held weakly: once gone, it is no screen.
	manager.setRootViewController(screen);
	screen.reset();
	manager.showMessageWithTitle("Joining Game", "Waiting: |");
	EXPECT_EQ(Title(), "<none>");
}

TEST_F(ModalTest, TextUpdatesAtOnceAndPresentsOnceOnTheNextPass)
{
	manager.setRootViewController(screen);
	manager.showMessageWithTitle("Joining Game", "Waiting: |");
	const auto& title = manager.alertController()->attributedTitle();
	ASSERT_TRUE(title.has_value());
	EXPECT_EQ(title->font, Font::named("PerfectDOSVGA437", 20));
	EXPECT_EQ(manager.alertController()->attributedMessage()->font, Font::named("PerfectDOSVGA437", 14));
	EXPECT_EQ(screen->presentations, 0) << "presenting waits for the loop";

	manager.showMessageWithTitle("", "Waiting: /");
	EXPECT_EQ(Title(), "Joining Game");
	EXPECT_EQ(Message(), "Waiting: /");
	loop.runOnce(0);
	EXPECT_EQ(screen->presentations, 1);
	EXPECT_TRUE(screen->lastAnimated);
	ASSERT_EQ(screen->stack.size(), 1u);
	EXPECT_EQ(screen->stack.back(), manager.alertController());

	// Shown already: only the text changes, also under another screen on top.
	auto sheet = std::make_shared<AlertController>();
	screen->stack.push_back(sheet);
	manager.showMessageWithTitle("Multiplayer Setup", "[ 1/ 2]");
	loop.runOnce(0);
	EXPECT_EQ(screen->presentations, 1);
	EXPECT_EQ(Title(), "Multiplayer Setup");
}

TEST_F(ModalTest, CyclesKeepOneActionAndCancelOnlyMarks)
{
	manager.setRootViewController(screen);
	for (int cycle = 0; cycle < 5; cycle++)
	{
		manager.showMessageWithTitle("Joining Game", "Waiting");
		loop.runOnce(0);
		manager.dismiss();
	}
	EXPECT_EQ(screen->presentations, 5);
	EXPECT_TRUE(screen->stack.empty());
	const auto& actions = manager.alertController()->actions();
	ASSERT_EQ(actions.size(), 1u);
	EXPECT_EQ(actions[0].title, "Cancel and Quit");
	EXPECT_EQ(actions[0].style, AlertActionStyle::destructive);

	// Dismissing what is not shown changes nothing and forgets no cancel
	// it never had.
	const int dismissals = screen->dismissals;
	manager.dismiss();
	EXPECT_FALSE(manager.isCancelled());
	EXPECT_EQ(screen->dismissals, dismissals);

	// "Cancel and Quit" tells the engine's wait, which ends the game itself.
	manager.showMessageWithTitle("Joining Game", "Waiting");
	loop.runOnce(0);
	ASSERT_TRUE(screen->Choose("Cancel and Quit"));
	EXPECT_TRUE(manager.isCancelled());
	EXPECT_TRUE(screen->stack.empty());
	manager.dismiss();
	EXPECT_FALSE(manager.isCancelled());
}

TEST_F(ModalTest, AQueuedPresentationOutlivesItsManagerHarmlessly)
{
	std::shared_ptr<AlertController> alert;
	{
		SystemModalManager shortLived(loop);
		shortLived.setRootViewController(screen);
		shortLived.showMessageWithTitle("Joining Game", "Waiting");
		alert = shortLived.alertController();
	}
	loop.runOnce(0);
	EXPECT_EQ(screen->presentations, 0);
	// Its action no longer reaches a manager either.
	alert->choose(0);
}

}
