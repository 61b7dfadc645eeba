#include "level/gamedefs/mapinfo_parser.h"

#include "utility/scanner.h"

void FMapInfoParser::ParseOpenBrace()
{
	sc.MustGetStringName("{");
}
