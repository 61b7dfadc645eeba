#include "level/gamedefs/game_info.h"

#include <cstdlib>
#include <cstring>

#include "common/audio/sound/sound_engine.h"
#include "console/colors.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "level/mapinfo/map_info.h"
#include "utility/printf.h"

gameinfo_t gameinfo;

namespace
{

const BorderDef DoomBorder = { 8, 8, "brdr_tl", "brdr_t", "brdr_tr", "brdr_l", "brdr_r", "brdr_bl", "brdr_b",
	"brdr_br" };
const BorderDef HereticBorder = { 4, 16, "bordtl", "bordt", "bordtr", "bordl", "bordr", "bordbl", "bordb", "bordbr" };
const BorderDef StrifeBorder = DoomBorder;

const char* GameName(int gametype)
{
	switch (gametype)
	{
	case GAME_Doom: return "Doom";
	case GAME_Heretic: return "Heretic";
	case GAME_Hexen: return "Hexen";
	case GAME_Strife: return "Strife";
	case GAME_Chex: return "Chex";
	default: return "";
	}
}

class GameInfoReader
{
public:
	explicit GameInfoReader(FMapInfoParser& parser) : parse(parser), sc(parser.sc) {}

	void String(FString& field)
	{
		sc.MustGetToken(TK_StringConst);
		field = sc.TokenText;
	}

	void Name(FName& field)
	{
		sc.MustGetToken(TK_StringConst);
		field = sc.TokenText;
	}

	void Int(int& field)
	{
		sc.MustGetNumber();
		field = sc.Number;
	}

	template<class T> void Float(T& field)
	{
		sc.MustGetFloat();
		field = T(sc.Float);
	}

	void Bool(bool& field)
	{
		if (sc.CheckToken(TK_False))
		{
			field = false;
			return;
		}
		sc.MustGetToken(TK_True);
		field = true;
	}

	void Color(uint32_t& field)
	{
		sc.MustGetToken(TK_StringConst);
		field = uint32_t(V_GetColor(sc.TokenText)) & 0xffffff;
	}

	void Music(FString& name, int& order)
	{
		sc.MustGetToken(TK_StringConst);
		order = 0;
		name = sc.TokenText;
		const long colon = name.IndexOf(':');
		if (colon >= 0)
		{
			order = atoi(name.GetChars() + colon + 1);
			name.Truncate(size_t(colon));
		}
	}

	void Strings(TArray<FString>& list, bool replace)
	{
		if (replace) list.Clear();
		do
		{
			sc.MustGetToken(TK_StringConst);
			list.Push(sc.TokenText);
		} while (sc.CheckToken(','));
	}

	void Names(TArray<FName>& list, bool replace)
	{
		if (replace) list.Clear();
		do
		{
			sc.MustGetToken(TK_StringConst);
			list.Push(FName(sc.TokenText));
		} while (sc.CheckToken(','));
	}

	void Pages(TArray<FName>& list, bool replace, const char* listName)
	{
		if (replace) list.Clear();
		do
		{
			sc.MustGetToken(TK_StringConst);
			if (strlen(sc.TokenText) > 8)
			{
				sc.ScriptError("Value for '%s' can not be longer than %d characters.", listName, 8);
			}
			list.Push(FName(sc.TokenText));
		} while (sc.CheckToken(','));
	}

	void Font(FontColorPair& pair)
	{
		sc.MustGetToken(TK_StringConst);
		pair.fontname = sc.TokenText;
		pair.color = NAME_None;
		if (sc.CheckToken(','))
		{
			sc.MustGetToken(TK_StringConst);
			pair.color = sc.TokenText;
		}
	}

	void TwoValues(double* pair)
	{
		sc.MustGetValue(true);
		pair[0] = sc.Float;
		sc.MustGetToken(',');
		sc.MustGetValue(true);
		pair[1] = sc.Float;
	}

	void WeaponSlot()
	{
		sc.MustGetValue(false);
		if (unsigned(sc.Number) > 9u) sc.ScriptError("Weapon slot index must be in range [0..9].\n");
		TArray<FName>& slot = gameinfo.DefaultWeaponSlots[sc.Number];
		slot.Clear();
		sc.MustGetToken(',');
		do
		{
			sc.MustGetString();
			slot.Push(FName(sc.TokenText));
		} while (sc.CheckToken(','));
	}

	void Border()
	{
		if (sc.CheckToken(TK_Identifier))
		{
			static const char* const names[] = { "DoomBorder", "HereticBorder", "StrifeBorder", nullptr };
			static const BorderDef* const borders[] = { &DoomBorder, &HereticBorder, &StrifeBorder };
			sc.UnGet();
			sc.MustGetToken(TK_Identifier);
			const int index = sc.MustMatchString(names);
			gameinfo.Border = *borders[index];
			return;
		}
		sc.MustGetToken(TK_IntConst);
		gameinfo.Border.offset = uint8_t(sc.Number);
		sc.MustGetToken(',');
		sc.MustGetToken(TK_IntConst);
		gameinfo.Border.size = uint8_t(sc.Number);
		// Stored right-hand graphic of each row first: the order of the
		// original definition format.
		FString* order[] = { &gameinfo.Border.tr, &gameinfo.Border.t, &gameinfo.Border.tl, &gameinfo.Border.r,
			&gameinfo.Border.l, &gameinfo.Border.br, &gameinfo.Border.b, &gameinfo.Border.bl };
		for (FString* field : order)
		{
			sc.MustGetToken(',');
			sc.MustGetToken(TK_StringConst);
			*field = sc.TokenText;
		}
	}

	bool Key(const char* key);

private:
	FMapInfoParser& parse;
	FScanner& sc;
};

bool GameInfoReader::Key(const char* key)
{
	gameinfo_t& gi = gameinfo;
	auto is = [key](const char* name) { return strcasecmp(key, name) == 0; };

	if (is("titlePage")) String(gi.titlePage);
	else if (is("drawreadthis")) Bool(gi.drawreadthis);
	else if (is("noloopfinalemusic")) Bool(gi.noloopfinalemusic);
	else if (is("intermissioncounter")) Bool(gi.intermissioncounter);
	else if (is("nightmarefast")) Bool(gi.nightmarefast);
	else if (is("swapmenu")) Bool(gi.swapmenu);
	else if (is("dontcrunchcorpses")) Bool(gi.dontcrunchcorpses);
	else if (is("correctprintbold")) Bool(gi.correctprintbold);
	else if (is("forcetextinmenus")) Bool(gi.forcetextinmenus);
	else if (is("forcenogfxsubstitution")) Bool(gi.forcenogfxsubstitution);
	else if (is("CreditPage")) Pages(gi.creditPages, true, "creditPages");
	else if (is("addcreditPage")) Pages(gi.creditPages, false, "creditPages");
	else if (is("finalePage")) Pages(gi.finalePages, true, "finalePages");
	else if (is("infoPage")) Pages(gi.infoPages, true, "infoPages");
	else if (is("addinfoPage")) Pages(gi.infoPages, false, "infoPages");
	else if (is("weaponslot")) WeaponSlot();
	else if (is("playerclasses")) Names(gi.PlayerClassNames, true);
	else if (is("addplayerclasses")) Names(gi.PlayerClassNames, false);
	else if (is("precacheclasses")) Names(gi.PrecachedClasses, false);
	else if (is("precachetextures")) Strings(gi.PrecachedTextures, false);
	else if (is("precachesounds"))
	{
		TArray<FString> names;
		Strings(names, true);
		for (const FString& name : names) gi.PrecachedSounds.Push(GlobalSoundEngine->FindSound(name.GetChars()).index());
	}
	else if (is("eventhandlers") || is("addeventhandlers")) Strings(gi.EventHandlers, false);
	else if (is("titleMusic")) Music(gi.titleMusic, gi.titleOrder);
	else if (is("titleTime")) Float(gi.titleTime);
	else if (is("advisoryTime")) Float(gi.advisoryTime);
	else if (is("pageTime")) Float(gi.pageTime);
	else if (is("chatSound")) String(gi.chatSound);
	else if (is("finaleMusic")) Music(gi.finaleMusic, gi.finaleOrder);
	else if (is("finaleFlat")) String(gi.finaleFlat);
	else if (is("borderFlat")) String(gi.borderFlat);
	else if (is("SkyFlatName")) String(gi.SkyFlatName);
	else if (is("armoricons"))
	{
		String(gi.ArmorIcon1);
		if (sc.CheckToken(','))
		{
			sc.MustGetToken(TK_FloatConst);
			gi.Armor2Percent = sc.Float;
			sc.MustGetToken(',');
			String(gi.ArmorIcon2);
		}
	}
	else if (is("BasicArmorClass")) Name(gi.BasicArmorClass);
	else if (is("HexenArmorClass")) Name(gi.HexenArmorClass);
	else if (is("pausesign")) String(gi.pausesign);
	else if (is("endoom")) String(gi.endoom);
	else if (is("quitSound")) String(gi.quitSound);
	else if (is("border")) Border();
	else if (is("telefogheight")) Float(gi.telefogheight);
	else if (is("defKickback")) Int(gi.defKickback);
	else if (is("translator")) String(gi.translator);
	else if (is("defaultbloodcolor")) Color(gi.defaultbloodcolor);
	else if (is("defaultbloodparticlecolor")) Color(gi.defaultbloodparticlecolor);
	else if (is("statusbar"))
	{
		String(gi.statusbar);
		gi.statusbarfile = fileSystem.GetFileContainer(sc.ScriptLump);
	}
	else if (is("statusbarclass"))
	{
		Name(gi.statusbarclass);
		gi.statusbarclassfile = fileSystem.GetFileContainer(sc.ScriptLump);
	}
	else if (is("althudclass")) Name(gi.althudclass);
	else if (is("MessageBoxClass")) Name(gi.MessageBoxClass);
	else if (is("HelpMenuClass")) Name(gi.HelpMenuClass);
	else if (is("MenuDelegateClass")) Name(gi.MenuDelegateClass);
	else if (is("backpacktype")) Name(gi.backpacktype);
	else if (is("intermissionMusic")) Music(gi.intermissionMusic, gi.intermissionOrder);
	else if (is("CursorPic")) String(gi.CursorPic);
	else if (is("dimcolor")) Color(gi.dimcolor);
	else if (is("dimamount")) Float(gi.dimamount);
	else if (is("bluramount")) Float(gi.bluramount);
	else if (is("definventorymaxamount")) Int(gi.definventorymaxamount);
	else if (is("defaultrespawntime")) Int(gi.defaultrespawntime);
	else if (is("defaultdropstyle")) Int(gi.defaultdropstyle);
	else if (is("pickupcolor")) Color(gi.pickupcolor);
	else if (is("quitmessages")) Strings(gi.quitmessages, true);
	else if (is("addquitmessages")) Strings(gi.quitmessages, false);
	else if (is("menufontcolor_title")) Name(gi.menufontcolor_title);
	else if (is("menufontcolor_label")) Name(gi.menufontcolor_label);
	else if (is("menufontcolor_value")) Name(gi.menufontcolor_value);
	else if (is("menufontcolor_action")) Name(gi.menufontcolor_action);
	else if (is("menufontcolor_header")) Name(gi.menufontcolor_header);
	else if (is("menufontcolor_highlight")) Name(gi.menufontcolor_highlight);
	else if (is("menufontcolor_selection")) Name(gi.menufontcolor_selection);
	else if (is("menuslidercolor")) Name(gi.mSliderColor);
	else if (is("menusliderbackcolor")) Name(gi.mSliderBackColor);
	else if (is("menubackbutton")) String(gi.mBackButton);
	else if (is("gibfactor")) Float(gi.gibfactor);
	else if (is("textscreenx")) Int(gi.textscreenx);
	else if (is("textscreeny")) Int(gi.textscreeny);
	else if (is("defaultconversationmenuclass")) Name(gi.defaultconversationmenuclass);
	else if (is("defaultendsequence")) Name(gi.defaultendsequence);
	else if (is("maparrow"))
	{
		String(gi.maparrow);
		gi.cheatmaparrow = "";
		if (sc.CheckToken(',')) String(gi.cheatmaparrow);
	}
	else if (is("easyKey")) String(gi.easyKey);
	else if (is("cheatKey")) String(gi.cheatKey);
	else if (is("dialogue"))
	{
		String(gi.dialogue);
		gi.adddialogues.Clear();
	}
	else if (is("adddialogues")) Strings(gi.adddialogues, false);
	else if (is("statscreen_mapnamefont")) Font(gi.mStatscreenMapNameFont);
	else if (is("statscreen_finishedfont")) Font(gi.mStatscreenFinishedFont);
	else if (is("statscreen_enteringfont")) Font(gi.mStatscreenEnteringFont);
	else if (is("statscreen_contentfont")) Font(gi.mStatscreenContentFont);
	else if (is("statscreen_authorfont")) Font(gi.mStatscreenAuthorFont);
	else if (is("norandomplayerclass")) Bool(gi.norandomplayerclass);
	else if (is("forcekillscripts")) Bool(gi.forcekillscripts);
	else if (is("statscreen_single")) Name(gi.statusscreen_single);
	else if (is("statscreen_coop")) Name(gi.statusscreen_coop);
	else if (is("statscreen_dm")) Name(gi.statusscreen_dm);
	else if (is("normforwardmove")) TwoValues(gi.normforwardmove);
	else if (is("normsidemove")) TwoValues(gi.normsidemove);
	else if (is("fullscreenautoaspect")) Int(gi.fullscreenautoaspect);
	else if (is("nomergepickupmsg")) Bool(gi.nomergepickupmsg);
	else if (is("hidepartimes")) Bool(gi.mHideParTimes);
	else return false;
	return true;
}

} // namespace

void FMapInfoParser::ParseGameInfo()
{
	sc.SetCMode(true);
	sc.MustGetToken('{');
	GameInfoReader reader(*this);
	while (sc.GetToken())
	{
		if (sc.TokenKind == '}') break;
		sc.TokenMustBe(TK_Identifier);
		const FString key = sc.TokenText;
		if (key.CompareNoCase("intro") == 0)
		{
			ParseCutscene(gameinfo.IntroScene);
			continue;
		}
		sc.MustGetToken('=');
		if (!reader.Key(key.GetChars()))
		{
			DPrintf(1, "Unknown GAMEINFO key \"%s\" found in %s:%i\n", key.GetChars(), sc.SourceName.GetChars(), sc.Line);
			sc.UnGet();
			SkipToNext();
		}
	}

	// Movement speeds follow normforwardmove and normsidemove through the
	// turbo variable's callback.
	FBaseCVar* turbo = FindCVar("turbo", nullptr);
	if (turbo != nullptr && turbo->GetCallback() != nullptr && !turbo->InCallback())
	{
		turbo->GetCallback()(*turbo);
	}
}

const char* gameinfo_t::GetFinalePage(unsigned int num) const
{
	if (finalePages.Size() == 0) return "-NOFLAT-";
	if (num - 1 >= finalePages.Size()) return finalePages[0].GetChars();
	return finalePages[num - 1].GetChars();
}

bool CheckGame(const char* name, bool chexisdoom)
{
	int gametype = gameinfo.gametype;
	if (gametype == GAME_Chex && chexisdoom) gametype = GAME_Doom;
	return strcasecmp(name, GameName(gametype)) == 0;
}
