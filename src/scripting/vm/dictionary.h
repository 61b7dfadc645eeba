#pragma once
// Dictionary: a garbage-collected map from strings to strings that scripts
// can keep and save with the game; it is saved as the text of one JSON
// object. DictionaryIterator walks one in node order.
//
// Neither class name carries the one-letter prefix the registry drops; their
// records put one in front, so that they are registered (and saved) as
// "Dictionary" and "DictionaryIterator", the names scripts declare.

#include "objects/object.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class Dictionary : public DObject
{
	DECLARE_CLASS(Dictionary, DObject)
public:
	using MapType = TMap<FString, FString>;

	void Serialize(FSerializer& arc) override;

	MapType Map;
};

class DictionaryIterator : public DObject
{
	DECLARE_CLASS(DictionaryIterator, DObject)
public:
	// Saving an iterator raises; there is nothing to read back.
	void Serialize(FSerializer& arc) override;

	// Starts a walk over the dictionary; a null one walks as empty.
	void init(Dictionary* dict);
	// Moves to the next entry in node order; false when none is left, with
	// the current entry kept.
	bool Next();
	// The current entry, read again from its node: null before the first
	// Next, and when the dictionary changed so that its node is now free or
	// past the table.
	const Dictionary::MapType::Pair* CurrentPair();

	// The next node to look at.
	unsigned Position = 0;
	// The node of the entry the last successful Next found, or -1. Kept as a
	// position rather than a pointer: inserting into the map may move its
	// nodes and removing may clear them.
	int PairIndex = -1;
	Dictionary* Dict = nullptr;
};
