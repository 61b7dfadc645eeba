// The app intents: declarations that only open the application.

#include <gtest/gtest.h>

#include "app/shared/launcher_fixtures.h"
#include "controls/control_options.h"
#include "launcher/app_intents.h"

namespace
{

TEST(AppIntentsTest, DeclarationsOnlyOpenTheApplication)
{
	EXPECT_EQ(LaunchAppIntent::title, "Launch App");
	EXPECT_TRUE(LaunchAppIntent::openAppWhenRun);
	EXPECT_EQ(PerformAction::title, "Perform action");
	EXPECT_FALSE(PerformAction::openAppWhenRun);

	// Running either changes nothing of the launcher's.
	launchertest::StoreFixture fixture;
	ControlOptionsViewModel options(fixture.defaults);
	EXPECT_EQ(LaunchAppIntent().perform(), IntentResult{});
	EXPECT_EQ(PerformAction().perform(), IntentResult{});
	EXPECT_FALSE(fixture.defaults.object("controlOptions_aimSensitivity"));
	EXPECT_EQ(fixture.loop.queuedTaskCount(), 0u);
}

}
