// The settings screen over the running game: shown once on the dialogs
// however often the gear is tapped, and taken away from inside its own
// close action without being destroyed under it.

#include <gtest/gtest.h>

#include "launcher/screens/control_options_screen.h"
#include "runloop/run_loop.h"

namespace
{

TEST(ControlOptionsScreen, ShownOnceAndClosedFromItsOwnAction)
{
	FakeClock clock;
	RunLoop loop{clock};
	DialogPresenter dialogs{Size{844, 390}};
	DialogControlOptionsPresenter presenter(dialogs, loop);
	int closed = 0;
	const auto close = [&] {
		closed++;
		presenter.dismissControlOptions(true);
	};

	presenter.presentControlOptions(close, true);
	presenter.presentControlOptions(close, true);
	ASSERT_EQ(dialogs.presented().size(), 1u);
	std::weak_ptr<ControlOptionsScreen> screen = presenter.shownScreen();
	EXPECT_EQ(dialogs.topScreen(), screen.lock());
	EXPECT_EQ(dialogs.presented().front().style, ModalPresentationStyle::automatic);

	screen.lock()->controlOptionsView().pressCancel();
	EXPECT_EQ(closed, 1);
	EXPECT_TRUE(dialogs.presented().empty());
	EXPECT_FALSE(screen.expired()) << "kept until the loop's next pass";
	loop.runOnce(0);
	EXPECT_TRUE(screen.expired());

	// Closed, it opens again.
	presenter.presentControlOptions(close, true);
	EXPECT_EQ(dialogs.presented().size(), 1u);
}

}
