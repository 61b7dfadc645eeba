// Top-level MAPINFO blocks whose readers belong to other parts of the
// engine (intermissions, automap colours, damage types). Until those exist, their blocks are read past so the
// rest of the lump still loads, and the end sequences that map destinations
// name are registered by name only.

#include <strings.h>

#include "level/mapinfo/intermission_definitions.h"
#include "level/mapinfo/map_info.h"
#include "utility/tarray.h"

namespace
{
TArray<FName> EndPicSequences;
}

FName MakeEndPic(const char* endpic)
{
	FString name = FString("@EndPic_") + endpic;
	const FName sequence(name.GetChars());
	for (FName known : EndPicSequences)
	{
		if (known == sequence) return sequence;
	}
	EndPicSequences.Push(sequence);
	return sequence;
}

void DeinitIntermissions()
{
	EndPicSequences.Clear();
}

int IntermissionDefinitionCount()
{
	return int(EndPicSequences.Size());
}

void FMapInfoParser::ParseIntermission()
{
	sc.MustGetString();
	SkipBlock();
}

void FMapInfoParser::ParseAMColors(bool)
{
	SkipBlock();
}

int FMapInfoParser::CheckEndSequence()
{
	const char* seqname = nullptr;
	if (sc.Compare("endgame"))
	{
		if (!sc.CheckString("{")) return FName("Inter_Pic3").GetIndex();
		// A custom end sequence: its block is the intermission code's to read.
		int depth = 1;
		while (depth > 0)
		{
			sc.MustGetString();
			if (sc.Compare("{")) depth++;
			else if (sc.Compare("}")) depth--;
		}
		return FName("Inter_Pic3").GetIndex();
	}
	if (strncasecmp(sc.TokenText, "EndGame", 7) == 0)
	{
		switch (sc.TokenText[7])
		{
		case '1': seqname = "Inter_Pic1"; break;
		case '2': seqname = "Inter_Pic2"; break;
		case '3': seqname = "Inter_Bunny"; break;
		case 'C': seqname = "Inter_Cast"; break;
		case 'W': seqname = "Inter_Underwater"; break;
		case 'S': seqname = "Inter_Strife"; break;
		default: seqname = "Inter_Pic3"; break;
		}
	}
	else if (sc.Compare("endpic"))
	{
		ParseComma();
		sc.MustGetString();
		return MakeEndPic(sc.TokenText).GetIndex();
	}
	else if (sc.Compare("endbunny")) seqname = "Inter_Bunny";
	else if (sc.Compare("endcast")) seqname = "Inter_Cast";
	else if (sc.Compare("enddemon")) seqname = "Inter_Demonscroll";
	else if (sc.Compare("endchess")) seqname = "Inter_Chess";
	else if (sc.Compare("endunderwater")) seqname = "Inter_Underwater";
	else if (sc.Compare("endbuystrife")) seqname = "Inter_BuyStrife";
	else if (sc.Compare("endtitle")) seqname = "Inter_Titlescreen";
	else if (sc.Compare("endsequence"))
	{
		ParseComma();
		sc.MustGetString();
		return FName(sc.TokenText).GetIndex();
	}
	return seqname != nullptr ? FName(seqname).GetIndex() : 0;
}
