#include "game/configuration/cvar_info.h"

#include <cstdio>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "game/configuration/configuration.h"
#include "game/configuration/game_config_file.h"
#include "objects/cvar_script.h"
#include "utility/name.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{

// Reads one declaration, its first token already read; false when the
// variable could not be made.
bool ParseDeclaration(FScanner& sc)
{
	using namespace CVarFlags;
	uint32_t flags = Archived | ModDefined;
	FName handlerClass;
	bool hasHandler = false;
	while (sc.TokenKind == TK_Identifier)
	{
		if (sc.Compare("server"))
			flags |= ServerInfo;
		else if (sc.Compare("user"))
			flags |= UserInfo;
		else if (sc.Compare("noarchive"))
			flags &= ~uint32_t(Archived);
		else if (sc.Compare("cheat"))
			flags |= Cheat;
		else if (sc.Compare("latch"))
			flags |= Latched;
		else if (sc.Compare("nosave"))
			flags |= ConfigOnly;
		else if (sc.Compare("handlerClass"))
		{
			sc.MustGetToken('(');
			sc.MustGetToken(TK_StringConst);
			handlerClass = FName(sc.TokenText);
			hasHandler = true;
			sc.MustGetToken(')');
		}
		else
			sc.ScriptError("Unknown cvar attribute '%s'", sc.TokenText);
		sc.MustGetAnyToken();
	}
	if (flags & ConfigOnly) flags &= ~uint32_t(ServerInfo | UserInfo);
	const uint32_t kind = flags & (ServerInfo | UserInfo | ConfigOnly);
	if (kind == 0 || (flags & (ServerInfo | UserInfo)) == (ServerInfo | UserInfo))
	{
		sc.ScriptError("One of 'server', 'user', or 'nosave' must be specified");
	}

	ECVarType type = ECVarType::String;
	if (sc.TokenKind == TK_Bool)
		type = ECVarType::Bool;
	else if (sc.TokenKind == TK_Int)
		type = ECVarType::Int;
	else if (sc.TokenKind == TK_Float)
		type = ECVarType::Float;
	else if (sc.TokenKind == TK_String)
		type = ECVarType::String;
	else if (sc.TokenKind == TK_Color)
		type = ECVarType::Color;
	else
		sc.ScriptError("Bad cvar type '%s'", sc.TokenText);

	sc.MustGetToken(TK_Identifier);
	const FString name = sc.TokenText;
	if (FindCVar(name.GetChars(), nullptr) != nullptr)
	{
		printf("Warning: a cvar named '%s' already exists\n", name.GetChars());
	}

	FString defaultText;
	bool hasDefault = false;
	if (sc.CheckToken('='))
	{
		hasDefault = true;
		switch (type)
		{
		case ECVarType::Bool:
			if (sc.CheckToken(TK_True) || sc.CheckToken(TK_False))
				defaultText = sc.TokenText;
			else
			{
				sc.GetToken();
				sc.ScriptError("Expected true or false");
			}
			break;
		case ECVarType::Int:
			sc.MustGetNumber();
			defaultText = sc.TokenText;
			break;
		case ECVarType::Float:
			sc.MustGetFloat();
			defaultText = sc.TokenText;
			break;
		default:
			sc.MustGetString();
			defaultText = sc.TokenText;
			break;
		}
	}

	FBaseCVar* variable = hasHandler ? C_CreateFNCustomCVar(name.GetChars(), type, flags, handlerClass)
									 : C_CreateCVar(name.GetChars(), type, flags);
	if (variable != nullptr && hasDefault)
	{
		UCVarValue value;
		value.String = defaultText.GetChars();
		variable->SetGenericRepDefault(value, ECVarType::String);
	}
	sc.MustGetToken(';');
	if (variable == nullptr)
	{
		// The name cannot travel as a server variable: the network command
		// keeps only 63 bytes of it.
		sc.ScriptMessage("The name of cvar '%s' is too long; it was not created", name.GetChars());
		return false;
	}
	return true;
}

}

void ParseCVarInfo()
{
	int lastLump = 0;
	bool addedAny = false;
	int lump;
	while ((lump = fileSystem.FindLump("CVARINFO", &lastLump)) != -1)
	{
		FScanner sc(lump);
		sc.SetCMode(true);
		while (sc.GetToken())
		{
			if (ParseDeclaration(sc)) addedAny = true;
		}
	}
	if (addedAny && GameConfig != nullptr)
	{
		GameConfig->DoModSetup(GameConfigName.GetChars());
	}
}
