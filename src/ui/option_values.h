#pragma once
// The menus' option-value lists: by name, the values an option menu item
// offers, each with its text and a second text.

#include <limits>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct FOptionValues
{
	struct Pair
	{
		double Value = 0;
		FString TextValue;
		FString Text;
	};
	// The value of every pair of a string list (OPTIONSTRING).
	static constexpr double StringValue = std::numeric_limits<double>::max();

	TArray<Pair> mValues;
};

using FOptionMap = TMap<FName, FOptionValues*>;

// Owns its lists.
extern FOptionMap OptionValues;

// Drops every list (the menu definitions are read again).
void M_ClearOptionValues();
