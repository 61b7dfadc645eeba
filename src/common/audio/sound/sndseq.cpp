#include "common/audio/sound/sndseq.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "utility/scanner.h"

TArray<FSoundSequence*> SoundSequences;
int SequenceTranslation[SeqMax * SequenceNumbersPerType];

namespace
{

// The widest operand a step word holds (24 bits, signed).
constexpr int OperandMax = (1 << 23) - 1;

int ClampOperand(double value)
{
	if (!(value == value)) return 0;
	return int(std::clamp(value, double(-OperandMax - 1), double(OperandMax)));
}

// The command words inside an ordinary sequence, in the order of ESeqWord.
enum ESeqWord
{
	SW_Play,
	SW_PlayUntilDone,
	SW_PlayTime,
	SW_PlayRepeat,
	SW_PlayLoop,
	SW_Delay,
	SW_DelayOnce,
	SW_DelayRand,
	SW_Volume,
	SW_VolumeRel,
	SW_VolumeRand,
	SW_Attenuation,
	SW_StopSound,
	SW_NoStopCutoff,
	SW_Slot,
	SW_RandomSequence,
	SW_Restart,
	SW_Platform,
	SW_Door,
	SW_Environment,
	SW_End,
};

const char* const SequenceWords[] = { "play", "playuntildone", "playtime", "playrepeat", "playloop", "delay",
	"delayonce", "delayrand", "volume", "volumerel", "volumerand", "attenuation", "stopsound", "nostopcutoff",
	"slot", "randomsequence", "restart", "platform", "door", "environment", "end", nullptr };

const char* const TypeWords[] = { "platform", "door", "environment", nullptr };

struct AttenuationWord
{
	const char* word;
	double value;
};
const AttenuationWord AttenuationWords[] = {
	{ "none", 0 }, { "normal", 1.0 }, { "idle", 1.001 }, { "static", 3.0 }, { "surround", 0 } };

// The sequence being compiled.
struct SequenceBuilder
{
	int index = -1;
	bool select = false;
	FName name;
	FName slot = NAME_None;
	int stopSound = 0;
	TArray<uint32_t> steps;
	// The select step's pairs.
	TArray<uint32_t> pairs;
};

FSoundID ReadSound(FScanner& sc)
{
	sc.MustGetString();
	return GlobalSoundEngine->FindSound(sc.TokenText);
}

int ReadTics(FScanner& sc)
{
	sc.MustGetNumber();
	return ClampOperand(sc.Number);
}

// A plain decimal (or signed) number token.
bool TokenIsNumber(const char* text, int& value)
{
	char* end = nullptr;
	const long number = strtol(text, &end, 0);
	if (end == text || *end != 0) return false;
	value = int(std::clamp(number, -0x7fffffffL, 0x7fffffffL));
	return true;
}

// "platform 0 1 2": every number on the rest of this line picks this
// sequence for that type; other tokens there are skipped. The first token of
// a later line belongs to the next command.
void ReadTranslations(FScanner& sc, int type, int index)
{
	while (sc.GetString())
	{
		if (sc.Crossed)
		{
			sc.UnGet();
			return;
		}
		int number;
		if (TokenIsNumber(sc.TokenText, number))
			SequenceTranslation[type * SequenceNumbersPerType + (number & (SequenceNumbersPerType - 1))] = index;
	}
}

// The slot of a new sequence: that of an earlier one of the same name, which
// the new definition replaces, else a new one at the end.
int TakeSlot(FName name)
{
	const int earlier = SN_FindSequence(name);
	if (earlier >= 0)
	{
		delete SoundSequences[earlier];
		SoundSequences[earlier] = nullptr;
		return earlier;
	}
	return int(SoundSequences.Push(nullptr));
}

void StoreSequence(SequenceBuilder& builder)
{
	auto* sequence = new FSoundSequence;
	sequence->SeqName = builder.name;
	sequence->Slot = builder.slot;
	TArray<uint32_t>& words = sequence->Words;
	words.Push(uint32_t(builder.name.GetIndex()));
	words.Push(uint32_t(builder.slot.GetIndex()));
	words.Push(uint32_t(builder.stopSound));
	if (builder.select)
	{
		words.Push(MakeSeqStep(SS_CMD_SELECT, int(builder.pairs.Size() / 2)));
		for (uint32_t word : builder.pairs) words.Push(word);
	}
	for (uint32_t word : builder.steps) words.Push(word);
	words.Push(MakeSeqStep(SS_CMD_END, 0));
	words.ShrinkToFit();
	SoundSequences[builder.index] = sequence;
}

// One command of an ordinary sequence; false when it ended the sequence.
bool ReadCommand(FScanner& sc, SequenceBuilder& builder)
{
	TArray<uint32_t>& steps = builder.steps;
	switch (sc.MustMatchString(SequenceWords))
	{
	case SW_Play:
		steps.Push(MakeSeqStep(SS_CMD_PLAY, ReadSound(sc).index()));
		break;
	case SW_PlayUntilDone:
		steps.Push(MakeSeqStep(SS_CMD_PLAY, ReadSound(sc).index()));
		steps.Push(MakeSeqStep(SS_CMD_WAITUNTILDONE, 0));
		break;
	case SW_PlayTime:
		steps.Push(MakeSeqStep(SS_CMD_PLAY, ReadSound(sc).index()));
		steps.Push(MakeSeqStep(SS_CMD_DELAY, ReadTics(sc)));
		break;
	case SW_PlayRepeat:
		steps.Push(MakeSeqStep(SS_CMD_PLAYREPEAT, ReadSound(sc).index()));
		break;
	case SW_PlayLoop:
	{
		const int sound = ReadSound(sc).index();
		steps.Push(MakeSeqStep(SS_CMD_PLAYLOOP, sound));
		steps.Push(uint32_t(ReadTics(sc)));
		break;
	}
	case SW_Delay:
		steps.Push(MakeSeqStep(SS_CMD_DELAY, ReadTics(sc)));
		break;
	case SW_DelayOnce:
		steps.Push(MakeSeqStep(SS_CMD_DELAY, ReadTics(sc)));
		steps.Push(MakeSeqStep(SS_CMD_DELAYONCE_DONE, 0));
		break;
	case SW_DelayRand:
	{
		const int minimum = ReadTics(sc);
		const int maximum = ReadTics(sc);
		steps.Push(MakeSeqStep(SS_CMD_DELAYRAND, minimum));
		steps.Push(uint32_t(maximum < minimum ? 1 : std::min(maximum - minimum + 1, OperandMax)));
		break;
	}
	case SW_Volume:
		sc.MustGetFloat();
		steps.Push(MakeSeqStep(SS_CMD_VOLUME, ClampOperand(sc.Float * 655.36)));
		break;
	case SW_VolumeRel:
		sc.MustGetFloat();
		steps.Push(MakeSeqStep(SS_CMD_VOLUMEREL, ClampOperand(sc.Float * 655.36)));
		break;
	case SW_VolumeRand:
	{
		sc.MustGetFloat();
		const double minimum = sc.Float;
		sc.MustGetFloat();
		const double maximum = sc.Float;
		steps.Push(MakeSeqStep(SS_CMD_VOLUMERAND, ClampOperand(minimum * 655.36)));
		steps.Push(uint32_t(ClampOperand((maximum - minimum) * 2.56)));
		break;
	}
	case SW_Attenuation:
	{
		sc.MustGetString();
		double value = 0;
		bool named = false;
		for (const AttenuationWord& word : AttenuationWords)
		{
			if (sc.Compare(word.word))
			{
				value = word.value;
				named = true;
			}
		}
		if (!named)
		{
			sc.UnGet();
			sc.MustGetFloat();
			value = sc.Float;
		}
		steps.Push(MakeSeqStep(SS_CMD_ATTENUATION, ClampOperand(value * 65536)));
		break;
	}
	case SW_StopSound:
		builder.stopSound = ReadSound(sc).index();
		steps.Push(MakeSeqStep(SS_CMD_STOPSOUND, 0));
		break;
	case SW_NoStopCutoff:
		builder.stopSound = -1;
		steps.Push(MakeSeqStep(SS_CMD_STOPSOUND, 0));
		break;
	case SW_Slot:
		sc.MustGetString();
		builder.slot = FName(sc.TokenText);
		break;
	case SW_RandomSequence:
		steps.Push(MakeSeqStep(SS_CMD_RANDOMSEQUENCE, 0));
		break;
	case SW_Restart:
		steps.Push(MakeSeqStep(SS_CMD_RESTART, ClampOperand(steps.Size())));
		break;
	case SW_Platform:
		ReadTranslations(sc, SeqPlatform, builder.index);
		break;
	case SW_Door:
		ReadTranslations(sc, SeqDoor, builder.index);
		break;
	case SW_Environment:
		ReadTranslations(sc, SeqEnvironment, builder.index);
		break;
	case SW_End:
		return false;
	}
	return true;
}

// One entry of a select sequence; false at its "]".
bool ReadSelectEntry(FScanner& sc, SequenceBuilder& builder)
{
	sc.MustGetString();
	if (sc.Compare("]")) return false;
	int mode;
	if (TokenIsNumber(sc.TokenText, mode))
	{
		sc.MustGetString();
		builder.pairs.Push(uint32_t(mode));
		builder.pairs.Push(uint32_t(FName(sc.TokenText).GetIndex()));
		return true;
	}
	const int type = sc.MustMatchString(TypeWords);
	ReadTranslations(sc, type, builder.index);
	return true;
}

// Hexen's maps number their sequences without definitions naming them.
void AddHexenNumbers()
{
	struct Builtin
	{
		const char* name;
		int type;
		int number;
	};
	static const Builtin builtins[] = {
		{ "Platform", SeqPlatform, 0 }, { "Platform", SeqPlatform, 1 }, { "Platform", SeqPlatform, 3 },
		{ "PlatformMetal", SeqPlatform, 2 }, { "Silence", SeqPlatform, 4 }, { "Silence", SeqDoor, 4 },
		{ "Lava", SeqPlatform, 5 }, { "Lava", SeqDoor, 5 }, { "Water", SeqPlatform, 6 }, { "Water", SeqDoor, 6 },
		{ "Ice", SeqPlatform, 7 }, { "Ice", SeqDoor, 7 }, { "Earth", SeqPlatform, 8 }, { "Earth", SeqDoor, 8 },
		{ "PlatformMetal2", SeqPlatform, 9 }, { "DoorNormal", SeqDoor, 0 }, { "DoorHeavy", SeqDoor, 1 },
		{ "DoorMetal", SeqDoor, 2 }, { "DoorCreak", SeqDoor, 3 }, { "DoorMetal2", SeqDoor, 9 },
		{ "Wind", SeqEnvironment, 10 } };
	for (const Builtin& builtin : builtins)
	{
		const int index = SN_FindSequence(builtin.name);
		if (index >= 0) SequenceTranslation[builtin.type * SequenceNumbersPerType + builtin.number] = index;
	}
}

bool IsHexen()
{
	return GlobalSoundEngine != nullptr && GlobalSoundEngine->GameFamily() == 4;
}

}

int SeqStepLength(const FSoundSequence& sequence, int position)
{
	const int kind = SeqStepKind(sequence.Words[position]);
	switch (kind)
	{
	case SS_CMD_PLAYLOOP:
	case SS_CMD_DELAYRAND:
	case SS_CMD_VOLUMERAND:
		return 2;
	case SS_CMD_SELECT:
		return 1 + 2 * std::max(SeqStepOperand(sequence.Words[position]), 0);
	default:
		return 1;
	}
}

void S_ClearSndSeq()
{
	for (FSoundSequence* sequence : SoundSequences) delete sequence;
	SoundSequences.Clear();
}

void S_ReadSndSeq(FScanner& sc)
{
	SequenceBuilder builder;
	bool inside = false;
	while (sc.GetString())
	{
		const char first = sc.TokenText[0];
		if (first == ':' || first == '[')
		{
			if (inside) sc.ScriptError("S_ParseSndSeq: Nested Script Error");
			builder = SequenceBuilder {};
			builder.name = FName(sc.TokenText + 1);
			builder.select = first == '[';
			builder.index = TakeSlot(builder.name);
			inside = true;
			if (!builder.select) continue;
			sc.SetCMode(true);
			while (ReadSelectEntry(sc, builder)) {}
			sc.SetCMode(false);
			StoreSequence(builder);
			inside = false;
			continue;
		}
		if (!inside) continue;
		if (!ReadCommand(sc, builder))
		{
			StoreSequence(builder);
			inside = false;
		}
	}
	if (inside)
	{
		// The slot taken for it stays empty.
		sc.ScriptError("End of file encountered before the final sequence ended.");
	}
}

void S_ParseSndSeq(int levellump)
{
	S_ClearSndSeq();
	std::fill(std::begin(SequenceTranslation), std::end(SequenceTranslation), -1);
	for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
	{
		if (fileSystem.GetFileNamespace(lump) != FileSys::ns_global) continue;
		if (strcasecmp(fileSystem.GetFileShortName(lump), "SNDSEQ") != 0) continue;
		FScanner sc(lump);
		S_ReadSndSeq(sc);
	}
	if (levellump >= 0)
	{
		FScanner sc(levellump);
		S_ReadSndSeq(sc);
	}
	if (IsHexen()) AddHexenNumbers();
}

int SN_ResolveSequence(int number, int type)
{
	int index = number;
	if (type >= 0 && type < SeqMax)
	{
		if (number < 0 || number >= SequenceNumbersPerType) return -1;
		index = SequenceTranslation[type * SequenceNumbersPerType + number];
	}
	else if (type < 0)
	{
		return -1;
	}
	if (index < 0 || unsigned(index) >= SoundSequences.Size() || SoundSequences[index] == nullptr) return -1;
	return index;
}

int SN_FindSequenceByNameIndex(int nameIndex)
{
	for (int i = int(SoundSequences.Size()) - 1; i >= 0; i--)
	{
		if (SoundSequences[i] != nullptr && SoundSequences[i]->SeqName.GetIndex() == nameIndex) return i;
	}
	return -1;
}

int SN_FindSequence(FName name)
{
	return SN_FindSequenceByNameIndex(name.GetIndex());
}

int SN_FindSequence(const char* name)
{
	// A name nobody ever made cannot name a sequence.
	const FName found(name, true);
	return found == NAME_None ? -1 : SN_FindSequence(found);
}

int SN_ResolveMode(int index, int mode)
{
	// A select chain that leads back to itself ends where it started
	// repeating.
	for (unsigned guard = 0; index >= 0 && guard <= SoundSequences.Size(); guard++)
	{
		const TArray<uint32_t>& words = SoundSequences[index]->Words;
		const uint32_t step = words[SeqFirstStep];
		if (SeqStepKind(step) != SS_CMD_SELECT) return index;
		const int pairs = SeqStepOperand(step);
		int next = index;
		for (int i = 0; i < pairs; i++)
		{
			const unsigned at = unsigned(SeqFirstStep + 1 + 2 * i);
			if (int(words[at]) == mode)
			{
				next = SN_FindSequenceByNameIndex(int(words[at + 1]));
				break;
			}
		}
		if (next == index) return index;
		index = next;
	}
	return index;
}

FName SN_GetSequenceSlot(int number, int type)
{
	const int index = SN_ResolveSequence(number, type);
	return index < 0 ? FName(NAME_None) : SoundSequences[index]->Slot;
}

void SN_MarkPrecacheSounds(int number, int type)
{
	const int index = SN_ResolveSequence(number, type);
	if (index < 0) return;
	const FSoundSequence& sequence = *SoundSequences[index];
	GlobalSoundEngine->MarkUsed(FSoundID(sequence.StopSound()));
	for (int at = SeqFirstStep; at < int(sequence.Words.Size()); at += SeqStepLength(sequence, at))
	{
		const int kind = SeqStepKind(sequence.Words[at]);
		if (kind == SS_CMD_PLAY || kind == SS_CMD_PLAYREPEAT || kind == SS_CMD_PLAYLOOP)
			GlobalSoundEngine->MarkUsed(FSoundID(SeqStepOperand(sequence.Words[at])));
	}
}

bool SN_AreModesSame(int number, int type, int mode1, int mode2)
{
	if (mode1 == mode2) return true;
	const int index = SN_ResolveSequence(number, type);
	if (index < 0) return true;
	return SN_ResolveMode(index, mode1) == SN_ResolveMode(index, mode2);
}

bool SN_AreModesSame(FName name, int mode1, int mode2)
{
	return SN_AreModesSame(SN_FindSequence(name), SeqMax, mode1, mode2);
}

bool SN_AreModesSame(const char* name, int mode1, int mode2)
{
	return SN_AreModesSame(SN_FindSequence(name), SeqMax, mode1, mode2);
}
