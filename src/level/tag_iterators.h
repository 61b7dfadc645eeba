#pragma once
// Walks of the sectors carrying a tag and the lines carrying a line id, over
// the tag chains of the level's tag manager. Plain values: copied freely,
// held on the stack or inside the script iterators.

#include "level/tag_manager.h"

struct line_t;

class FSectorTagIterator
{
public:
	// Tag 0 walks every sector without a tag, in index order.
	FSectorTagIterator(const FTagManager& manager, int tag);
	// Tag 0 with a line means the line's back sector alone (none without
	// one); any other tag as above.
	FSectorTagIterator(const FTagManager& manager, int tag, const line_t* line);

	// The next sector index; -1 at the end and ever after.
	int Next();
	// With compat the next sector after `sector` in index order that carries
	// the tag, the iterator itself not moved: the stair builder's old walk.
	int NextCompat(bool compat, int sector);

private:
	const FTagManager* manager;
	int searchtag;
	int cursor;
	// The line form's single back sector. Kept apart from the tag: every
	// tag value, INT_MIN included, is a tag scripts may search for.
	bool single = false;
};

class FLineIdIterator
{
public:
	FLineIdIterator(const FTagManager& manager, int id);

	// The next line index; -1 at the end and ever after.
	int Next();

private:
	const FTagManager* manager;
	int cursor;
};
