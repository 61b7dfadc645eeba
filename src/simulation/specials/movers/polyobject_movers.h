#pragma once
// The movers that drive polyobjects, and what scripts ask of them.

struct FLevelLocals;

// True when the level has the polyobject with the number and a live mover
// drives it.
bool PO_Busy(FLevelLocals* level, int polyNum);
