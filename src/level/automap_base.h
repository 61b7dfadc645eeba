#pragma once
// The automap as the level and the rest of the engine see it: the object
// each level owns (FLevelLocals::automap), which the automap's subsystem
// (ui/automap) makes and draws. The level document re-reads its line
// settings after a restore without reaching up to the drawing.

#include "objects/object.h"
#include "utility/vectors.h"

struct FLevelLocals;
struct event_t;

// The automap as the rest of the engine sees it.
class DAutomapBase : public DObject
{
	DECLARE_CLASS(DAutomapBase, DObject)
public:
	FLevelLocals* Level = nullptr;

	virtual bool Responder(event_t* event, bool last) = 0;
	virtual void Ticker() = 0;
	// The height is the room above the status bar, in pixels.
	virtual void Drawer(int height) = 0;
	virtual void NewResolution() = 0;
	virtual void LevelInit() = 0;
	virtual void UpdateShowAllLines() = 0;
	virtual void GoBig() = 0;
	virtual void ResetFollowLocation() = 0;
	// The mark's number, or -1 when marks cannot be shown.
	virtual int addMark() = 0;
	// True when the digit graphic of mark 0 exists.
	virtual bool clearMarks() = 0;
	// The centre of the visible window.
	virtual TVector2<double> GetPosition() = 0;
	virtual void startDisplay() = 0;
};
