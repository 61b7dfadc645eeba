enum ETraceHitType
{
	TRACE_HitNone,
	TRACE_HitFloor,
	TRACE_HitCeiling,
	TRACE_HitWall,
	TRACE_HitActor,
	TRACE_CrossingPortal,
	TRACE_HasHitSky,
}

enum ETraceTier
{
	TIER_Middle,
	TIER_Upper,
	TIER_Lower,
	TIER_FFloor,
}

// The answers of TraceCallback.
enum ETraceStatus
{
	TRACE_Stop,
	TRACE_Continue,
	TRACE_Skip,
	TRACE_Abort,
	TRACE_ContinueOutOfBounds,
}

enum ETraceFlags
{
	TRACE_NoSky = 0x01,
	TRACE_PortalRestrict = 0x08,
	TRACE_ReportPortals = 0x10,
	TRACE_HitSky = 0x40,
}

// What a trace met, as the engine's tracer writes it.
struct TraceResults native
{
	native Sector HitSector;
	native TextureID HitTexture;
	native Vector3 HitPos;
	native Vector3 HitVector;
	native Vector3 SrcFromTarget;
	native double SrcAngleFromTarget;
	native double Distance;
	native double Fraction;
	native Actor HitActor;
	native Line HitLine;
	native uint8 Side;
	native uint8 Tier;
	native bool unlinked;
	native ETraceHitType HitType;
	native F3DFloor ffloor;
	native Sector CrossedWater;
	native Vector3 CrossedWaterPos;
	native F3DFloor Crossed3DWater;
	native Vector3 Crossed3DWaterPos;
}

// A ray through the map whose every candidate hit this object's
// TraceCallback judges; a derived class overrides it.
class LineTracer : Object native
{
	native @TraceResults Results;

	native bool Trace(Vector3 start, Sector sec, Vector3 direction, double maxDist, int traceFlags,
		uint wallMask = 0xFFFFFFFF, bool ignoreAllActors = false, Actor ignore = null);

	virtual int TraceCallback()
	{
		return TRACE_Stop;
	}
}
