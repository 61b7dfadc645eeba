// The record's own part of the user info: the copies it makes and reads.
// What a change of team, skin, gender, class or colour means for the game
// lies with the players' behaviour (simulation/actors/user_info.cpp).

#include "world/user_info.h"

#include "utility/color_space.h"
#include "world/player.h"

namespace
{

// Copies kept as the index of a name the variable holds.
bool IsNumberCopy(FName key)
{
	return key == FName("skin") || key == FName("gender") || key == FName("playerclass");
}

}

FUserInfo::~FUserInfo()
{
	Clear();
}

void FUserInfo::Clear()
{
	for (auto& pair : map)
	{
		delete pair.Value;
	}
	map.Clear();
}

void FUserInfo::TransferFrom(FUserInfo& other)
{
	if (&other == this)
	{
		return;
	}
	Clear();
	map.Swap(other.map);
	player = other.player;
	other.player = -1;
}

void FUserInfo::Reset(int number)
{
	Clear();
	player = number;
	for (const auto& pair : cvarMap)
	{
		FBaseCVar* shared = pair.Value;
		if (shared == nullptr || !(shared->GetFlags() & CVarFlags::UserInfo) ||
			(shared->GetFlags() & CVarFlags::Ignored))
		{
			continue;
		}
		const uint32_t flags = shared->GetFlags() & ~(CVarFlags::UserInfo | CVarFlags::Archived);
		FBaseCVar* copy = nullptr;
		const FName key = pair.Key;
		if (IsNumberCopy(key))
		{
			copy = new FIntCVar(nullptr, 0, flags);
		}
		else
		{
			switch (shared->GetRealType())
			{
			case ECVarType::Bool: copy = new FBoolCVar(nullptr, false, flags); break;
			case ECVarType::Int: copy = new FIntCVar(nullptr, 0, flags); break;
			case ECVarType::Float: copy = new FFloatCVar(nullptr, 0, flags); break;
			case ECVarType::Color: copy = new FColorCVar(nullptr, 0, flags); break;
			default: copy = new FStringCVar(nullptr, "", flags); break;
			}
			const FString text = shared->GetGenericRep(ECVarType::String).String;
			UCVarValue rep;
			rep.String = text.GetChars();
			copy->ForceSet(rep, ECVarType::String, true);
		}
		copy->SetPlayerNumber(number);
		copy->SetBaseName(key);
		map.Insert(key, copy);
	}
}

FBaseCVar* FUserInfo::Find(FName key) const
{
	FBaseCVar* const* found = map.CheckKey(key);
	return found != nullptr ? *found : nullptr;
}

int FUserInfo::IntValue(const char* key, int fallback) const
{
	const FBaseCVar* copy = Find(FName(key));
	return copy != nullptr ? FBaseCVar::ToInt(copy->GetGenericRep(ECVarType::Int), ECVarType::Int) : fallback;
}

void FUserInfo::SetInt(const char* key, int value)
{
	FBaseCVar* copy = Find(FName(key));
	if (copy != nullptr)
	{
		UCVarValue rep;
		rep.Int = value;
		copy->ForceSet(rep, ECVarType::Int, true);
	}
}

const char* FUserInfo::GetName() const
{
	const FBaseCVar* copy = Find(FName("name"));
	return copy != nullptr ? static_cast<const FStringCVar*>(copy)->operator*() : "";
}

FString FUserInfo::GetNameLimited(unsigned limit) const
{
	FString name = GetName();
	if (limit == 0 || name.CharacterCount() <= int(limit))
	{
		return name;
	}
	int offset = 0;
	for (unsigned i = 0; i < limit; i++)
	{
		name.GetNextCharacter(offset);
	}
	return name.Left(size_t(offset)) + "...";
}

int FUserInfo::GetTeam() const
{
	return IntValue("team", TEAM_NONE);
}

int FUserInfo::GetSkin() const
{
	return IntValue("skin", 0);
}

int FUserInfo::GetGender() const
{
	return IntValue("gender", 0);
}

int FUserInfo::GetPlayerClassNum() const
{
	return IntValue("playerclass", 0);
}

int FUserInfo::GetColorSet() const
{
	return IntValue("colorset", 0);
}

uint32_t FUserInfo::GetColor() const
{
	return uint32_t(IntValue("color", 0));
}

double FUserInfo::FloatValue(const char* key, double fallback) const
{
	const FBaseCVar* copy = Find(FName(key));
	return copy != nullptr ? copy->GetGenericRep(ECVarType::Float).Float : fallback;
}

double FUserInfo::GetAutoaim() const
{
	return FloatValue("autoaim", 35);
}

bool FUserInfo::GetNeverSwitch() const
{
	return IntValue("neverswitchonpickup", 0) != 0;
}

double FUserInfo::GetMoveBob() const
{
	return FloatValue("movebob", 0.25);
}

double FUserInfo::GetStillBob() const
{
	return FloatValue("stillbob", 0);
}

bool FUserInfo::GetFViewBob() const
{
	return IntValue("fviewbob", 1) != 0;
}

double FUserInfo::GetWBobSpeed() const
{
	return FloatValue("wbobspeed", 1);
}

double FUserInfo::GetWBobFire() const
{
	return FloatValue("wbobfire", 0);
}

bool FUserInfo::GetClassicFlight() const
{
	return IntValue("classicflight", 0) != 0;
}

bool FUserInfo::GetNoAutostartMap() const
{
	return IntValue("wi_noautostartmap", 0) != 0;
}

void D_GetPlayerColor(int player, float* h, float* s, float* v)
{
	const uint32_t color = players[player].userinfo.GetColor();
	RGBtoHSV(((color >> 16) & 0xFF) / 255.f, ((color >> 8) & 0xFF) / 255.f, (color & 0xFF) / 255.f, h, s, v);
}
