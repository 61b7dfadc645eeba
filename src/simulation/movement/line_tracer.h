#pragma once
// The script object through which scripts run a trace with a callback of
// their own: the class's virtual "TraceCallback" sees each candidate hit in
// Results and answers as a native trace callback does.

#include "objects/object.h"
#include "simulation/movement/trace.h"

class DLineTracer : public DObject
{
	DECLARE_CLASS(DLineTracer, DObject)
public:
	FTraceResults Results;

	// The callback handed to Trace, with the tracer object as its data.
	static ETraceStatus TraceCallback(FTraceResults& results, void* data);
	// The script's answer for the hit in Results; 0 (stop) when the object's
	// class has no such function.
	int CallFennicCallback();
};
