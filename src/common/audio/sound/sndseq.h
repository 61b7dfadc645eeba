#pragma once
// SNDSEQ: the sound sequences of the game data, compiled once into flat
// arrays of 32-bit words that the playing sequences (level/sound_sequences.h)
// step through, and the tables through which maps pick them by number.

#include <cstdint>

#include "utility/name.h"
#include "utility/tarray.h"

// The kinds of sequence a map number refers to.
enum seqtype_t
{
	SeqPlatform,
	SeqDoor,
	SeqEnvironment,
	SeqMax
};

// Step kinds, in the low 8 bits of a step word; the upper 24 bits (signed)
// are the operand. The word count of every step is fixed: savegames store a
// sequence's position as a word offset.
enum ESeqStep : uint8_t
{
	SS_CMD_NONE = 0,
	SS_CMD_PLAY = 1,
	SS_CMD_WAITUNTILDONE = 2,
	SS_CMD_PLAYREPEAT = 4,
	SS_CMD_PLAYLOOP = 5,   // one further word: the pause in tics
	SS_CMD_DELAY = 6,
	SS_CMD_DELAYRAND = 7,  // one further word: the range
	SS_CMD_VOLUME = 8,
	SS_CMD_VOLUMEREL = 9,
	SS_CMD_VOLUMERAND = 10, // one further word: the range on a 0..256 scale
	SS_CMD_STOPSOUND = 11, // hold until stopped
	SS_CMD_ATTENUATION = 12,
	SS_CMD_RANDOMSEQUENCE = 13,
	SS_CMD_RESTART = 14,
	SS_CMD_DELAYONCE_DONE = 15,
	SS_CMD_SELECT = 16,    // 2 × operand further words: {mode, sequence name}
	SS_CMD_END = 17,
};

// The header words of a compiled sequence; the first step follows them.
enum : int
{
	SeqWordName = 0,
	SeqWordSlot = 1,
	SeqWordStopSound = 2,
	SeqFirstStep = 3,
};

constexpr int SequenceNumbersPerType = 4096;

// The words hold the name and the slot as name indices; the names are kept
// beside them for the lookups.
struct FSoundSequence
{
	FName SeqName;
	FName Slot;
	TArray<uint32_t> Words;

	// 0 none, -1 the playing sound is not cut when the sequence stops.
	int StopSound() const { return int32_t(Words[SeqWordStopSound]); }
};

constexpr uint32_t MakeSeqStep(int kind, int operand)
{
	return (uint32_t(operand) << 8) | uint32_t(kind & 0xff);
}
constexpr int SeqStepKind(uint32_t word)
{
	return int(word & 0xff);
}
constexpr int SeqStepOperand(uint32_t word)
{
	return int32_t(word) >> 8;
}
// The words a step of this kind takes.
int SeqStepLength(const FSoundSequence& sequence, int position);

// The compiled sequences; a slot may be empty.
extern TArray<FSoundSequence*> SoundSequences;
// type × 4096 + number → sequence index, -1 none.
extern int SequenceTranslation[SeqMax * SequenceNumbersPerType];

// Empties the table and reads every SNDSEQ lump in load order, then the
// level's own lump when one is given (-1 none). Script errors abort.
void S_ParseSndSeq(int levellump);
// Reads one SNDSEQ text into the table (the loading runs it for each lump).
void S_ReadSndSeq(class FScanner& sc);
void S_ClearSndSeq();

// The sequence a number picks: for the types 0..2 through the translation
// table (the number's low 12 bits), for any larger type the number is the
// index itself. -1 when nothing is there.
int SN_ResolveSequence(int number, int type);
// The last sequence of that name, -1 none.
int SN_FindSequence(FName name);
int SN_FindSequence(const char* name);
int SN_FindSequenceByNameIndex(int nameIndex);
// The sequence a select chain reaches for the mode from the index, -1 when
// a named sequence does not exist.
int SN_ResolveMode(int index, int mode);
FName SN_GetSequenceSlot(int number, int type);
// Marks for caching the stop sound and the sound of every play step.
void SN_MarkPrecacheSounds(int number, int type);
// True when the modes are equal, the number does not resolve, or both modes
// select the same final sequence.
bool SN_AreModesSame(int number, int type, int mode1, int mode2);
bool SN_AreModesSame(FName name, int mode1, int mode2);
bool SN_AreModesSame(const char* name, int mode1, int mode2);
