// The "secret" command: a map's hints from the SECRETS lump, each coloured
// by whether its secret (a sector or a secret trigger) was found yet.

#include <algorithm>
#include <cctype>
#include <string>
#include <strings.h>

#include "console/dispatch.h"
#include "draw2d/drawer2d.h"
#include "draw2d/font.h"
#include "draw2d/video.h"
#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "objects/class_registry.h"
#include "objects/thinker_iterator.h"
#include "utility/printf.h"
#include "utility/string_table.h"
#include "world/actor.h"

namespace
{

// Colour escapes of the hints: found secrets dark, open ones green, a
// sector that was never secret grey; lines without a secret in the title
// colour, or the lighter one when the map is not the current one.
const char* const FoundColor = "\x1c" "D";
const char* const OpenColor = "\x1c" "G";
const char* const NotSecretColor = "\x1c" "I";
const char* const CurrentMapColor = "\x1c" "K";
const char* const OtherMapColor = "\x1c" "V";

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
	return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

bool IsSecretTrigger(FLevelLocals* level, int tid)
{
	PClass* trigger = PClass::FindClass("SecretTrigger");
	if (trigger == nullptr)
	{
		return false;
	}
	TThinkerIterator<AActor> iterator(level);
	while (AActor* actor = iterator.Next())
	{
		if (actor->tid == tid && actor->GetClass()->IsDescendantOf(trigger))
		{
			return true;
		}
	}
	return false;
}

// Reads "$S<n>" or "$T<n>" with an optional ";" off the front of the hint
// and returns its colour.
const char* HintColor(std::string& hint, bool currentMap)
{
	const char* defaultColor = currentMap ? CurrentMapColor : OtherMapColor;
	if (hint.size() < 2 || hint[0] != '$')
	{
		return defaultColor;
	}
	const char kind = char(toupper(static_cast<unsigned char>(hint[1])));
	if (kind != 'S' && kind != 'T')
	{
		return defaultColor;
	}
	size_t end = 2;
	long number = 0;
	bool negative = false;
	if (end < hint.size() && hint[end] == '-')
	{
		negative = true;
		end++;
	}
	while (end < hint.size() && isdigit(static_cast<unsigned char>(hint[end])))
	{
		// Capped so that an endless run of digits cannot overflow.
		number = std::min(number * 10 + (hint[end] - '0'), 0x7fffffffL);
		end++;
	}
	if (end < hint.size() && hint[end] == ';')
	{
		end++;
	}
	hint.erase(0, end);
	if (negative)
	{
		number = -number;
	}
	if (kind == 'T')
	{
		return currentMap && IsSecretTrigger(Level, int(number)) ? OpenColor : FoundColor;
	}
	// Sector numbers outside the level, negative ones too, name no secret.
	if (!currentMap || number < 0 || number >= long(Level->sectors.Size()))
	{
		return defaultColor;
	}
	const sector_t& sector = Level->sectors[unsigned(number)];
	if (sector.Flags & SECF_SECRET)
	{
		return OpenColor;
	}
	return (sector.Flags & SECF_WASSECRET) ? FoundColor : NotSecretColor;
}

void PrintHint(std::string hint, bool currentMap)
{
	std::erase(hint, '\r');
	while (!hint.empty() && (hint.back() == ' ' || hint.back() == '\t' || hint.back() == '\n'))
	{
		hint.pop_back();
	}
	const char* color = HintColor(hint, currentMap);
	const char* text = hint.c_str();
	if (text[0] == '$')
	{
		text = LocalStrings.GetString(text + 1);
	}
	if (NewConsoleFont == nullptr || drawer2D == nullptr)
	{
		if (text[0] != '\0')
		{
			Printf("%s%s\n", color, text);
		}
		return;
	}
	const TArray<FBrokenLines> pieces = V_BreakLines(NewConsoleFont, drawer2D->GetWidth() * 95 / 100, text);
	for (const FBrokenLines& piece : pieces)
	{
		Printf("%s%s\n", color, piece.Text.GetChars());
	}
}

void PrintTitle(const FString& map)
{
	level_info_t* info = FindLevelInfo(map.GetChars());
	const FString title = FStringf("%s - %s", map.GetChars(), info != nullptr ? info->LookupLevelName().GetChars() : "");
	Printf("%s%s\n", CurrentMapColor, title.GetChars());
	Printf("%s%s\n", CurrentMapColor, std::string(title.Len(), '-').c_str());
}

}

CCMD(secret)
{
	if (Level == nullptr)
	{
		return;
	}
	const FString map = argv.argc() > 1 ? FString(argv[1]) : Level->MapName;
	const bool currentMap = map.CompareNoCase(Level->MapName) == 0;
	const int lump = fileSystem.CheckNumForName("SECRETS");
	if (lump < 0)
	{
		return;
	}
	auto data = fileSystem.ReadFile(lump);
	const std::string content(static_cast<const char*>(data.data()), data.size());
	const std::string sectionStart = std::string("[") + map.GetChars() + "]";
	bool titlePrinted = false;
	bool inSection = false;
	size_t start = 0;
	// Each hint is one whole line of the lump, however long.
	while (start < content.size())
	{
		size_t end = content.find('\n', start);
		if (end == std::string::npos)
		{
			end = content.size();
		}
		const std::string line = content.substr(start, end - start);
		start = end + 1;
		if (!line.empty() && line[0] == '[')
		{
			if (!titlePrinted)
			{
				PrintTitle(map);
				titlePrinted = true;
			}
			inSection = StartsWithNoCase(line, sectionStart);
			continue;
		}
		if (inSection)
		{
			PrintHint(line, currentMap);
		}
	}
}
