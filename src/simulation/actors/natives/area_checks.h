#pragma once
// The geometric questions of actor scripts: a clear line of fire, actors of
// a class nearby, whether an actor fits at a spot, and floor and ceiling
// heights at a point.

#include "simulation/actors/natives/native_services.h"
#include "simulation/movement/trace.h"

class AActor;
class PClass;

// Flags of CheckLOF.
enum : int
{
	CLOFF_NOAIM_VERT = 0x1,
	CLOFF_NOAIM_HORZ = 0x2,
	CLOFF_JUMPENEMY = 0x4,
	CLOFF_JUMPFRIEND = 0x8,
	CLOFF_JUMPOBJECT = 0x10,
	CLOFF_JUMPNONHOSTILE = 0x20,
	CLOFF_SKIPENEMY = 0x40,
	CLOFF_SKIPFRIEND = 0x80,
	CLOFF_SKIPOBJECT = 0x100,
	CLOFF_SKIPNONHOSTILE = 0x200,
	CLOFF_MUSTBESHOOTABLE = 0x400,
	CLOFF_SKIPTARGET = 0x800,
	CLOFF_ALLOWNULL = 0x1000,
	CLOFF_CHECKPARTIAL = 0x2000,
	CLOFF_MUSTBEGHOST = 0x4000,
	CLOFF_IGNOREGHOST = 0x8000,
	CLOFF_MUSTBESOLID = 0x10000,
	CLOFF_BEYONDTARGET = 0x20000,
	CLOFF_FROMBASE = 0x40000,
	CLOFF_MUL_HEIGHT = 0x80000,
	CLOFF_MUL_WIDTH = 0x100000,
	CLOFF_JUMP_ON_MISS = 0x200000,
	CLOFF_AIM_VERT_NOOFFSET = 0x400000,
	CLOFF_SETTARGET = 0x800000,
	CLOFF_SETMASTER = 0x1000000,
	CLOFF_SETTRACER = 0x2000000,
};

// Flags of CheckBlock.
enum : int
{
	CBF_NOLINES = 0x1,
	CBF_SETTARGET = 0x2,
	CBF_SETMASTER = 0x4,
	CBF_SETTRACER = 0x8,
	CBF_SETONPTR = 0x10,
	CBF_DROPOFF = 0x20,
	CBF_NOACTORS = 0x40,
	CBF_ABSOLUTEPOS = 0x80,
	CBF_ABSOLUTEANGLE = 0x100,
};

// Flags of GetZAt.
enum : int
{
	GZF_ABSOLUTEPOS = 0x1,
	GZF_ABSOLUTEANG = 0x2,
	GZF_CEILING = 0x4,
	GZF_3DRESTRICT = 0x8,
	GZF_NOPORTALS = 0x10,
	GZF_NO3DFLOOR = 0x20,
};

struct FLineOfFire
{
	int flags = 0;
	double range = 0;
	double minrange = 0;
	double angle = 0;
	double pitch = 0;
	double offsetheight = 0;
	double offsetwidth = 0;
	int selector = 0;
	double offsetforward = 0;
};

bool CheckLOF(AActor* self, const FLineOfFire& fire);
// CheckLOF's judgement of each actor its trace meets; userdata is its
// trace data.
ETraceStatus CheckLOFTraceFunc(FTraceResults& trace, void* userdata);
bool CheckProximity(AActor* self, PClass* classname, double distance, int count, int flags, int selector);
int CountProximity(AActor* self, PClass* classname, double distance, int flags, int selector);
bool CheckBlock(AActor* self, int flags, int selector, double xofs, double yofs, double zofs, double angle);
double GetZAt(AActor* self, double px, double py, double angle, int flags, int selector);
