#pragma once
// Walks of the sectors carrying a tag and the lines carrying a line id.

#include "level/level_locals.h"

class FTagIndexIterator
{
public:
	// Next returns -1 at the end.
	int Next() { return position < found.Size() ? found[position++] : -1; }

protected:
	explicit FTagIndexIterator(TArray<int> indices) : found(std::move(indices)) {}

private:
	TArray<int> found;
	unsigned position = 0;
};

class FSectorTagIterator : public FTagIndexIterator
{
public:
	FSectorTagIterator(const FTagManager& tags, int tag) : FTagIndexIterator(tags.SectorsWithTag(tag)) {}
};

class FLineIdIterator : public FTagIndexIterator
{
public:
	FLineIdIterator(const FTagManager& tags, int id) : FTagIndexIterator(tags.LinesWithID(id)) {}
};
