// The table movement reaches the actors and the specials through: every
// entry is filled by the folder that owns the function once the program
// links movement, so no move, collision or crush calls an empty entry.

#include <gtest/gtest.h>

#include "simulation/movement/contact_calls.h"

namespace
{

TEST(ContactCallsTest, EveryEntryIsFilledAtStartUp)
{
	const struct
	{
		const char* name;
		bool filled;
	} entries[] = {
		{"DamageMobj", ContactCalls.DamageMobj != nullptr},
		{"PoisonMobj", ContactCalls.PoisonMobj != nullptr},
		{"TouchSpecialThing", ContactCalls.TouchSpecialThing != nullptr},
		{"GiveBody", ContactCalls.GiveBody != nullptr},
		{"IsFriend", ContactCalls.IsFriend != nullptr},
		{"GetMissileDamage", ContactCalls.GetMissileDamage != nullptr},
		{"BloodSplatter", ContactCalls.BloodSplatter != nullptr},
		{"RipperBlood", ContactCalls.RipperBlood != nullptr},
		{"ExplodeMissile", ContactCalls.ExplodeMissile != nullptr},
		{"ProjectileHitLinedef", ContactCalls.ProjectileHitLinedef != nullptr},
		{"GetRealMaxHealth", ContactCalls.GetRealMaxHealth != nullptr},
		{"ActivateLine", ContactCalls.ActivateLine != nullptr},
		{"TestActivateLine", ContactCalls.TestActivateLine != nullptr},
		{"PredictLine", ContactCalls.PredictLine != nullptr},
		{"ExecuteSpecial", ContactCalls.ExecuteSpecial != nullptr},
	};
	static_assert(sizeof(entries) / sizeof(entries[0]) * sizeof(void (*)()) == sizeof(FContactCalls),
		"an entry of the table is missing from the test");
	for (const auto& entry : entries)
		EXPECT_TRUE(entry.filled) << entry.name;
}

}
