// Level fixes that run right after a map is loaded, before its things are
// spawned: each class derived from this one gets the map's checksum and name
// and changes what it knows to be broken.

class LevelPostProcessor native play
{
	protected native LevelLocals Level;

	protected void Apply(Name checksum, String mapname)
	{
	}

	protected native void OffsetSectorPlane(int sector, int plane, double offset);
	protected native void SetSectorPlane(int sector, int plane, Vector3 normal, double d);
	protected native void ClearSectorTags(int sector);
	protected native void AddSectorTag(int sector, int tag);
	protected native void ClearLineIDs(int line);
	protected native void AddLineID(int line, int tag);

	protected native uint GetThingCount();
	protected native uint AddThing(int ednum, Vector3 pos, int angle = 0, uint skills = 0xffffffff, uint flags = 0);
	protected native int GetThingEdNum(uint thing);
	protected native void SetThingEdNum(uint thing, int ednum);
	protected native Vector3 GetThingPos(uint thing);
	protected native void SetThingXY(uint thing, double x, double y);
	protected native void SetThingZ(uint thing, double z);
	protected native int GetThingAngle(uint thing);
	protected native void SetThingAngle(uint thing, int angle);
	protected native uint GetThingSkills(uint thing);
	protected native void SetThingSkills(uint thing, uint skills);
	protected native uint GetThingFlags(uint thing);
	protected native void SetThingFlags(uint thing, uint flags);
	protected native int GetThingSpecial(uint thing);
	protected native void SetThingSpecial(uint thing, int special);
	protected native int GetThingArgument(uint thing, uint index);
	protected native Name GetThingStringArgument(uint thing);
	protected native void SetThingArgument(uint thing, uint index, int value);
	protected native void SetThingStringArgument(uint thing, Name value);
	protected native int GetThingID(uint thing);
	protected native void SetThingID(uint thing, int id);

	protected native void SetVertex(uint vertex, double x, double y);
	protected native double, bool GetVertexZ(uint vertex, int plane);
	protected native void SetVertexZ(uint vertex, int plane, double z);
	protected native void RemoveVertexZ(uint vertex, int plane);
	protected native void SetLineVertexes(uint line, uint v1, uint v2);
	protected native void FlipLineSideRefs(uint line);
	protected native void SetLineSectorRef(uint line, uint side, uint sector);
	protected native Actor GetDefaultActor(Name actorclass);
}
