// Layout profiles in the user-defaults store: round trips, the last-used
// answer and its fallbacks, the older single layout turned into "Default",
// and entries that cannot be read, which are kept rather than written over.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "controls/button_layout_profiles.h"
#include "controls/control_options.h"
#include "defaults/user_defaults.h"
#include "shared/plist/binary_property_list.h"
#include "support/tempdir.h"

namespace
{

GamepadButtonLayoutProfile Profile(std::string name, size_t controls)
{
	GamepadButtonLayoutProfile profile{std::move(name), {}, {}, {}, 0.6f, Date{700000000.25}};
	for (size_t i = 0; i < controls; i++)
		profile.positions.push_back({int64_t(i), float(10 * i) + 0.5f, float(20 * i)});
	if (controls > 0)
	{
		profile.colors.push_back({0.1, 0.2, 0.3, 0.9});
		profile.sizes.push_back(120);
	}
	return profile;
}

PropertyValue::Data Encode(const PropertyValue& root)
{
	auto bytes = WriteBinaryPropertyList(root);
	EXPECT_TRUE(bytes.has_value());
	return bytes.value_or(PropertyValue::Data{});
}

struct ProfileStoreTest : testing::Test
{
	testsupport::TempDir folder;
	UserDefaults store{(folder.path() / "mirel-defaults").string(), UserDefaults::Writes::Unsynced};
	GamepadButtonProfileManager manager{store};

	void TearDown() override { ControlOptionsViewModel::shared().touchControlsOpacity.set(0.8f); }
};

TEST_F(ProfileStoreTest, ProfilesRoundTripThroughTheStoreWithTheirWidths)
{
	const GamepadButtonLayoutProfile first = Profile("Default", 3);
	const GamepadButtonLayoutProfile second = Profile("Left-handed Ω", 0);
	manager.saveProfile(first, true);
	manager.saveProfile(second, false);

	// Another manager, and another store on the same file, see the writes.
	UserDefaults reopened(store.path());
	const auto profiles = GamepadButtonProfileManager(reopened).loadProfilesByName();
	ASSERT_EQ(profiles.size(), 2u);
	EXPECT_EQ(profiles.at("Default"), first);
	EXPECT_EQ(profiles.at("Left-handed Ω"), second);
	EXPECT_EQ(reopened.string("profileLastUsed"), "Default");

	// The stored widths: origins and opacity single, sizes and colours double.
	const auto root = ReadBinaryPropertyList(*store.data("controlProfiles"));
	ASSERT_TRUE(root && root->asDictionary());
	const PropertyDictionary& stored = *root->asDictionary()->find("Default")->asDictionary();
	EXPECT_TRUE(stored.find("opacity")->isSinglePrecision());
	EXPECT_TRUE((*stored.find("positions")->asArray())[0].asDictionary()->find("originX")->isSinglePrecision());
	EXPECT_FALSE((*stored.find("sizes")->asArray())[0].isSinglePrecision());
	EXPECT_FALSE((*stored.find("colors")->asArray())[0].asDictionary()->find("red")->isSinglePrecision());
	EXPECT_EQ(stored.find("lastUpdatedAt")->type(), PropertyValue::Type::Date);

	// Same name replaces, a delete keeps the rest and the last-used name.
	GamepadButtonLayoutProfile changed = first;
	changed.opacity = 0.3f;
	manager.saveProfile(changed, false);
	manager.deleteProfile("Left-handed Ω");
	const auto after = manager.loadProfilesByName();
	ASSERT_EQ(after.size(), 1u);
	EXPECT_EQ(after.at("Default").opacity, 0.3f);
	EXPECT_EQ(store.string("profileLastUsed"), "Default");

	manager.saveProfiles({{"Only", Profile("Only", 1)}});
	EXPECT_EQ(manager.allProfiles().size(), 1u);
	EXPECT_EQ(manager.allProfiles()[0].name, "Only");
	EXPECT_EQ(store.string("profileLastUsed"), "Default");
}

TEST_F(ProfileStoreTest, CurrentProfileFollowsTheLastUsedNameAndFallsBackToDefault)
{
	EXPECT_FALSE(manager.loadCurrentProfile().has_value()) << "fresh store";
	EXPECT_EQ(std::get<GamepadButtonProfileError>(manager.loadLastUsedProfile()),
		GamepadButtonProfileError::savedProfilesDidNotExist);

	manager.saveProfiles({{"Default", Profile("Default", 3)}, {"Mine", Profile("Mine", 2)}});
	EXPECT_EQ(std::get<GamepadButtonProfileError>(manager.loadLastUsedProfile()),
		GamepadButtonProfileError::lastUsedNotFound);
	ASSERT_TRUE(manager.loadCurrentProfile().has_value());
	EXPECT_EQ(manager.loadCurrentProfile()->name, "Default") << "no last-used name";

	store.set("profileLastUsed", "Mine");
	EXPECT_EQ(manager.loadCurrentProfile()->name, "Mine");

	// A last-used name of a deleted profile: the user's own "Default".
	store.set("profileLastUsed", "Gone");
	const auto bytes = store.data("controlProfiles");
	EXPECT_FALSE(std::get<std::optional<GamepadButtonLayoutProfile>>(manager.loadLastUsedProfile()).has_value());
	ASSERT_TRUE(manager.loadCurrentProfile().has_value());
	EXPECT_EQ(manager.loadCurrentProfile()->positions.size(), 3u);
	EXPECT_EQ(store.data("controlProfiles"), bytes) << "nothing written";

	manager.deleteProfile("Default");
	EXPECT_FALSE(manager.loadCurrentProfile().has_value()) << "neither the last-used one nor a Default";
}

TEST_F(ProfileStoreTest, DecodingAcceptsAnyButtonAndEitherWidthButNothingMissing)
{
	PropertyDictionary position{{"button", 500}, {"originX", 1.5}, {"originY", 2.5f}};
	PropertyDictionary profile{{"name", "Default"}, {"positions", PropertyValue::Array{position}},
		{"colors", PropertyValue::Array{}}, {"sizes", PropertyValue::Array{}}, {"opacity", 0.5},
		{"lastUpdatedAt", Date{1}}, {"someday", "ignored"}};
	store.set("controlProfiles", Encode(PropertyDictionary{{"Default", profile}}));
	const auto read = manager.loadProfilesByName();
	ASSERT_EQ(read.size(), 1u);
	EXPECT_EQ(read.at("Default").positions[0], (GamepadButtonPosition{500, 1.5f, 2.5f}));
	EXPECT_EQ(read.at("Default").opacity, 0.5f);

	// Each of these makes the whole entry unreadable.
	struct Case
	{
		const char* what;
		std::function<void(PropertyDictionary&)> damage;
	};
	const Case cases[] = {
		{"a position without originY",
			[](PropertyDictionary& p) {
				p.set("positions", PropertyValue::Array{PropertyDictionary{{"button", 1}, {"originX", 1.0}}});
			}},
		{"a button that is a real",
			[](PropertyDictionary& p) {
				p.set("positions",
					PropertyValue::Array{PropertyDictionary{{"button", 1.0}, {"originX", 1.0}, {"originY", 1.0}}});
			}},
		{"no lastUpdatedAt", [](PropertyDictionary& p) { p.erase("lastUpdatedAt"); }},
		{"a size that is text", [](PropertyDictionary& p) { p.set("sizes", PropertyValue::Array{"big"}); }},
		{"a colour without alpha",
			[](PropertyDictionary& p) {
				p.set("colors", PropertyValue::Array{PropertyDictionary{{"red", 1.0}, {"green", 1.0}, {"blue", 1.0}}});
			}},
	};
	for (const Case& c : cases)
	{
		PropertyDictionary damaged = profile;
		c.damage(damaged);
		const PropertyValue::Data bytes = Encode(PropertyDictionary{{"Default", profile}, {"Other", damaged}});
		store.set("controlProfiles", bytes);
		EXPECT_TRUE(manager.loadProfilesByName().empty()) << c.what;
		manager.deleteProfile("Default");
		EXPECT_EQ(store.data("controlProfiles"), bytes) << c.what << ": delete writes nothing";
	}
}

TEST_F(ProfileStoreTest, OlderSingleLayoutBecomesTheStoredDefault)
{
	ControlOptionsViewModel::shared().touchControlsOpacity.set(0.5f);
	const PropertyValue::Array positions{
		PropertyDictionary{{"button", 0}, {"originX", 10.0f}, {"originY", 20.0f}},
		PropertyDictionary{{"button", 12}, {"originX", 30.0f}, {"originY", 40.0f}},
	};
	store.set("controlPositions", Encode(positions));
	const auto migrated = manager.loadCurrentProfile();
	ASSERT_TRUE(migrated.has_value());
	EXPECT_EQ(migrated->name, "Default");
	EXPECT_EQ(migrated->positions,
		(std::vector<GamepadButtonPosition>{{0, 10, 20}, {12, 30, 40}}));
	EXPECT_TRUE(migrated->colors.empty());
	EXPECT_TRUE(migrated->sizes.empty());
	EXPECT_EQ(migrated->opacity, 0.5f);

	const auto stored = manager.loadProfilesByName();
	ASSERT_EQ(stored.size(), 1u);
	EXPECT_EQ(stored.at("Default"), *migrated);
	EXPECT_EQ(store.string("profileLastUsed"), "Default");
	EXPECT_TRUE(store.data("controlPositions").has_value()) << "the older keys stay";

	// With colours and sizes beside them, those come along too.
	store.remove("controlProfiles");
	store.set("colorPositions", Encode(PropertyValue::Array{
		PropertyDictionary{{"red", 1.0}, {"green", 0.0}, {"blue", 0.0}, {"alpha", 1.0}}}));
	store.set("buttonSizes", Encode(PropertyValue::Array{50.0, 120.0}));
	const auto again = manager.loadCurrentProfile();
	ASSERT_TRUE(again.has_value());
	EXPECT_EQ(again->colors, (std::vector<GamepadButtonColor>{{1, 0, 0, 1}}));
	EXPECT_EQ(again->sizes, (std::vector<double>{50, 120}));

	// Unreadable older positions give nothing and store nothing.
	store.remove("controlProfiles");
	store.set("controlPositions", PropertyValue::Data{'b', 'p', 'l', 'i', 's', 't'});
	EXPECT_FALSE(manager.loadCurrentProfile().has_value());
	EXPECT_FALSE(store.object("controlProfiles").has_value());
}

TEST_F(ProfileStoreTest, UnreadableProfilesAreKeptBeforeTheFirstWriteOverThem)
{
	const PropertyValue::Data damaged{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xff, 0x01};
	store.set("controlProfiles", damaged);
	store.set("profileLastUsed", "Mine");

	testing::internal::CaptureStdout();
	manager.saveProfile(Profile("Default", 2), true);
	const std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_NE(printed.find("\"controlProfiles.unreadable\""), std::string::npos) << printed;
	EXPECT_EQ(store.data("controlProfiles.unreadable"), damaged);
	EXPECT_EQ(manager.loadProfilesByName().size(), 1u);

	// A later write over a readable entry keeps nothing more; a second
	// damage goes to the next free name and the first backup stays.
	manager.saveProfile(Profile("Other", 1), false);
	EXPECT_FALSE(store.object("controlProfiles.unreadable.1").has_value());
	const PropertyValue::Data newer = Encode(PropertyDictionary{{"Default", "a newer format"}});
	store.set("controlProfiles", newer);
	testing::internal::CaptureStdout();
	manager.saveProfiles({});
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(store.data("controlProfiles.unreadable"), damaged);
	EXPECT_EQ(store.data("controlProfiles.unreadable.1"), newer);

	// An entry of another type altogether is kept as it was.
	store.set("controlProfiles", "not data");
	testing::internal::CaptureStdout();
	manager.saveProfile(Profile("Default", 1), true);
	testing::internal::GetCapturedStdout();
	EXPECT_EQ(store.string("controlProfiles.unreadable.2"), "not data");
}

}
