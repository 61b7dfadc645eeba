// Iterators over the thinkers of a level, the things and lines near a point,
// and the lines and sectors of one id.

class ThinkerIterator native
{
	native static ThinkerIterator Create(class<Object> type = "Actor", int statnum = Thinker.MAX_STATNUM + 1);
	native Thinker Next(bool exact = false);
	native void Reinit();
}

class BlockThingsIterator native
{
	native Actor thing;
	native Vector3 position;
	native int portalflags;

	native static BlockThingsIterator Create(Actor origin, double checkradius = -1, bool ignorerestricted = false);
	native static BlockThingsIterator CreateFromPos(double checkx, double checky, double checkz, double checkh,
		double checkradius, bool ignorerestricted);
	native bool Next();
}

class BlockLinesIterator native
{
	native Line curline;
	native Vector3 position;
	native int portalflags;

	native static BlockLinesIterator Create(Actor origin, double checkradius = -1);
	native static BlockLinesIterator CreateFromPos(Vector3 pos, double checkh, double checkradius, Sector sec = null);
	native bool Next();
}

// The sectors of a tag and the lines of a line id, made by the level's
// CreateSectorTagIterator and CreateLineIdIterator; Next gives -1 at the end.
class SectorTagIterator native
{
	native int Next();
	// The stair builder's old order: the next sector after `sector` by index
	// that carries the tag.
	native int NextCompat(bool compatible, int sector);
}

class LineIdIterator native
{
	native int Next();
}

// The actors of one thing id that are of a class or derive from it, made by
// the level's CreateActorIterator. A thing id of 0 or no class finds
// nothing; a walk that has reached its end starts again from the first actor
// at the next call.
class ActorIterator native
{
	// Over the current level.
	native static ActorIterator Create(int tid, class<Actor> type = "Actor");

	native Actor Next();
	native void Reinit();
}
