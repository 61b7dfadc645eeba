#include "level/sound_sequences.h"

#include <algorithm>

#include "common/audio/sound/sound_serializer.h"
#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "level/polyobjects.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/serializer.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "world/actor.h"
#include "world/world_state.h"

IMPLEMENT_CLASS(DSeqNode, false, true)
IMPLEMENT_CLASS(DSeqActorNode, false, true)
IMPLEMENT_CLASS(DSeqPolyNode, false, false)
IMPLEMENT_CLASS(DSeqSectorNode, false, false)

IMPLEMENT_POINTERS_START(DSeqNode)
	IMPLEMENT_POINTER(ChildNode)
	IMPLEMENT_POINTER(ParentNode)
	IMPLEMENT_POINTER(NextNode)
	IMPLEMENT_POINTER(PrevNode)
IMPLEMENT_POINTERS_END

IMPLEMENT_POINTERS_START(DSeqActorNode)
	IMPLEMENT_POINTER(Actor)
IMPLEMENT_POINTERS_END

void (*SequenceObserver)(const char* operation, sector_t* sector, int channel, const char* sequence, int mode) = nullptr;
void (*PolySequenceObserver)(const char* operation, FPolyObj* poly, int sequence, int type, int mode) = nullptr;

namespace
{

FRandom pr_sndseq("SndSeq", true);

// The entity channel actor and polyobject sequences play on.
constexpr int SequenceChannel = CHAN_BODY;

// The level keeps the head as a plain object (a savegame may hold anything
// there).
DSeqNode* ListHead(FLevelLocals* level)
{
	return dynamic_cast<DSeqNode*>(level->sndseqlisthead);
}

const FSoundSequence* SequenceOf(int index)
{
	if (index < 0 || unsigned(index) >= SoundSequences.Size()) return nullptr;
	return SoundSequences[index];
}

// Whether the word index is the start of a step of the sequence (its end
// step included).
bool IsStepStart(const FSoundSequence& sequence, int position)
{
	const int size = int(sequence.Words.Size());
	for (int at = SeqFirstStep; at < size; at += SeqStepLength(sequence, at))
	{
		if (at == position) return true;
		if (at > position) return false;
	}
	return false;
}

int EndStep(const FSoundSequence& sequence)
{
	return int(sequence.Words.Size()) - 1;
}

template<class Visit>
void ForEachNode(FLevelLocals* level, Visit visit)
{
	if (level == nullptr) return;
	for (DSeqNode* node = ListHead(level); node != nullptr;)
	{
		DSeqNode* next = node->NextNode;
		if (!(node->Flags & FlagDestroyed) && !visit(node)) return;
		node = next;
	}
}

}

//==========================================================================
// The node
//==========================================================================

void DSeqNode::Start(FLevelLocals* level, int index, int mode)
{
	Level = level;
	ModeNumber = mode;
	ActivateSequence(index);
	DSeqNode* head = ListHead(level);
	NextNode = head;
	if (head != nullptr)
	{
		head->PrevNode = this;
		GC::WriteBarrier(head, this);
		GC::WriteBarrier(this, head);
	}
	level->sndseqlisthead = this;
	GC::WriteBarrier(this);
}

void DSeqNode::ActivateSequence(int index)
{
	const FSoundSequence* sequence = SequenceOf(index);
	SequenceIndex = index;
	Position = SeqFirstStep;
	DelayTics = 0;
	CurrentSound = FSoundID();
	StopSoundId = FSoundID(sequence != nullptr ? sequence->StopSound() : 0);
	Volume = 1.f;
	Atten = 1.001f;
}

void DSeqNode::OnDestroy()
{
	if (ParentNode != nullptr && ParentNode->ChildNode == this)
	{
		// The random-child step is done.
		ParentNode->Position++;
		ParentNode->ChildNode = nullptr;
	}
	if (Level != nullptr)
	{
		if (PrevNode != nullptr)
		{
			PrevNode->NextNode = NextNode;
			if (NextNode != nullptr) GC::WriteBarrier(PrevNode, NextNode);
		}
		else if (Level->sndseqlisthead == this)
		{
			Level->sndseqlisthead = NextNode;
			GC::WriteBarrier(NextNode);
		}
		if (NextNode != nullptr)
		{
			NextNode->PrevNode = PrevNode;
			if (PrevNode != nullptr) GC::WriteBarrier(NextNode, PrevNode);
		}
	}
	PrevNode = NextNode = nullptr;
	Super::OnDestroy();
}

FName DSeqNode::GetSequenceName() const
{
	const FSoundSequence* sequence = SequenceOf(SequenceIndex);
	return sequence != nullptr ? sequence->SeqName : FName(NAME_None);
}

void DSeqNode::AddChoice(int number, int type)
{
	const int index = SN_ResolveSequence(number, type);
	if (index >= 0) ChoiceList.Push(index);
}

bool DSeqNode::AreModesSame(int number, int type, int mode) const
{
	return SN_AreModesSame(number, type, mode, ModeNumber);
}

void DSeqNode::Tick()
{
	if (DelayTics > 0)
	{
		if (--DelayTics > 0) return;
	}
	const FSoundSequence* sequence = SequenceOf(SequenceIndex);
	if (sequence == nullptr)
	{
		Destroy();
		return;
	}
	// A sequence that loops without a step that waits (a restart after plain
	// plays) would run forever in one tic: it gets one pass per tic.
	int stepsLeft = int(sequence->Words.Size()) + 1;
	for (;;)
	{
		if (--stepsLeft < 0) return;
		const TArray<uint32_t>& words = sequence->Words;
		if (Position < SeqFirstStep || unsigned(Position) >= words.Size()) Position = EndStep(*sequence);
		const uint32_t word = words[Position];
		const int operand = SeqStepOperand(word);
		switch (SeqStepKind(word))
		{
		case SS_CMD_NONE:
			Position++;
			break;

		case SS_CMD_PLAY:
			if (!IsSounding())
			{
				CurrentSound = FSoundID(operand);
				EmitSound(0, CurrentSound);
			}
			Position++;
			break;

		case SS_CMD_WAITUNTILDONE:
			if (IsSounding()) return;
			Position++;
			CurrentSound = FSoundID();
			break;

		case SS_CMD_PLAYREPEAT:
			if (!IsSounding())
			{
				CurrentSound = FSoundID(operand);
				EmitSound(ChanLoop, CurrentSound);
			}
			return;

		case SS_CMD_PLAYLOOP:
			CurrentSound = FSoundID(operand);
			EmitSound(0, CurrentSound);
			DelayTics = unsigned(Position + 1) < words.Size() ? int32_t(words[Position + 1]) : 0;
			return;

		case SS_CMD_DELAY:
			DelayTics = operand;
			Position++;
			CurrentSound = FSoundID();
			return;

		case SS_CMD_DELAYRAND:
		{
			const int range = unsigned(Position + 1) < words.Size() ? std::max(int32_t(words[Position + 1]), 1) : 1;
			DelayTics = operand + int(pr_sndseq.GenRand32() % unsigned(range));
			Position += 2;
			CurrentSound = FSoundID();
			return;
		}

		case SS_CMD_VOLUME:
			Volume = float(operand / 65536.0);
			Position++;
			break;

		case SS_CMD_VOLUMEREL:
			Volume += float(operand / 65536.0);
			Position++;
			break;

		case SS_CMD_VOLUMERAND:
		{
			const int range = unsigned(Position + 1) < words.Size() ? int32_t(words[Position + 1]) : 0;
			const int r = int(pr_sndseq.GenRand32() & 255);
			Volume = float(operand / 65536.0 + (range > 0 ? r % range : r) / 255.0);
			Position += 2;
			break;
		}

		case SS_CMD_STOPSOUND:
			// Held until stopped.
			return;

		case SS_CMD_ATTENUATION:
			Atten = float(operand / 65536.0);
			Position++;
			break;

		case SS_CMD_RANDOMSEQUENCE:
		{
			if (ChoiceList.Size() == 0)
			{
				Position++;
				break;
			}
			if (ChildNode != nullptr) return;
			const int choice = int(pr_sndseq.GenRand32() & 255) % int(ChoiceList.Size());
			DSeqNode* child = CreateChild(ChoiceList[unsigned(choice)]);
			if (child == nullptr)
			{
				Position++;
				break;
			}
			child->Volume = Volume;
			child->Atten = Atten;
			child->ParentNode = this;
			ChildNode = child;
			GC::WriteBarrier(this, child);
			GC::WriteBarrier(child, this);
			return;
		}

		case SS_CMD_RESTART:
			Position = std::max(Position - operand, int(SeqFirstStep));
			break;

		case SS_CMD_DELAYONCE_DONE:
		{
			// Every node of this sequence, now and later, skips the delay.
			TArray<uint32_t>& shared = SoundSequences[SequenceIndex]->Words;
			shared[Position] = MakeSeqStep(SS_CMD_NONE, 0);
			if (Position - 1 >= SeqFirstStep) shared[Position - 1] = MakeSeqStep(SS_CMD_NONE, 0);
			Position++;
			break;
		}

		case SS_CMD_SELECT:
		{
			const int pairs = std::max(operand, 0);
			int chosen = -1;
			for (int i = 0; i < pairs && unsigned(Position + 2 + 2 * i) < words.Size(); i++)
			{
				const unsigned at = unsigned(Position + 1 + 2 * i);
				if (int32_t(words[at]) != ModeNumber) continue;
				chosen = SN_FindSequenceByNameIndex(int(words[at + 1]));
				if (chosen >= 0) break;
			}
			if (chosen < 0)
			{
				Position += 1 + 2 * pairs;
				break;
			}
			ActivateSequence(chosen);
			sequence = SoundSequences[chosen];
			stepsLeft = int(sequence->Words.Size()) + 1;
			break;
		}

		case SS_CMD_END:
			Destroy();
			return;

		default:
			Printf("Corrupted sound sequence: %s\n", sequence->SeqName.GetChars());
			Destroy();
			return;
		}
	}
}

void DSeqNode::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	int offset = Position - SeqFirstStep;
	FName name = GetSequenceName();
	int numChoices = int(ChoiceList.Size());
	::Serialize(arc, "seqoffset", offset, nullptr);
	::Serialize(arc, "delaytics", DelayTics, nullptr);
	::Serialize(arc, "volume", Volume, nullptr);
	::Serialize(arc, "atten", Atten, nullptr);
	::Serialize(arc, "modelnum", ModeNumber, nullptr);
	arc("next", NextNode);
	arc("prev", PrevNode);
	arc("childseqnode", ChildNode);
	arc("parentseqnode", ParentNode);
	FSoundID current = CurrentSound;
	::Serialize(arc, "id", current, nullptr);
	::Serialize(arc, "seqname", name, nullptr);
	::Serialize(arc, "numchoices", numChoices, nullptr);
	::Serialize(arc, "level", Level, nullptr);

	if (arc.isWriting())
	{
		if (numChoices > 0 && arc.BeginArray("choices"))
		{
			for (int index : ChoiceList)
			{
				FName choice = SequenceOf(index) != nullptr ? SoundSequences[index]->SeqName : FName(NAME_None);
				::Serialize(arc, nullptr, choice, nullptr);
			}
			arc.EndArray();
		}
		return;
	}

	const int index = SN_FindSequence(name);
	if (index < 0) I_Error("Unknown sound sequence '%s'\n", name.GetChars());
	const int delay = DelayTics;
	const float volume = Volume;
	const float atten = Atten;
	ActivateSequence(index);
	// An offset that is no step of the compiled sequence (a savegame from
	// other definitions, or a damaged one) ends the node at its next tic.
	const FSoundSequence& sequence = *SoundSequences[index];
	const int position = offset >= 0 && offset <= int(sequence.Words.Size()) ? SeqFirstStep + offset : -1;
	Position = position >= 0 && IsStepStart(sequence, position) ? position : EndStep(sequence);
	DelayTics = delay;
	Volume = volume;
	Atten = atten;
	CurrentSound = GlobalSoundEngine->isValidSoundId(current) ? current : FSoundID();

	ChoiceList.Clear();
	if (numChoices > 0 && arc.BeginArray("choices"))
	{
		const unsigned count = arc.ArraySize();
		for (unsigned i = 0; i < count; i++)
		{
			FName choice;
			::Serialize(arc, nullptr, choice, nullptr);
			ChoiceList.Push(SN_FindSequence(choice));
		}
		arc.EndArray();
	}
}

//==========================================================================
// Actor, polyobject and sector nodes
//==========================================================================

DSeqActorNode* DSeqActorNode::StartNew(AActor* actor, int index, int mode)
{
	auto* node = Create<DSeqActorNode>();
	node->Actor = actor;
	node->Start(actor->Level, index, mode);
	return node;
}

void DSeqActorNode::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("actor", Actor);
}

void* DSeqActorNode::GetSource()
{
	return GC::ReadBarrier(Actor);
}

void DSeqActorNode::OnDestroy()
{
	AActor* actor = GC::ReadBarrier(Actor);
	if (actor != nullptr && StopSoundId.index() != -1)
	{
		S_StopSound(actor, SequenceChannel);
		if (StopSoundId.index() > 0) EmitSound(0, StopSoundId);
	}
	Super::OnDestroy();
}

void DSeqActorNode::EmitSound(int flags, FSoundID sound)
{
	AActor* actor = GC::ReadBarrier(Actor);
	if (actor == nullptr) return;
	S_Sound(actor, SequenceChannel, flags, sound, std::clamp(Volume, 0.f, 1.f), Atten);
}

bool DSeqActorNode::IsSounding()
{
	AActor* actor = GC::ReadBarrier(Actor);
	return actor != nullptr && S_IsActorPlayingSomething(actor, SequenceChannel, CurrentSound);
}

DSeqNode* DSeqActorNode::CreateChild(int index)
{
	AActor* actor = GC::ReadBarrier(Actor);
	if (actor == nullptr || SequenceOf(index) == nullptr) return nullptr;
	DSeqNode* child = StartNew(actor, index, ModeNumber);
	return child;
}

DSeqPolyNode* DSeqPolyNode::StartNew(FPolyObj* poly, int index, int mode)
{
	auto* node = Create<DSeqPolyNode>();
	node->Poly = poly;
	node->Start(poly->Level, index, mode);
	return node;
}

void DSeqPolyNode::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "poly", Poly, nullptr);
}

void DSeqPolyNode::OnDestroy()
{
	if (Poly != nullptr && StopSoundId.index() != -1)
	{
		S_StopSound(Poly, SequenceChannel);
		if (StopSoundId.index() > 0) EmitSound(0, StopSoundId);
	}
	Super::OnDestroy();
}

void DSeqPolyNode::EmitSound(int flags, FSoundID sound)
{
	S_Sound(Poly, SequenceChannel, flags, sound, std::clamp(Volume, 0.f, 1.f), Atten);
}

bool DSeqPolyNode::IsSounding()
{
	return CurrentSound.index() > 0 && S_GetSoundPlayingInfo(Poly, CurrentSound);
}

DSeqNode* DSeqPolyNode::CreateChild(int index)
{
	if (SequenceOf(index) == nullptr) return nullptr;
	return StartNew(Poly, index, ModeNumber);
}

DSeqSectorNode* DSeqSectorNode::StartNew(sector_t* sector, int channel, int index, int mode)
{
	auto* node = Create<DSeqSectorNode>();
	node->Sector = sector;
	node->Channel = channel;
	node->Start(sector->Level, index, mode);
	return node;
}

void DSeqSectorNode::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	::Serialize(arc, "sector", Sector, nullptr);
	::Serialize(arc, "channel", Channel, nullptr);
}

void DSeqSectorNode::OnDestroy()
{
	if (Sector != nullptr && StopSoundId.index() != -1)
	{
		S_StopSound(Sector, Channel & 7);
		if (StopSoundId.index() > 0) EmitSound(0, StopSoundId);
	}
	Super::OnDestroy();
}

void DSeqSectorNode::EmitSound(int flags, FSoundID sound)
{
	S_Sound(Sector, Channel & 7, flags | (Channel & ~7) | ChanArea, sound, std::clamp(Volume, 0.f, 1.f), Atten);
}

bool DSeqSectorNode::IsSounding()
{
	return CurrentSound.index() > 0 && S_GetSoundPlayingInfo(Sector, CurrentSound);
}

DSeqNode* DSeqSectorNode::CreateChild(int index)
{
	if (SequenceOf(index) == nullptr) return nullptr;
	return StartNew(Sector, Channel, index, ModeNumber);
}

//==========================================================================
// Entry points
//==========================================================================

namespace
{

DSeqNode* StartSectorSequence(sector_t* sector, int channel, int index, int mode, bool nostop)
{
	if (!nostop)
	{
		if (DSeqNode* running = SN_CheckSequence(sector, channel)) running->Destroy();
	}
	return index >= 0 ? DSeqSectorNode::StartNew(sector, channel, index, mode) : nullptr;
}

}

DSeqNode* SN_StartSequence(AActor* actor, int sequence, int type, int mode, bool nostop)
{
	if (actor == nullptr) return nullptr;
	if (!nostop) SN_StopSequence(actor);
	const int index = SN_ResolveSequence(sequence, type);
	return index >= 0 ? DSeqActorNode::StartNew(actor, index, mode) : nullptr;
}

DSeqNode* SN_StartSequence(sector_t* sector, int channel, int sequence, int type, int mode, bool nostop)
{
	if (sector == nullptr) return nullptr;
	if (SequenceObserver != nullptr)
	{
		if (!nostop) SequenceObserver("stop", sector, channel, "", 0);
		const FString text = FStringf("%d:%d", sequence, type);
		SequenceObserver("start", sector, channel, text.GetChars(), mode);
	}
	return StartSectorSequence(sector, channel, SN_ResolveSequence(sequence, type), mode, nostop);
}

DSeqNode* SN_StartSequence(FPolyObj* poly, int sequence, int type, int mode, bool nostop)
{
	if (poly == nullptr) return nullptr;
	// The implicit stop is part of the start, not a stop of its own.
	if (!nostop) SN_DoStop(poly->Level, poly);
	if (PolySequenceObserver != nullptr) PolySequenceObserver("start", poly, sequence, type, mode);
	const int index = SN_ResolveSequence(sequence, type);
	return index >= 0 ? DSeqPolyNode::StartNew(poly, index, mode) : nullptr;
}

DSeqNode* SN_StartSequence(AActor* actor, FName name, int mode)
{
	return SN_StartSequence(actor, SN_FindSequence(name), SeqMax, mode);
}

DSeqNode* SN_StartSequence(AActor* actor, const char* name, int mode)
{
	return SN_StartSequence(actor, SN_FindSequence(name), SeqMax, mode);
}

DSeqNode* SN_StartSequence(sector_t* sector, int channel, FName name, int mode)
{
	return SN_StartSequence(sector, channel, name.GetChars(), mode);
}

DSeqNode* SN_StartSequence(sector_t* sector, int channel, const char* name, int mode)
{
	if (sector == nullptr) return nullptr;
	if (SequenceObserver != nullptr) SequenceObserver("start", sector, channel, name, mode);
	return StartSectorSequence(sector, channel, SN_FindSequence(name), mode, false);
}

DSeqNode* SN_StartSequence(FPolyObj* poly, FName name, int mode)
{
	return SN_StartSequence(poly, SN_FindSequence(name), SeqMax, mode);
}

DSeqNode* SN_StartSequence(FPolyObj* poly, const char* name, int mode)
{
	return SN_StartSequence(poly, SN_FindSequence(name), SeqMax, mode);
}

void SN_StopSequence(AActor* actor)
{
	if (actor != nullptr) SN_DoStop(actor->Level, actor);
}

void SN_StopSequence(FPolyObj* poly)
{
	if (poly == nullptr) return;
	if (PolySequenceObserver != nullptr) PolySequenceObserver("stop", poly, 0, 0, 0);
	SN_DoStop(poly->Level, poly);
}

void SN_StopSequence(sector_t* sector, int channel)
{
	if (sector == nullptr) return;
	if (SequenceObserver != nullptr) SequenceObserver("stop", sector, channel, "", 0);
	if (DSeqNode* node = SN_CheckSequence(sector, channel)) node->Destroy();
}

DSeqNode* SN_CheckSequence(sector_t* sector, int channel)
{
	if (sector == nullptr) return nullptr;
	DSeqNode* found = nullptr;
	ForEachNode(sector->Level, [&](DSeqNode* node) {
		auto* sectorNode = dynamic_cast<DSeqSectorNode*>(node);
		if (sectorNode != nullptr && sectorNode->Sector == sector && (sectorNode->Channel & 7) == channel)
		{
			found = node;
			return false;
		}
		return true;
	});
	return found;
}

bool SN_IsMakingLoopingSound(sector_t* sector)
{
	if (sector == nullptr) return false;
	bool looping = false;
	ForEachNode(sector->Level, [&](DSeqNode* node) {
		auto* sectorNode = dynamic_cast<DSeqSectorNode*>(node);
		if (sectorNode == nullptr || sectorNode->Sector != sector) return true;
		looping = (sectorNode->Channel & ChanLoop) != 0;
		return false;
	});
	return looping;
}

void SN_UpdateActiveSequences(FLevelLocals* level)
{
	if (paused != 0) return;
	ForEachNode(level, [](DSeqNode* node) {
		node->Tick();
		return true;
	});
}

void SN_StopAllSequences(FLevelLocals* level)
{
	ForEachNode(level, [](DSeqNode* node) {
		node->StopSoundId = FSoundID();
		node->Destroy();
		return true;
	});
}

void SN_DoStop(FLevelLocals* level, const void* source)
{
	ForEachNode(level, [&](DSeqNode* node) {
		if (node->GetSource() == source) node->Destroy();
		return true;
	});
}

void SN_ChangeNodeData(FLevelLocals* level, int nodeNum, int seqOffset, int delayTics, float volume,
	FSoundID currentSoundID)
{
	DSeqNode* found = nullptr;
	int at = 0;
	ForEachNode(level, [&](DSeqNode* node) {
		if (at++ < nodeNum) return true;
		found = node;
		return false;
	});
	if (found == nullptr || nodeNum < 0) return;
	found->DelayTics = delayTics;
	found->Volume = volume;
	found->CurrentSound = currentSoundID;
	// A script's offset that leaves the compiled steps would make the node
	// read outside them: the position stays.
	const FSoundSequence* sequence = SequenceOf(found->SequenceIndex);
	const int64_t position = int64_t(found->Position) + seqOffset;
	if (sequence != nullptr && position >= SeqFirstStep && position < int64_t(sequence->Words.Size()) &&
		IsStepStart(*sequence, int(position)))
	{
		found->Position = int(position);
	}
}
