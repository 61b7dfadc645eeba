#pragma once
// Everything a 2D segment crosses (lines, actors or both), in the order of
// the distance along it.

#include <cstdint>

#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/movement_math.h"
#include "utility/vectors.h"

class AActor;

struct divline_t
{
	double x, y;
	double dx, dy;
};

struct intercept_t
{
	// 0 at the segment's start, 1 at its end.
	double fraction;
	bool isline;
	bool done;
	union
	{
		AActor* thing;
		line_t* line;
	};
};

// The intercepts of every traversal in progress. Traversals nest (a special
// run during a trace may start another), each owning the tail from its
// first index; storage grows in blocks that never move, so an intercept an
// outer traversal holds stays where it is while a nested one adds more.
class FInterceptStore
{
public:
	FInterceptStore() = default;
	FInterceptStore(const FInterceptStore&) = delete;
	FInterceptStore& operator=(const FInterceptStore&) = delete;
	~FInterceptStore();

	unsigned Size() const { return count; }
	void Clamp(unsigned size)
	{
		if (size < count) count = size;
	}
	intercept_t& operator[](unsigned index) { return blocks[index / BlockSize][index % BlockSize]; }
	void Push(const intercept_t& entry);

private:
	static constexpr unsigned BlockSize = 128;
	TArray<intercept_t*> blocks;
	unsigned count = 0;
};

// The one store all traversals share.
FInterceptStore& SharedIntercepts();

enum
{
	PT_ADDLINES = 1,
	PT_ADDTHINGS = 2,
	PT_COMPATIBLE = 4,
	// The second point is a delta from the first.
	PT_DELTA = 8,
};

class FPathTraverse
{
public:
	FPathTraverse(FLevelLocals* level, double x1, double y1, double x2, double y2, int flags, double startfrac = 0);
	FPathTraverse(const FPathTraverse&) = delete;
	FPathTraverse& operator=(const FPathTraverse&) = delete;
	virtual ~FPathTraverse();

	// The nearest intercept not yet returned, or null.
	intercept_t* Next();
	// Restarts on the far side of a passable portal line: 1 for a linked
	// portal, -1 for any other, 0 when nothing was done.
	int PortalRelocate(intercept_t* in, int flags, TVector3<double>* position = nullptr);
	void PortalRelocate(const DVector2& displacement, int flags, double hitfrac);

	const divline_t& Trace() const { return trace; }

	FLevelLocals* Level;

protected:
	// For derived traversals that collect differently: they call init once
	// their own state is ready.
	explicit FPathTraverse(FLevelLocals* level) : Level(level) {}
	void init(double x1, double y1, double x2, double y2, int flags, double startfrac = 0);
	void AddIntercept(double frac, bool isline, void* what);

	virtual void AddLineIntercepts(int bx, int by);
	virtual void AddThingIntercepts(int bx, int by, FBlockThingsIterator& it, bool compatible);

	divline_t trace = {};
	double startfrac = 0;
	unsigned firstintercept = 0;
};

// The fraction along t at which l crosses it; 0 for parallel lines.
double P_InterceptVector(const divline_t* t, const divline_t* l);
int P_AproxDistance(int dx, int dy);
