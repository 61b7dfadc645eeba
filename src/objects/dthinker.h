#pragma once
// Thinkers: the objects a level runs each tic, kept in rings per status
// number. Only the links and the owning level exist so far; the lists and
// the tick loop join them later.

#include "dobject.h"

struct FLevelLocals;

class DThinker : public DObject
{
	DECLARE_CLASS(DThinker, DObject)
public:
	// Null while the thinker is in no list; a restored thinker that no list
	// took back keeps them null.
	DThinker* ListNext = nullptr;
	DThinker* ListPrev = nullptr;
	FLevelLocals* Level = nullptr;
};
