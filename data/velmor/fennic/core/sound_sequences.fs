// A playing sound sequence (SNDSEQ) on an actor, a sector or a polyobject.
// Sequence numbers are translated by type: 0 platform, 1 door,
// 2 environment; any larger type takes the number as the sequence itself.

class SeqNode native
{
	native bool AreModesSameID(int sequence, int type, int mode1);
	native bool AreModesSame(Name name, int mode1);
	native Name GetSequenceName();
	native void AddChoice(int seqnum, int type);
	native static Name GetSequenceSlot(int sequence, int type);
	native static void MarkPrecacheSounds(int sequence, int type);
}

// The sources a sequence plays on.
class SeqActorNode : SeqNode native
{
}

class SeqPolyNode : SeqNode native
{
}

class SeqSectorNode : SeqNode native
{
}
