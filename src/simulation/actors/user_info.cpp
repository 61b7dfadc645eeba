#include "world/user_info.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/dispatch.h"
#include "world/world_state.h"
#include "world/net_command_stream.h"
#include "level/gamedefs/teams.h"
#include "objects/serializer.h"
#include "simulation/actors/skin_choice.h"
#include "world/player.h"
#include "simulation/actors/player_classes.h"
#include "world/skins.h"
#include "utility/color_space.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "utility/string_table.h"
#include "console/cvar_definitions.h"
#include "simulation/actors/user_info_cvars.h"

CVAR(String, name, "Player", Archived | UserInfo)
CVAR(Int, team, TEAM_NONE, Archived | UserInfo)
CVAR(Color, color, 0x40cf00, Archived | UserInfo)
CVAR(Int, colorset, 0, Archived | UserInfo)
CVAR(String, skin, "base", Archived | UserInfo)
CVAR(String, gender, "male", Archived | UserInfo)
CVAR(String, playerclass, "", Archived | UserInfo)
CVAR(Float, autoaim, 35.f, Archived | UserInfo)
CVAR(Bool, neverswitchonpickup, false, Archived | UserInfo)
CVAR(Float, movebob, 0.25f, Archived | UserInfo)
CVAR(Float, stillbob, 0.f, Archived | UserInfo)
CVAR(Bool, fviewbob, true, Archived | UserInfo)
CVAR(Float, wbobspeed, 1.f, Archived | UserInfo)
CVAR(Float, wbobfire, 0.f, Archived | UserInfo)
CVAR(Bool, classicflight, false, Archived | UserInfo)
CVAR(Bool, wi_noautostartmap, false, Archived | UserInfo)

namespace
{

FRandom pr_pickteam("PickRandomTeam");

// The user info that must travel as one network command.
constexpr size_t MaxUserInfoUpdate = 256;
constexpr uint32_t DF2_NO_TEAM_SWITCH = 0x10;

const char* const GenderNames[] = {"male", "female", "neutral", "other"};

// The numbers arrive from peers and savegames: one outside the lists reads
// as the base skin, or as no class.
FString SkinText(int skin)
{
	return skin >= 0 && unsigned(skin) < PlayerSkins.Size() && PlayerSkins[unsigned(skin)].SkinName.IsNotEmpty()
		? PlayerSkins[unsigned(skin)].SkinName
		: FString("base");
}

FString PlayerClassText(int playerClass)
{
	if (playerClass == -1)
	{
		return "Random";
	}
	if (playerClass >= 0 && unsigned(playerClass) < PlayerClasses.Size())
	{
		return GetPrintableDisplayName(PlayerClasses[unsigned(playerClass)].Type);
	}
	return "";
}

FString ValueText(FName key, const FBaseCVar* copy)
{
	if (key == FName("skin"))
	{
		return SkinText(static_cast<const FIntCVar*>(copy)->operator*());
	}
	if (key == FName("playerclass"))
	{
		return PlayerClassText(static_cast<const FIntCVar*>(copy)->operator*());
	}
	if (key == FName("gender"))
	{
		return D_GenderToString(static_cast<const FIntCVar*>(copy)->operator*());
	}
	return copy->GetGenericRep(ECVarType::String).String;
}

// Names keep the spelling of their first use, which need not be the
// variable's own: strings carry the variable's name.
const char* KeyText(FName key)
{
	const FBaseCVar* shared = FindCVar(key.GetChars(), nullptr);
	return shared != nullptr ? shared->GetName() : key.GetChars();
}

// Keys in the order of the compact form.
TArray<FName> SortedKeys(const FUserInfo& info)
{
	TArray<FName> keys;
	for (const auto& pair : info.Entries())
	{
		keys.Push(pair.Key);
	}
	std::sort(keys.begin(), keys.end(), [](FName a, FName b) { return strcasecmp(a.GetChars(), b.GetChars()) < 0; });
	return keys;
}

bool TeamChangesLocked()
{
	return (*dmflags2 & DF2_NO_TEAM_SWITCH) && (*deathmatch || *alwaysapplydmflags);
}

FString Localised(const char* key)
{
	const char* text = LocalStrings.GetString(key);
	return text != nullptr ? FString(text) : FString(key);
}

FString ReplaceAll(FString text, const char* token, const char* with)
{
	text.Substitute(token, with);
	return text;
}

void ApplyPair(int player, const char* keyText, const FString& value, bool update)
{
	FUserInfo& info = players[player].userinfo;
	const FName key(keyText, true);
	if (key == NAME_None || info.Find(key) == nullptr)
	{
		return;
	}
	if (key == FName("team"))
	{
		const int current = info.GetTeam();
		if (TeamChangesLocked() && TeamIsValid(current))
		{
			Printf("%s\n", Localised("TXT_NO_TEAM_CHANGE").GetChars());
			return;
		}
		int wanted = atoi(value.GetChars());
		if (!TeamIsValid(wanted))
		{
			wanted = TEAM_NONE;
		}
		if (wanted == TEAM_NONE && *teamplay)
		{
			wanted = D_PickRandomTeam();
		}
		info.TeamChanged(wanted);
		if (update && wanted != current)
		{
			FString message = TeamIsValid(wanted)
				? ReplaceAll(Localised("TXT_JOINED_TEAM"), "%t", Teams[wanted].Name.GetChars())
				: Localised("TXT_LONER");
			message = ReplaceAll(message, "%s", info.GetName());
			Printf("%s\n", message.GetChars());
		}
		return;
	}
	if (key == FName("skin"))
	{
		info.SkinChanged(value.GetChars(), info.GetPlayerClassNum());
		return;
	}
	if (key == FName("gender"))
	{
		info.GenderChanged(value.GetChars());
		return;
	}
	if (key == FName("playerclass"))
	{
		info.PlayerClassChanged(value.GetChars());
		return;
	}
	if (key == FName("color"))
	{
		info.ColorChanged(value.GetChars());
		return;
	}
	FString text = value;
	// A colour escape with no colour after it would colour whatever text
	// follows the value.
	if (text.Len() > 0 && text[text.Len() - 1] == '\034')
	{
		text.Truncate(text.Len() - 1);
	}
	const FString oldName = info.GetName();
	UCVarValue rep;
	rep.String = text.GetChars();
	info.Find(key)->ForceSet(rep, ECVarType::String, true);
	if (key == FName("name"))
	{
		if (update && oldName.Compare(text) != 0)
		{
			Printf("%s is now known as %s\n", oldName.GetChars(), text.GetChars());
		}
	}
}


}

bool TeamIsValid(int team)
{
	return team >= 0 && unsigned(team) < Teams.Size();
}

int FUserInfo::TeamChanged(int value)
{
	if (*teamplay && !TeamIsValid(value))
	{
		value = D_PickRandomTeam();
	}
	SetInt("team", value);
	return value;
}

int FUserInfo::SkinChanged(const char* skinName, int playerClass)
{
	return SkinNumChanged(R_FindSkin(skinName, playerClass));
}

int FUserInfo::SkinNumChanged(int value)
{
	SetInt("skin", value);
	return value;
}

int FUserInfo::GenderChanged(const char* text)
{
	const int value = D_GenderToInt(text);
	SetInt("gender", value);
	return value;
}

int FUserInfo::PlayerClassChanged(const char* text)
{
	const int value = D_PlayerClassToInt(text);
	SetInt("playerclass", value);
	return value;
}

int FUserInfo::ColorSetChanged(int value)
{
	SetInt("colorset", value);
	return value;
}

uint32_t FUserInfo::ColorChanged(const char* text)
{
	FBaseCVar* copy = Find(FName("color"));
	if (copy != nullptr)
	{
		UCVarValue rep;
		rep.String = text;
		copy->ForceSet(rep, ECVarType::String, true);
	}
	SetInt("colorset", -1);
	return GetColor();
}

uint32_t FUserInfo::ColorChanged(uint32_t value)
{
	SetInt("color", int(value));
	return value;
}

FString D_EscapeUserInfo(const char* text)
{
	FString result;
	for (; *text != '\0'; text++)
	{
		if (*text == '%')
		{
			result += "%%";
		}
		else if (*text == '\\')
		{
			result += "%/";
		}
		else
		{
			result += *text;
		}
	}
	return result;
}

FString D_UnescapeUserInfo(const char* text, size_t maxLength)
{
	FString result;
	const char* end = text + maxLength;
	while (text < end && *text != '\0')
	{
		if (*text == '%' && text + 1 < end)
		{
			if (text[1] == '%')
			{
				result += '%';
				text += 2;
				continue;
			}
			if (text[1] == '/')
			{
				result += '\\';
				text += 2;
				continue;
			}
		}
		result += *text++;
	}
	return result;
}

int D_GenderToInt(const char* gender)
{
	if (!strcasecmp(gender, "female"))
	{
		return GENDER_FEMALE;
	}
	if (!strcasecmp(gender, "neutral") || !strcasecmp(gender, "neuter"))
	{
		return GENDER_NEUTER;
	}
	if (!strcasecmp(gender, "other") || !strcasecmp(gender, "object") || !strcasecmp(gender, "cyborg"))
	{
		return GENDER_OTHER;
	}
	return GENDER_MALE;
}

const char* D_GenderToString(int gender)
{
	return gender >= 0 && gender < 4 ? GenderNames[gender] : GenderNames[0];
}

int D_PlayerClassToInt(const char* classname)
{
	// With fewer than two player classes there is nothing to choose.
	if (PlayerClasses.Size() < 2)
	{
		return 0;
	}
	for (unsigned i = 0; i < PlayerClasses.Size(); i++)
	{
		const FString displayName = GetPrintableDisplayName(PlayerClasses[i].Type);
		if (displayName.IsNotEmpty() && strcasecmp(displayName.GetChars(), classname) == 0)
		{
			return int(i);
		}
	}
	// "Random" and names of no class this game has.
	return -1;
}

void D_SetupUserInfo()
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		players[i].userinfo.Reset(i);
	}
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS)
	{
		return;
	}
	FUserInfo& info = players[consoleplayer].userinfo;
	for (const auto& pair : info.Entries())
	{
		const FBaseCVar* shared = FindCVar(pair.Key.GetChars(), nullptr);
		if (shared == nullptr)
		{
			continue;
		}
		const FString text = shared->GetGenericRep(ECVarType::String).String;
		if (pair.Key == FName("team"))
		{
			info.TeamChanged(atoi(text.GetChars()));
		}
		else if (pair.Key == FName("skin"))
		{
			info.SkinChanged(text.GetChars(), info.GetPlayerClassNum());
		}
		else if (pair.Key == FName("gender"))
		{
			info.GenderChanged(text.GetChars());
		}
		else if (pair.Key == FName("playerclass"))
		{
			info.PlayerClassChanged(text.GetChars());
		}
		else
		{
			UCVarValue rep;
			rep.String = text.GetChars();
			pair.Value->ForceSet(rep, ECVarType::String, true);
		}
	}
}

FString D_GetUserInfoStrings(int player, bool compact)
{
	if (player < 0 || player >= MAXPLAYERS)
	{
		return FString();
	}
	const FUserInfo& info = players[player].userinfo;
	FString result;
	TArray<FName> keys = SortedKeys(info);
	if (compact)
	{
		result += '\\';
	}
	for (FName key : keys)
	{
		if (!compact)
		{
			result += '\\';
			result += KeyText(key);
		}
		result += '\\';
		result += D_EscapeUserInfo(ValueText(key, info.Find(key)).GetChars());
	}
	return result;
}

void D_ReadUserInfoStrings(int player, const char* info, bool update)
{
	if (player < 0 || player >= MAXPLAYERS || info == nullptr || info[0] != '\\')
	{
		return;
	}
	const char* position = info + 1;
	auto nextField = [&position]() {
		const char* start = position;
		while (*position != '\0' && *position != '\\')
		{
			position++;
		}
		FString field = D_UnescapeUserInfo(start, size_t(position - start));
		if (*position == '\\')
		{
			position++;
		}
		return field;
	};
	if (*position == '\\')
	{
		position++;
		TArray<FName> keys = SortedKeys(players[player].userinfo);
		for (unsigned i = 0; i < keys.Size(); i++)
		{
			const FString value = nextField();
			ApplyPair(player, keys[i].GetChars(), value, update);
			if (*position == '\0')
			{
				break;
			}
		}
		return;
	}
	while (*position != '\0')
	{
		const FString key = nextField();
		const FString value = nextField();
		ApplyPair(player, key.GetChars(), value, update);
	}
}

void D_UserInfoChanged(FBaseCVar* variable)
{
	const FString value = D_EscapeUserInfo(variable->GetGenericRep(ECVarType::String).String);
	const size_t nameLength = strlen(variable->GetName());
	if (nameLength + value.Len() + 4 > MaxUserInfoUpdate)
	{
		I_Error("User info descriptor too big");
	}
	Net_WriteInt8(NETCMD_USERINFOCHANGED);
	Net_WriteString(FStringf("\\%s\\%s", variable->GetName(), value.GetChars()).GetChars());
}

namespace
{

bool ServerChangeDeferred()
{
	return gamestate == GS_STARTUP || demoplayback || savegamerestore;
}

bool RefusedToNonController(FBaseCVar* variable, bool silent)
{
	if (!netgame || players[consoleplayer].settings_controller)
	{
		return false;
	}
	if (!silent)
	{
		Printf("Only setting controllers can change server CVAR %s\n", variable->GetName());
	}
	variable->SetFlags(variable->GetFlags() & ~CVarFlags::UnsafeValue);
	return true;
}

// A change from the network may only reach a server variable, and only a
// settings controller may make one.
FBaseCVar* ServerVariableFor(int player, const char* name)
{
	if (player < 0 || player >= MAXPLAYERS || !players[player].settings_controller)
	{
		return nullptr;
	}
	FBaseCVar* variable = FindCVar(name, nullptr);
	return variable != nullptr && (variable->GetFlags() & CVarFlags::ServerInfo) ? variable : nullptr;
}

}

bool D_SendServerInfoChange(FBaseCVar* variable, UCVarValue value, ECVarType type)
{
	if (ServerChangeDeferred())
	{
		return false;
	}
	if (RefusedToNonController(variable, false))
	{
		return true;
	}
	const size_t nameLength = std::min(strlen(variable->GetName()), MAX_SERVERINFO_NAME_LENGTH);
	int kind = 3;
	switch (type)
	{
	case ECVarType::Bool: kind = 0; break;
	case ECVarType::Int: kind = 1; break;
	case ECVarType::Float: kind = 2; break;
	default: break;
	}
	Net_WriteInt8(NETCMD_SERVERINFOCHANGED);
	Net_WriteInt8(uint8_t((kind << 6) | nameLength));
	Net_WriteBytes(reinterpret_cast<const uint8_t*>(variable->GetName()), nameLength);
	switch (kind)
	{
	case 0: Net_WriteInt8(value.Bool ? 1 : 0); break;
	case 1: Net_WriteInt32(value.Int); break;
	case 2: Net_WriteFloat(value.Float); break;
	default: Net_WriteString(FBaseCVar::ToString(value, type)); break;
	}
	return true;
}

bool D_SendServerFlagChange(FBaseCVar* variable, int bitnum, bool set, bool silent)
{
	if (ServerChangeDeferred())
	{
		return false;
	}
	if (RefusedToNonController(variable, silent))
	{
		return true;
	}
	const size_t nameLength = std::min(strlen(variable->GetName()), MAX_SERVERINFO_NAME_LENGTH);
	Net_WriteInt8(NETCMD_SERVERFLAGCHANGED);
	Net_WriteInt8(uint8_t(nameLength));
	Net_WriteBytes(reinterpret_cast<const uint8_t*>(variable->GetName()), nameLength);
	Net_WriteInt8(uint8_t((bitnum & 0x1F) | (set ? 0x20 : 0)));
	return true;
}

void D_DoServerInfoChange(int player, const char* name, ECVarType type, UCVarValue value)
{
	FBaseCVar* variable = ServerVariableFor(player, name);
	if (variable == nullptr)
	{
		return;
	}
	variable->ForceSet(value, type);
	if (netgame)
	{
		Printf("%s changed to %s\n", name, variable->GetGenericRep(ECVarType::String).String);
	}
}

void D_DoServerFlagChange(int player, const char* name, int bit, bool on)
{
	FBaseCVar* variable = ServerVariableFor(player, name);
	if (variable == nullptr || variable->GetRealType() != ECVarType::Int)
	{
		return;
	}
	int current = static_cast<FIntCVar*>(variable)->operator*();
	if (on)
	{
		current |= 1 << (bit & 0x1F);
	}
	else
	{
		current &= ~(1 << (bit & 0x1F));
	}
	UCVarValue rep;
	rep.Int = current;
	variable->ForceSet(rep, ECVarType::Int);
	if (netgame)
	{
		Printf("%s changed to %s\n", name, variable->GetGenericRep(ECVarType::String).String);
	}
}

int D_PickRandomTeam()
{
	const int teamCount = int(Teams.Size());
	if (teamCount == 0)
	{
		return TEAM_NONE;
	}
	TArray<int> counts;
	counts.Resize(unsigned(teamCount));
	for (int& count : counts)
	{
		count = 0;
	}
	int occupied = 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		const int team = players[i].userinfo.GetTeam();
		if (playeringame[i] && TeamIsValid(team))
		{
			if (counts[unsigned(team)]++ == 0)
			{
				occupied++;
			}
		}
	}
	if (occupied <= 1)
	{
		// Some team is still empty: draw until one comes up.
		for (;;)
		{
			const int team = (pr_pickteam() & 0xFF) % teamCount;
			if (counts[unsigned(team)] == 0)
			{
				return team;
			}
			if (occupied == teamCount)
			{
				return team;
			}
		}
	}
	int smallest = INT32_MAX;
	for (int count : counts)
	{
		if (count > 0 && count < smallest)
		{
			smallest = count;
		}
	}
	TArray<int> candidates;
	for (int team = 0; team < teamCount; team++)
	{
		if (counts[unsigned(team)] == smallest)
		{
			candidates.Push(team);
		}
	}
	return candidates[unsigned((pr_pickteam() & 0xFF) % int(candidates.Size()))];
}

void D_PickRandomTeam(int player)
{
	const int team = D_PickRandomTeam();
	const FString pair = FStringf("\\team\\%c", char('0' + team));
	D_ReadUserInfoStrings(player, pair.GetChars(), *teamplay);
}

int D_GetDisplayColor(int player)
{
	float h, s, v, r, g, b;
	D_GetPlayerColor(player, &h, &s, &v);
	HSVtoRGB(&r, &g, &b, h, s, v);
	auto channel = [](float value) { return std::clamp(int(value * 255.f), 0, 255); };
	return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

int D_GetFragCount(int player)
{
	const int team = players[player].userinfo.GetTeam();
	if (!*teamplay || !TeamIsValid(team))
	{
		return players[player].fragcount;
	}
	int total = 0;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && players[i].userinfo.GetTeam() == team)
		{
			total += players[i].fragcount;
		}
	}
	return total;
}

void WriteUserInfo(FSerializer& arc, FUserInfo& info)
{
	if (!arc.BeginObject("userinfo"))
	{
		return;
	}
	TArray<FName> keys = SortedKeys(info);
	for (FName key : keys)
	{
		FString lower = KeyText(key);
		lower.ToLower();
		FString value = ValueText(key, info.Find(key));
		Serialize(arc, lower.GetChars(), value, nullptr);
	}
	arc.EndObject();
}

void ReadUserInfo(FSerializer& arc, FUserInfo& info, FString& skin)
{
	skin = "";
	if (!arc.BeginObject("userinfo"))
	{
		return;
	}
	const char* key;
	while ((key = arc.GetKey()) != nullptr)
	{
		const FName name(key, true);
		FBaseCVar* copy = name != NAME_None ? info.Find(name) : nullptr;
		FString value;
		Serialize(arc, nullptr, value, nullptr);
		if (copy == nullptr)
		{
			continue;
		}
		if (name == FName("playerclass"))
		{
			info.PlayerClassChanged(value.GetChars());
		}
		else if (name == FName("skin"))
		{
			skin = value;
		}
		else if (name == FName("team"))
		{
			info.TeamChanged(atoi(value.GetChars()));
		}
		else if (name == FName("gender"))
		{
			info.GenderChanged(value.GetChars());
		}
		else
		{
			UCVarValue rep;
			rep.String = value.GetChars();
			copy->ForceSet(rep, ECVarType::String, true);
		}
	}
	arc.EndObject();
}

CCMD(playerinfo)
{
	if (argv.argc() < 2)
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i])
			{
				Printf("%d. %s\n", i, players[i].userinfo.GetName());
			}
		}
		return;
	}
	const int player = atoi(argv[1]);
	if (player < 0 || player >= MAXPLAYERS)
	{
		Printf("Bad player number\n");
		return;
	}
	if (!playeringame[player])
	{
		Printf("\034IPlayer %d is not in the game\n", player);
		return;
	}
	const FUserInfo& info = players[player].userinfo;
	const int team = info.GetTeam();
	const int playerClass = info.GetPlayerClassNum();
	Printf("%20s: %s\n", "Name", info.GetName());
	Printf("%20s: %s (%d)\n", "Team", TeamIsValid(team) ? Teams[team].Name.GetChars() : "None", team);
	Printf("%20s: %s (%d)\n", "Skin", SkinText(info.GetSkin()).GetChars(), info.GetSkin());
	Printf("%20s: %s (%d)\n", "Gender", D_GenderToString(info.GetGender()), info.GetGender());
	Printf("%20s: %s (%d)\n", "PlayerClass", PlayerClassText(playerClass).GetChars(), playerClass);
	for (FName key : SortedKeys(info))
	{
		if (key == FName("name") || key == FName("team") || key == FName("skin") || key == FName("gender") ||
			key == FName("playerclass"))
		{
			continue;
		}
		Printf("%20s: %s\n", KeyText(key), ValueText(key, info.Find(key)).GetChars());
	}
}
