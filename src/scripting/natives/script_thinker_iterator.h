#pragma once
// ThinkerIterator: the script object that walks the current level's
// thinkers of a class, by status number.

#include "objects/object.h"
#include "objects/thinker_iterator.h"

// Scripts keep these in fields and may save them, so unlike the engine's own
// iterators it marks the thinker it holds, is never written to a save, and
// stops walking once the lists it was made for may be gone.
class DThinkerIterator : public DObject, public FThinkerIterator
{
	DECLARE_CLASS(DThinkerIterator, DObject)
public:
	// Over the primary level; a statnum of 128 or more walks every ticked one.
	static DThinkerIterator* Create(const PClass* type, int statnum);

	DThinker* Next(bool exact);
	void Reinit();
	size_t PropagateMark() override;

private:
	DThinkerIterator(FLevelLocals* level, const PClass* type, int statnum);
	// Whether the level's thinkers were cleared since the iterator was made.
	bool Outlived() const { return FThinkerCollection::ClearCount != CreatedAt; }

	uint32_t CreatedAt;
};
