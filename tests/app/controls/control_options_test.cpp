// The control options on the store, the audio session, the icon choice and
// the landscape orientation.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "app/shared/launcher_fixtures.h"
#include "controls/control_options.h"
#include "controls/screen_orientation.h"

namespace
{

const char* const SettingNames[] = {"touchControlsOpacity", "aimSensitivity", "touchControlHapticFeedback",
	"controllerInvertYAxis", "gyroEnabled", "gyroSensitivity", "gyroUpdateInterval", "enableTouchControlsGuideOverlay",
	"touchJoystickDeadzone", "audioSessionSetting", "touchButtonDraggingToAim"};

TEST(ControlOptionsTest, EmptyStoreGivesTheDefaultsAndASaveWritesEveryKey)
{
	launchertest::StoreFixture fixture;
	ControlOptionsViewModel options(fixture.defaults);
	EXPECT_EQ(options.touchControlsOpacity.get(), 0.8f);
	EXPECT_EQ(options.aimSensitivity.get(), 1.4f);
	EXPECT_TRUE(options.touchControlHapticFeedback.get());
	EXPECT_FALSE(options.controllerInvertYAxis.get());
	EXPECT_TRUE(options.gyroEnabled.get());
	EXPECT_EQ(options.gyroSensitivity.get(), 5.0f);
	EXPECT_EQ(options.gyroUpdateInterval.get(), 0.06f);
	EXPECT_TRUE(options.enableTouchControlsGuideOverlay.get());
	EXPECT_EQ(options.touchJoystickDeadzone.get(), 10.0f);
	EXPECT_EQ(options.audioSessionSetting.get(), AudioSessionSetting::mixWithOthers);
	EXPECT_TRUE(options.touchButtonDraggingToAim.get());
	for (const char* name : SettingNames)
		EXPECT_FALSE(fixture.defaults.object(ControlOptionsViewModel::key(name))) << name << ": nothing written by loading";

	// Edits stay in memory until saved; then every key is there.
	options.aimSensitivity.set(2.5f);
	options.controllerInvertYAxis.set(true);
	options.audioSessionSetting.set(AudioSessionSetting::exclusive);
	EXPECT_FALSE(fixture.defaults.object("controlOptions_aimSensitivity"));
	options.saveSettings();
	for (const char* name : SettingNames)
		EXPECT_TRUE(fixture.defaults.object(std::string("controlOptions_") + name)) << name;
	EXPECT_EQ(fixture.defaults.string("controlOptions_audioSessionSetting"), "exclusive");
	EXPECT_EQ(fixture.defaults.boolean("controlOptions_controllerInvertYAxis"), true);
	const auto aim = fixture.defaults.object("controlOptions_aimSensitivity");
	ASSERT_TRUE(aim && aim->asReal());
	EXPECT_TRUE(aim->isSinglePrecision()) << "the floats are stored as floats";

	// Another model on the same file reads them back; the interval, which
	// nothing edits, is kept through load and save.
	fixture.defaults.set("controlOptions_gyroUpdateInterval", 0.1f);
	UserDefaults reopened(fixture.storePath);
	ControlOptionsViewModel reloaded(reopened);
	EXPECT_EQ(reloaded.aimSensitivity.get(), 2.5f);
	EXPECT_TRUE(reloaded.controllerInvertYAxis.get());
	EXPECT_EQ(reloaded.audioSessionSetting.get(), AudioSessionSetting::exclusive);
	EXPECT_EQ(reloaded.gyroUpdateInterval.get(), 0.1f);
	reloaded.saveSettings();
	EXPECT_EQ(reopened.singleReal("controlOptions_gyroUpdateInterval"), 0.1f);
}

TEST(ControlOptionsTest, StoredValuesOfAnotherTypeOrOutOfRangeAreMended)
{
	launchertest::StoreFixture fixture;
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float infinity = std::numeric_limits<float>::infinity();
	const struct
	{
		const char* name;
		PropertyValue stored;
		float expected;
	} floats[] = {
		{"aimSensitivity", PropertyValue(nan), 1.4f},
		{"aimSensitivity", PropertyValue(infinity), 1.4f},
		{"aimSensitivity", PropertyValue(1e30), 4.0f},
		{"aimSensitivity", PropertyValue(1e300), 4.0f},
		{"aimSensitivity", PropertyValue(0.0f), 0.25f},
		{"aimSensitivity", PropertyValue("2.0"), 1.4f},
		{"aimSensitivity", PropertyValue(true), 1.4f},
		{"aimSensitivity", PropertyValue(int64_t(3)), 3.0f},
		{"aimSensitivity", PropertyValue(2.0), 2.0f},
		{"touchControlsOpacity", PropertyValue(-3.0f), 0.0f},
		{"touchControlsOpacity", PropertyValue(0.5f), 0.5f},
		{"gyroSensitivity", PropertyValue(11.0f), 10.0f},
		{"gyroSensitivity", PropertyValue(-infinity), 5.0f},
		{"touchJoystickDeadzone", PropertyValue(-1.0f), 0.0f},
		{"touchJoystickDeadzone", PropertyValue(100.0f), 40.0f},
		{"gyroUpdateInterval", PropertyValue(0.0f), 0.06f},
		{"gyroUpdateInterval", PropertyValue(-1.0f), 0.06f},
		{"gyroUpdateInterval", PropertyValue(nan), 0.06f},
		{"gyroUpdateInterval", PropertyValue(2.0f), 2.0f},
	};
	ControlOptionsViewModel options(fixture.defaults);
	auto read = [&](std::string_view name) {
		if (name == "aimSensitivity")
			return options.aimSensitivity.get();
		if (name == "touchControlsOpacity")
			return options.touchControlsOpacity.get();
		if (name == "gyroSensitivity")
			return options.gyroSensitivity.get();
		if (name == "touchJoystickDeadzone")
			return options.touchJoystickDeadzone.get();
		return options.gyroUpdateInterval.get();
	};
	for (const auto& test : floats)
	{
		fixture.defaults.set(ControlOptionsViewModel::key(test.name), test.stored);
		options.loadSettings();
		EXPECT_EQ(read(test.name), test.expected) << test.name << " stored as type " << int(test.stored.type());
		fixture.defaults.remove(ControlOptionsViewModel::key(test.name));
	}

	// A switch takes only a Boolean.
	fixture.defaults.set("controlOptions_gyroEnabled", int64_t(0));
	fixture.defaults.set("controlOptions_controllerInvertYAxis", "YES");
	options.loadSettings();
	EXPECT_TRUE(options.gyroEnabled.get());
	EXPECT_FALSE(options.controllerInvertYAxis.get());

	// Any audio value but the two raw strings is mixing, and is saved so.
	for (const PropertyValue& stored : {PropertyValue(""), PropertyValue("Exclusive"), PropertyValue(int64_t(0))})
	{
		options.audioSessionSetting.set(AudioSessionSetting::exclusive);
		fixture.defaults.set("controlOptions_audioSessionSetting", stored);
		options.loadSettings();
		EXPECT_EQ(options.audioSessionSetting.get(), AudioSessionSetting::mixWithOthers);
	}
	options.saveSettings();
	EXPECT_EQ(fixture.defaults.string("controlOptions_audioSessionSetting"), "mixWithOthers");
}

TEST(ControlOptionsTest, LoadingTellsEachSettingsObservers)
{
	launchertest::StoreFixture fixture;
	ControlOptionsViewModel options(fixture.defaults);
	std::vector<float> aims;
	Cancellable token = options.aimSensitivity.sink([&](const float& value) { aims.push_back(value); });
	fixture.defaults.set("controlOptions_aimSensitivity", 3.0f);
	options.aimSensitivity.set(2.0f);
	options.loadSettings();
	EXPECT_EQ(aims, (std::vector<float>{2.0f, 3.0f}));
	EXPECT_EQ(options.aimSensitivity.get(), 3.0f) << "unsaved edits give way to the stored values";
}

TEST(ControlOptionsTest, EngineReadsTheSharedAimAtOnce)
{
	ControlOptionsViewModel& shared = ControlOptionsViewModel::shared();
	EXPECT_EQ(&shared, &ControlOptionsViewModel::shared());
	const float before = shared.aimSensitivity.get();
	shared.aimSensitivity.set(3.25f);
	EXPECT_EQ(ObjCControlOptionsViewModel::aimSensitivity(), 3.25f) << "before any save";
	shared.aimSensitivity.set(before);
}

TEST(ControlOptionsTest, AudioSessionFollowsTheSettingAndStopsAtTheFirstRefusal)
{
	launchertest::StoreFixture fixture;
	ControlOptionsViewModel options(fixture.defaults);
	using Call = AudioSession::Call;
	AudioSession session;

	options.applyAudioSession(session);
	EXPECT_EQ(session.calls(), (std::vector<Call>{{Call::Kind::setCategory, AudioSession::Category::ambient, 1, false},
								   {Call::Kind::setActive, AudioSession::Category::ambient, 0, true}}));
	EXPECT_TRUE(session.isActive());

	session.reset();
	options.audioSessionSetting.set(AudioSessionSetting::exclusive);
	options.applyAudioSession(session);
	EXPECT_EQ(session.category(), AudioSession::Category::soloAmbient);
	EXPECT_EQ(session.categoryOptions(), 0u);
	EXPECT_EQ(session.calls().size(), 2u);
	EXPECT_TRUE(fixture.said.take().empty());

	session.reset();
	session.failWith("The operation couldn't be completed.");
	options.applyAudioSession(session);
	EXPECT_EQ(session.calls().size(), 1u) << "nothing is activated after a refused category";
	EXPECT_FALSE(session.isActive());
	EXPECT_EQ(fixture.said.take(),
		std::vector<std::string>{"Error configuring audio session: The operation couldn't be completed."});
	EXPECT_EQ(options.audioSessionSetting.get(), AudioSessionSetting::exclusive) << "the setting stays";
}

class ScriptedIcons final : public ApplicationIcons
{
public:
	bool supportsAlternateIcons() const override { return true; }
	std::optional<std::string> alternateIconName() const override { return name; }
	void setAlternateIconName(std::optional<std::string> wanted, Completion completion) override
	{
		requests.push_back(wanted);
		pending = [this, wanted, completion]() {
			if (!error)
				name = wanted;
			completion(error);
		};
	}

	std::optional<std::string> name{"AppIconZero"};
	std::optional<std::string> error;
	std::vector<std::optional<std::string>> requests;
	std::function<void()> pending;
};

TEST(ControlOptionsTest, IconChoiceFollowsThePlatformsAnswer)
{
	launchertest::DiagnosticCapture said;
	ScriptedIcons icons;
	AppIconChoice choice(icons);
	EXPECT_EQ(choice.current(), "AppIconZero");
	EXPECT_TRUE(choice.isChosen(AppIconOptions[2]));

	// "Modern" asks for the primary icon; the check mark moves on success.
	choice.choose(AppIconOptions[0]);
	EXPECT_EQ(icons.requests.back(), std::nullopt);
	EXPECT_EQ(choice.current(), "AppIconZero") << "only once the platform answers";
	icons.pending();
	EXPECT_EQ(choice.current(), std::nullopt);
	EXPECT_TRUE(choice.isChosen(AppIconOptions[0]));
	EXPECT_FALSE(choice.isChosen(AppIconOptions[1]));

	icons.error = "Resource temporarily unavailable";
	choice.choose(AppIconOptions[4]);
	EXPECT_EQ(icons.requests.back(), "AppIconGold2");
	icons.pending();
	EXPECT_EQ(choice.current(), std::nullopt);
	EXPECT_EQ(said.take(), std::vector<std::string>{"Error changing app icon: Resource temporarily unavailable"});

	// An answer after the screen is gone changes nothing.
	icons.error.reset();
	{
		AppIconChoice gone(icons);
		gone.choose(AppIconOptions[1]);
	}
	icons.pending();
	EXPECT_EQ(icons.name, "AppIcon");

	// The desktop has no alternates: a tap changes nothing and says nothing.
	AppIconChoice desktop;
	EXPECT_FALSE(ApplicationIcons::shared().supportsAlternateIcons());
	EXPECT_EQ(desktop.current(), std::nullopt);
	desktop.choose(AppIconOptions[3]);
	EXPECT_EQ(desktop.current(), std::nullopt);
	EXPECT_TRUE(said.take().empty());
}

class FixedLayout final : public ScreenLayout
{
public:
	explicit FixedLayout(std::optional<double> x) : x(x) {}
	std::optional<double> interfaceOriginXInFixedSpace() const override { return x; }
	std::optional<double> x;
};

TEST(ScreenOrientationTest, LandscapeRightOnlyWhenTheCornerIsOnTheLeftEdge)
{
	EXPECT_EQ(currentLandscapeOrientation(), DeviceOrientation::landscapeLeft) << "the desktop has no window scene";
	EXPECT_EQ(int(currentLandscapeOrientation()), 3);
	const struct
	{
		std::optional<double> x;
		int expected;
	} cases[] = {
		{std::nullopt, 3},
		{0.0, 4},
		{-0.0, 4},
		{1e-300, 3},
		{-1e-300, 3},
		{390.0, 3},
		{std::numeric_limits<double>::quiet_NaN(), 3},
	};
	for (const auto& test : cases)
	{
		const FixedLayout layout(test.x);
		EXPECT_EQ(int(currentLandscapeOrientation(layout)), test.expected) << (test.x ? *test.x : -1);
		// Through the process's layout, as the gyroscope handler asks.
		const ScreenLayout* previous = ScreenLayout::replaceCurrent(&layout);
		EXPECT_EQ(int(currentLandscapeOrientation()), test.expected);
		ScreenLayout::replaceCurrent(previous);
	}
}

}
