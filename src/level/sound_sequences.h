#pragma once
// Playing sound sequences: the scripts of SNDSEQ (compiled by
// common/audio/sound/sndseq.h) run on an actor, a sector's channel or a
// polyobject while movers and scripts act, one interpreter step per batch
// of game tics. Each level keeps its running sequences in one list, newest
// first.

#include <cstdint>

#include "common/audio/sound/sndseq.h"
#include "common/audio/sound/sound_engine.h"
#include "objects/object.h"
#include "utility/tarray.h"

struct FLevelLocals;
struct sector_t;
struct FPolyObj;
class AActor;

class DSeqNode : public DObject
{
	DECLARE_CLASS(DSeqNode, DObject)
public:
	// The next step: a word index into the compiled sequence.
	int32_t Position = 0;
	int32_t SequenceIndex = -1;
	FSoundID CurrentSound;
	// 0 none, -1 the playing sound is not cut when the sequence stops.
	FSoundID StopSoundId;
	int32_t DelayTics = 0;
	float Volume = 1.f;
	float Atten = 1.001f;
	int32_t ModeNumber = 0;
	FLevelLocals* Level = nullptr;
	// The sequences a random-child step chooses from.
	TArray<int32_t> ChoiceList;
	DSeqNode* ChildNode = nullptr;
	DSeqNode* ParentNode = nullptr;
	DSeqNode* NextNode = nullptr;
	DSeqNode* PrevNode = nullptr;

	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;

	virtual void EmitSound(int flags, FSoundID sound) {}
	virtual void* GetSource() { return nullptr; }
	virtual bool IsSounding() { return false; }
	virtual DSeqNode* CreateChild(int index) { return nullptr; }

	// One tic of the sequence.
	void Tick();
	// Starts the sequence over as a new node would: first step, no delay, no
	// sound, its stop sound, full volume, idle attenuation.
	void ActivateSequence(int index);
	// Adds the sequence the number picks to the random-child choices.
	void AddChoice(int number, int type);
	FName GetSequenceName() const;
	// Whether the mode and the node's own select the same sequence.
	bool AreModesSame(int number, int type, int mode) const;

protected:
	// A new node at the head of the level's list.
	void Start(FLevelLocals* level, int index, int mode);
};

class DSeqActorNode : public DSeqNode
{
	DECLARE_CLASS(DSeqActorNode, DSeqNode)
public:
	AActor* Actor = nullptr;

	static DSeqActorNode* StartNew(AActor* actor, int index, int mode);
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	void EmitSound(int flags, FSoundID sound) override;
	void* GetSource() override;
	bool IsSounding() override;
	DSeqNode* CreateChild(int index) override;
};

class DSeqPolyNode : public DSeqNode
{
	DECLARE_CLASS(DSeqPolyNode, DSeqNode)
public:
	FPolyObj* Poly = nullptr;

	static DSeqPolyNode* StartNew(FPolyObj* poly, int index, int mode);
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	void EmitSound(int flags, FSoundID sound) override;
	void* GetSource() override { return Poly; }
	bool IsSounding() override;
	DSeqNode* CreateChild(int index) override;
};

class DSeqSectorNode : public DSeqNode
{
	DECLARE_CLASS(DSeqSectorNode, DSeqNode)
public:
	// The entity channel in the low 3 bits, sound flags above.
	int32_t Channel = 0;
	sector_t* Sector = nullptr;

	static DSeqSectorNode* StartNew(sector_t* sector, int channel, int index, int mode);
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	void EmitSound(int flags, FSoundID sound) override;
	void* GetSource() override { return Sector; }
	bool IsSounding() override;
	DSeqNode* CreateChild(int index) override;
};

// Unless nostop, the source's running sequence stops first (every one of an
// actor or polyobject; the first on the sector's channel). The number picks
// the sequence (sndseq.h); none when it picks nothing.
DSeqNode* SN_StartSequence(AActor* actor, int sequence, int type, int mode, bool nostop = false);
DSeqNode* SN_StartSequence(sector_t* sector, int channel, int sequence, int type, int mode, bool nostop = false);
DSeqNode* SN_StartSequence(FPolyObj* poly, int sequence, int type, int mode, bool nostop = false);
// By name: the last sequence of that name.
DSeqNode* SN_StartSequence(AActor* actor, FName name, int mode);
DSeqNode* SN_StartSequence(AActor* actor, const char* name, int mode);
DSeqNode* SN_StartSequence(sector_t* sector, int channel, FName name, int mode);
DSeqNode* SN_StartSequence(sector_t* sector, int channel, const char* name, int mode);
DSeqNode* SN_StartSequence(FPolyObj* poly, FName name, int mode);
DSeqNode* SN_StartSequence(FPolyObj* poly, const char* name, int mode);
void SN_StopSequence(AActor* actor);
void SN_StopSequence(FPolyObj* poly);
// The first sequence of the sector whose channel is this value.
void SN_StopSequence(sector_t* sector, int channel);
DSeqNode* SN_CheckSequence(sector_t* sector, int channel);
// Whether the sector's first sequence was started with ChanLoop.
bool SN_IsMakingLoopingSound(sector_t* sector);
// One step of every sequence of the level, newest first; nothing while the
// game is paused. The game flow runs it after each batch of tics.
void SN_UpdateActiveSequences(FLevelLocals* level);
// Ends every sequence of the level, cutting its sound without the stop sound.
void SN_StopAllSequences(FLevelLocals* level);
void SN_DoStop(FLevelLocals* level, const void* source);
// Map scripts' change of the level's node at that position (0 newest). An
// offset that leaves the sequence's steps keeps the position.
void SN_ChangeNodeData(FLevelLocals* level, int nodeNum, int seqOffset, int delayTics, float volume,
	FSoundID currentSoundID);

// Tests see every sector start and stop here: the operation ("start" or
// "stop"), the sector, the channel, the sequence (its name, or its number
// and type as "number:type") and the mode.
extern void (*SequenceObserver)(const char* operation, sector_t* sector, int channel, const char* sequence, int mode);
// And every polyobject start (by number and type) and stop.
extern void (*PolySequenceObserver)(const char* operation, FPolyObj* poly, int sequence, int type, int mode);
