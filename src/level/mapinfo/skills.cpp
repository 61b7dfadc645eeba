#include "level/mapinfo/skills.h"

#include <cctype>
#include <climits>

#include "draw2d/font.h"
#include "world/world_state.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/map_info.h"
#include "utility/cmdlib.h"
#include "utility/printf.h"
#include "utility/scanner.h"
#include "utility/string_table.h"

TArray<FSkillInfo> SkillList;
int DefaultSkillIndex = -1;

CVARD(Int, skill, 2, 0, "sets the skill for the next newly started game")

// The console may set skill to anything at any time; the game asks for the
// current skill many times a tic, so a value outside the list must not index
// past it.
FSkillInfo* G_CurrentSkill()
{
	const int count = int(SkillList.Size());
	if (count == 0) return nullptr;
	int index = *skill;
	if (index < 0) index = 0;
	else if (index >= count) index = count - 1;
	return &SkillList[unsigned(index)];
}

void FMapInfoParser::ParseSkill()
{
	FSkillInfo skill;
	bool thisisdefault = false;
	bool acsreturnisset = false;

	sc.MustGetString();
	skill.Name = sc.TokenText;

	ParseOpenBrace();
	while (GetBlockWord())
	{
		if (sc.Compare("ammofactor") || sc.Compare("doubleammofactor") || sc.Compare("dropammofactor") ||
			sc.Compare("damagefactor") || sc.Compare("kickbackfactor") || sc.Compare("ArmorFactor") ||
			sc.Compare("HealthFactor") || sc.Compare("MonsterHealth") || sc.Compare("FriendlyHealth"))
		{
			double* field = sc.Compare("ammofactor") ? &skill.AmmoFactor
				: sc.Compare("doubleammofactor")     ? &skill.DoubleAmmoFactor
				: sc.Compare("dropammofactor")       ? &skill.DropAmmoFactor
				: sc.Compare("damagefactor")         ? &skill.DamageFactor
				: sc.Compare("kickbackfactor")       ? &skill.KickbackFactor
				: sc.Compare("ArmorFactor")          ? &skill.ArmorFactor
				: sc.Compare("HealthFactor")         ? &skill.HealthFactor
				: sc.Compare("MonsterHealth")        ? &skill.MonsterHealth
													 : &skill.FriendlyHealth;
			ParseAssign();
			sc.MustGetFloat();
			*field = sc.Float;
		}
		else if (sc.Compare("respawntime"))
		{
			ParseAssign();
			sc.MustGetFloat();
			skill.RespawnCounter = ScaledWithin(sc.Float, 35, INT_MIN, INT_MAX);
		}
		else if (sc.Compare("Aggressiveness"))
		{
			ParseAssign();
			sc.MustGetFloat();
			const double value = sc.Float < 0 ? 0 : sc.Float > 1 ? 1 : sc.Float;
			skill.Aggressiveness = 1. - value;
		}
		else if (sc.Compare("respawnlimit"))
		{
			ParseAssign();
			sc.MustGetNumber();
			skill.RespawnLimit = sc.Number;
		}
		else if (sc.Compare("ACSReturn"))
		{
			ParseAssign();
			sc.MustGetNumber();
			skill.ACSReturn = sc.Number;
			acsreturnisset = true;
		}
		else if (sc.Compare("fastmonsters")) skill.FastMonsters = true;
		else if (sc.Compare("slowmonsters")) skill.SlowMonsters = true;
		else if (sc.Compare("disablecheats")) skill.DisableCheats = true;
		else if (sc.Compare("easybossbrain")) skill.EasyBossBrain = true;
		else if (sc.Compare("easykey")) skill.EasyKey = true;
		else if (sc.Compare("autousehealth")) skill.AutoUseHealth = true;
		else if (sc.Compare("nomenu")) skill.NoMenu = true;
		else if (sc.Compare("playerrespawn")) skill.PlayerRespawn = true;
		else if (sc.Compare("spawnmulti")) skill.SpawnMulti = true;
		else if (sc.Compare("spawnmulticooponly")) skill.SpawnMultiCoopOnly = true;
		else if (sc.Compare("InstantReaction")) skill.InstantReaction = true;
		else if (sc.Compare("NoPain")) skill.NoPain = true;
		else if (sc.Compare("NoInfighting")) skill.Infighting = 0x4000;
		else if (sc.Compare("TotalInfighting")) skill.Infighting = 0x2000;
		else if (sc.Compare("DefaultSkill")) thisisdefault = true;
		else if (sc.Compare("SpawnFilter"))
		{
			ParseAssign();
			if (sc.CheckNumber())
			{
				if (sc.Number > 0 && sc.Number <= 32) skill.SpawnFilter |= 1 << (sc.Number - 1);
			}
			else
			{
				sc.MustGetString();
				if (sc.Compare("baby")) skill.SpawnFilter |= 0x1;
				else if (sc.Compare("easy")) skill.SpawnFilter |= 0x2;
				else if (sc.Compare("normal")) skill.SpawnFilter |= 0x4;
				else if (sc.Compare("hard")) skill.SpawnFilter |= 0x8;
				else if (sc.Compare("nightmare")) skill.SpawnFilter |= 0x10;
			}
		}
		else if (sc.Compare("ReplaceActor"))
		{
			ParseAssign();
			sc.MustGetString();
			const FName replaced = sc.TokenText;
			ParseComma();
			sc.MustGetString();
			const FName replacer = sc.TokenText;
			skill.SetReplacement(replaced, replacer);
			skill.SetReplacedBy(replacer, replaced);
		}
		else if (sc.Compare("Name"))
		{
			ParseAssign();
			sc.MustGetString();
			skill.MenuName = strbin1(sc.TokenText);
		}
		else if (sc.Compare("PlayerClassName"))
		{
			ParseAssign();
			sc.MustGetString();
			const FName playerClass = sc.TokenText;
			ParseComma();
			sc.MustGetString();
			skill.MenuNamesForPlayerClass[playerClass] = sc.TokenText;
		}
		else if (sc.Compare("PicName"))
		{
			ParseAssign();
			sc.MustGetString();
			skill.PicName = sc.TokenText;
		}
		else if (sc.Compare("MustConfirm"))
		{
			skill.MustConfirm = true;
			if (SyntaxMode == FMT_New)
			{
				if (CheckAssign())
				{
					sc.MustGetString();
					skill.MustConfirmText = sc.TokenText;
				}
			}
			else if (sc.GetToken())
			{
				if (sc.TokenKind == TK_StringConst) skill.MustConfirmText = sc.TokenText;
				else sc.UnGet();
			}
		}
		else if (sc.Compare("Key"))
		{
			ParseAssign();
			sc.MustGetString();
			skill.Shortcut = char(tolower(uint8_t(sc.TokenText[0])));
		}
		else if (sc.Compare("TextColor"))
		{
			ParseAssign();
			sc.MustGetString();
			skill.TextColor.Format("[%s]", sc.TokenText);
		}
		else if (ParseCloseBrace())
		{
			break;
		}
		else
		{
			sc.ScriptMessage("Unknown property '%s' found in skill definition\n", sc.TokenText);
			SkipToNext();
		}
	}
	CheckEndOfFile("skill");

	for (unsigned i = 0; i < SkillList.Size(); i++)
	{
		if (SkillList[i].Name == skill.Name)
		{
			if (!acsreturnisset) skill.ACSReturn = SkillList[i].ACSReturn;
			SkillList[i] = skill;
			if (thisisdefault) DefaultSkillIndex = int(i);
			return;
		}
	}
	if (!acsreturnisset) skill.ACSReturn = int(SkillList.Size());
	if (thisisdefault) DefaultSkillIndex = int(SkillList.Size());
	SkillList.Push(skill);
}

int G_SkillProperty(ESkillProperty prop)
{
	const FSkillInfo* current = G_CurrentSkill();
	if (current == nullptr) return 0;
	switch (prop)
	{
	case SKILLP_FastMonsters: return current->FastMonsters || (*dmflags & DF_FAST_MONSTERS) ? 1 : 0;
	case SKILLP_Respawn:
		if ((*dmflags & DF_MONSTERS_RESPAWN) && current->RespawnCounter == 0)
		{
			return gameinfo.defaultrespawntime * 35;
		}
		return current->RespawnCounter;
	case SKILLP_RespawnLimit: return current->RespawnLimit;
	case SKILLP_DisableCheats: return current->DisableCheats;
	case SKILLP_AutoUseHealth: return current->AutoUseHealth;
	case SKILLP_SpawnFilter: return current->SpawnFilter;
	case SKILLP_EasyBossBrain: return current->EasyBossBrain;
	case SKILLP_ACSReturn: return current->ACSReturn;
	case SKILLP_NoPain: return current->NoPain;
	case SKILLP_EasyKey: return current->EasyKey;
	case SKILLP_SlowMonsters: return current->SlowMonsters;
	case SKILLP_Infight:
		if (current->Infighting == 0x2000) return 1;
		if (current->Infighting == 0x4000) return -1;
		return *infighting;
	case SKILLP_PlayerRespawn: return current->PlayerRespawn;
	case SKILLP_SpawnMulti: return current->SpawnMulti;
	case SKILLP_InstantReaction: return current->InstantReaction;
	case SKILLP_SpawnMultiCoopOnly: return current->SpawnMultiCoopOnly;
	}
	return 0;
}

double G_SkillProperty(EFSkillProperty prop)
{
	const FSkillInfo* current = G_CurrentSkill();
	if (current == nullptr) return 0;
	switch (prop)
	{
	case SKILLP_AmmoFactor: return (*dmflags2 & DF2_YES_DOUBLEAMMO) ? current->DoubleAmmoFactor : current->AmmoFactor;
	case SKILLP_DropAmmoFactor: return current->DropAmmoFactor;
	case SKILLP_ArmorFactor: return current->ArmorFactor;
	case SKILLP_HealthFactor: return current->HealthFactor;
	case SKILLP_DamageFactor: return current->DamageFactor;
	case SKILLP_Aggressiveness: return current->Aggressiveness;
	case SKILLP_MonsterHealth: return current->MonsterHealth;
	case SKILLP_FriendlyHealth: return current->FriendlyHealth;
	case SKILLP_KickbackFactor: return current->KickbackFactor;
	}
	return 0;
}

const char* G_SkillName()
{
	const FSkillInfo* current = G_CurrentSkill();
	if (current == nullptr) return "";
	// The player class's own menu text needs the console player's class,
	// which the player code does not offer yet; the skill's text applies.
	const char* name = current->MenuName.GetChars();
	if (name[0] == '$') return LocalStrings.GetString(name + 1);
	return name;
}

void G_VerifySkill()
{
	if (*skill >= int(SkillList.Size())) skill = int(SkillList.Size()) - 1;
	else if (*skill < 0) skill = 0;
}

void FSkillInfo::SetReplacement(FName actor, FName replacement)
{
	Replace[actor] = replacement;
}

FName FSkillInfo::GetReplacement(FName actor)
{
	const FName* found = Replace.CheckKey(actor);
	return found != nullptr ? *found : FName(NAME_None);
}

void FSkillInfo::SetReplacedBy(FName actor, FName replacement)
{
	Replaced[actor] = replacement;
}

FName FSkillInfo::GetReplacedBy(FName actor)
{
	const FName* found = Replaced.CheckKey(actor);
	return found != nullptr ? *found : FName(NAME_None);
}

int FSkillInfo::GetTextColor() const
{
	if (TextColor.IsEmpty()) return CR_UNTRANSLATED;
	const uint8_t* cursor = reinterpret_cast<const uint8_t*>(TextColor.GetChars());
	const int color = V_ParseFontColor(cursor, 0, 0);
	// The colour table answers a name it lacks with the untranslated range,
	// which is also the value of the colour of that name.
	if (color == -1 || (color == CR_UNTRANSLATED && TextColor.CompareNoCase("[Untranslated]") != 0))
	{
		Printf("Undefined color '%s' in definition of skill %s\n", TextColor.GetChars(), Name.GetChars());
		return CR_UNTRANSLATED;
	}
	return color;
}
