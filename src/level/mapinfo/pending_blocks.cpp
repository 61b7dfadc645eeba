// The end sequences that map destinations name, looked up by their MAPINFO
// words; "endgame" blocks and "endpic" become sequences of their own.

#include <strings.h>

#include "level/mapinfo/intermission_definitions.h"
#include "level/mapinfo/map_info.h"
#include "utility/tarray.h"

FName FMapInfoParser::CheckEndSequence()
{
	const char* seqname = nullptr;
	if (sc.Compare("endgame"))
	{
		if (!sc.CheckString("{")) return FName("Inter_Pic3");
		return ParseEndGame();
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
		return MakeEndPic(sc.TokenText);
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
		return FName(sc.TokenText);
	}
	return seqname != nullptr ? FName(seqname) : FName(NAME_None);
}
