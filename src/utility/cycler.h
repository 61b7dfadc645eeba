#pragma once
// A value that swings between two bounds over a period in one of five wave
// shapes; dynamic lights pulse and flicker their radii with it.

enum ECycleType
{
	CYCLE_Linear = 0,    // up and back down: a triangle over two cycles
	CYCLE_Sin = 1,       // one full sine wave per cycle
	CYCLE_Cos = 2,
	CYCLE_SawTooth = 3,  // restarts at start every cycle
	CYCLE_Square = 4,    // alternates between the bounds every cycle
};

class FCycler
{
public:
	void SetParams(double start, double end, double cycle, bool update = false);
	void Update(double seconds);

	void ShouldCycle(bool should) { shouldCycle = should; }
	void SetCycleType(int type) { cycleType = type; }
	double GetVal() const { return current; }
	operator double() const { return current; }

	double start = 0;
	double end = 0;
	double current = 0;
	double time = 0;        // seconds into the current sweep
	double cycle = 0;       // seconds of one sweep from one bound to the other
	bool increment = true;  // sweeping from start towards end
	bool shouldCycle = false;
	int cycleType = CYCLE_Linear;
};
