// The held-key ledger: one key-down when the first holder takes a key, one
// key-up when the last one lets go, whatever order presses, releases and
// release-everything calls come in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/held_key_ledger.h"

namespace
{

struct Step
{
	enum Kind
	{
		Press,
		Release,
		ReleaseAll,
	} kind;
	int source;
	int element;
	int key = 0;
};

struct LedgerCase
{
	const char* name;
	std::vector<Step> steps;
	std::vector<std::string> posted;
};

TEST(HeldKeyLedgerTest, EveryKeyGoesDownAndUpExactlyOnce)
{
	const LedgerCase cases[] = {
		{"press and release", {{Step::Press, 1, 1, 7}, {Step::Release, 1, 1}}, {"7 down", "7 up"}},
		{"pressing again holds on",
			{{Step::Press, 1, 1, 7}, {Step::Press, 1, 1, 7}, {Step::Release, 1, 1}, {Step::Release, 1, 1}},
			{"7 down", "7 up"}},
		{"two holders of one key: up with the last",
			{{Step::Press, 1, 1, 7}, {Step::Press, 1, 2, 7}, {Step::Release, 1, 1}, {Step::Release, 1, 2}},
			{"7 down", "7 up"}},
		{"a button and a controller element of one key",
			{{Step::Press, 1, 1, 7}, {Step::Press, 2, 1, 7}, {Step::ReleaseAll, 1, 0}, {Step::Release, 2, 1}},
			{"7 down", "7 up"}},
		{"release everything of a source, then the lifts",
			{{Step::Press, 1, 1, 7}, {Step::Press, 1, 2, 8}, {Step::Press, 2, 1, 9}, {Step::ReleaseAll, 1, 0},
				{Step::Release, 1, 1}, {Step::Release, 1, 2}, {Step::ReleaseAll, 2, 0}},
			{"7 down", "8 down", "9 down", "8 up", "7 up", "9 up"}},
		{"a holder that never pressed", {{Step::Release, 1, 1}, {Step::ReleaseAll, 3, 0}}, {}},
		{"a holder moves to another key",
			{{Step::Press, 1, 1, 7}, {Step::Press, 1, 1, 8}, {Step::Release, 1, 1}},
			{"7 down", "7 up", "8 down", "8 up"}},
	};
	int sources[4];
	for (const LedgerCase& c : cases)
	{
		HeldKeyLedger ledger;
		std::vector<std::string> posted;
		for (const Step& step : c.steps)
		{
			const HeldKeyLedger::Holder holder{&sources[step.source], uintptr_t(step.element)};
			switch (step.kind)
			{
			case Step::Press:
				ledger.press(holder, step.key, [&posted, key = step.key](bool pressed) {
					posted.push_back(std::to_string(key) + (pressed ? " down" : " up"));
				});
				break;
			case Step::Release: ledger.release(holder); break;
			case Step::ReleaseAll: ledger.releaseAll(&sources[step.source]); break;
			}
		}
		EXPECT_EQ(posted, c.posted) << c.name;
		for (int key : {7, 8, 9})
			EXPECT_EQ(ledger.holderCount(key), 0) << c.name << ": key " << key << " still held";
	}
}

TEST(HeldKeyLedgerTest, APostThatReleasesInTurnLeavesTheLedgerWhole)
{
	HeldKeyLedger ledger;
	int source = 0;
	std::vector<std::string> posted;
	const HeldKeyLedger::Holder first{&source, 1};
	const HeldKeyLedger::Holder second{&source, 2};
	ledger.press(first, 7, [&](bool pressed) {
		posted.push_back(pressed ? "7 down" : "7 up");
		// Going down lets another holder go, as a host reacting to the key might.
		if (pressed)
			ledger.release(second);
	});
	ledger.press(second, 8, [&](bool pressed) { posted.push_back(pressed ? "8 down" : "8 up"); });
	ledger.releaseAll(&source);
	EXPECT_EQ(posted, (std::vector<std::string>{"7 down", "8 down", "8 up", "7 up"}));
	EXPECT_FALSE(ledger.isHeld(first));
}

}
