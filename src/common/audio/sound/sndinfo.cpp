// Reading SNDINFO: sound names bound to lumps, aliases, random lists, limits
// and pitch, volume and rolloff settings, player sounds, and the music
// settings; then the check that no alias or random list leads back to
// itself.

#include "common/audio/sound/sndinfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include "common/audio/sound/music_tables.h"
#include "common/audio/sound/ambient_sounds.h"
#include "common/audio/sound/player_sounds.h"
#include "filesystem/filesystem.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{

uint8_t DefaultPitchMask = 0;
bool LocalSndInfoLocked = false;
int TemplateCount = 0;
// Whether the lump's definitions use "=" between name and lump, decided by
// its first definition.
enum class EqualsUse
{
	Unknown,
	Yes,
	No
};

int32_t& FlagsOf(sfxinfo_t* sfx)
{
	if (sfx->GameWords.Size() == 0) sfx->GameWords.Push(0);
	return sfx->GameWords[0];
}

int SoundLump(const char* lumpName)
{
	return fileSystem.CheckNumForFullName(lumpName, true, FileSys::ns_sounds);
}

[[noreturn]] void DefinitionError(FScanner* sc, const char* text)
{
	if (sc != nullptr) sc->ScriptError("%s", text);
	I_Error("%s", text);
}

uint8_t PitchMaskOf(int amount)
{
	const int shift = amount < 0 ? 0 : amount > 7 ? 7 : amount;
	return uint8_t((1 << shift) - 1);
}

// The game's family, for $ifdoom and its kin: 1 Doom (Chex Quest too),
// 2 Heretic, 4 Hexen, 8 Strife.
int GameFamily()
{
	return GlobalSoundEngine->GameFamily();
}

int GenderOf(const char* word)
{
	return GlobalSoundEngine->GenderOf(word);
}

// The common head of the player-sound keywords: class, gender, template.
// Returns the template's id.
FSoundID ReadPlayerSoundHead(FScanner& sc, FString& soundClass, int& gender)
{
	sc.MustGetString();
	soundClass = sc.TokenText;
	sc.MustGetString();
	gender = GenderOf(sc.TokenText);
	sc.MustGetString();
	SoundEngine* engine = GlobalSoundEngine;
	FSoundID id = engine->FindSoundNoHash(sc.TokenText);
	sfxinfo_t* sfx = engine->GetSfx(id);
	if (id.index() != 0 && sfx != nullptr && !(FlagsOf(sfx) & SND_PlayerTemplate) && !sfx->Provisional)
	{
		sc.ScriptError("%s has already been used for a non-player sound.", sc.TokenText);
	}
	if (id.index() == 0)
	{
		id = FSoundID(engine->AddSoundLump(sc.TokenText, -1, 0, -1, 2));
		engine->GetSfx(id)->Provisional = true;
		sfx = engine->GetSfx(id);
	}
	if (sfx->Provisional)
	{
		sfx->Provisional = false;
		sfx->LinkId = TemplateCount++;
		FlagsOf(sfx) |= SND_PlayerTemplate;
	}
	return id;
}

void ReadRolloff(FScanner& sc)
{
	sc.MustGetString();
	FRolloffInfo* rolloff;
	if (strcmp(sc.TokenText, "*") == 0)
	{
		rolloff = &GlobalSoundEngine->GlobalRolloffInfo();
	}
	else
	{
		const FSoundID id = GlobalSoundEngine->FindSoundTentative(sc.TokenText, 2);
		rolloff = &GlobalSoundEngine->GetSfx(id)->Rolloff;
	}
	int type = -1;
	if (!sc.CheckFloat())
	{
		sc.MustGetString();
		if (strcasecmp(sc.TokenText, "linear") == 0)
			type = RolloffLinear;
		else if (strcasecmp(sc.TokenText, "log") == 0)
			type = RolloffLog;
		else if (strcasecmp(sc.TokenText, "custom") == 0)
			type = RolloffCustom;
		else
			sc.ScriptError("Unknown rolloff type '%s'", sc.TokenText);
		sc.MustGetFloat();
	}
	if (type >= 0) rolloff->RolloffType = type;
	rolloff->RolloffMin = float(sc.Float);
	sc.MustGetFloat();
	rolloff->RolloffMax = float(sc.Float);
}

// The lump that a music setting applies to: the song's music lump, or none.
FName MusicLumpName(const char* song)
{
	int lump = fileSystem.CheckNumForFullName(song, true, FileSys::ns_music);
	if (lump < 0) return NAME_None;
	return FName(fileSystem.GetFileFullName(lump));
}

void ReadMidiDevice(FScanner& sc)
{
	sc.MustGetString();
	const FName lump = MusicLumpName(sc.TokenText);
	MidiDeviceSetting setting;
	sc.SetCMode(true);
	sc.MustGetString();
	static const struct
	{
		const char* word;
		int device;
	} devices[] = { { "default", -1 }, { "standard", 0 }, { "opl", 1 }, { "fmod", 2 }, { "sndsys", 2 },
		{ "timidity", 3 }, { "fluidsynth", 4 }, { "gus", 5 }, { "wildmidi", 6 }, { "adl", 7 }, { "opn", 8 } };
	bool known = false;
	for (const auto& entry : devices)
	{
		if (strcasecmp(sc.TokenText, entry.word) == 0)
		{
			setting.device = entry.device;
			known = true;
			break;
		}
	}
	if (!known)
	{
		char* end = nullptr;
		const long number = strtol(sc.TokenText, &end, 10);
		if (end == sc.TokenText || *end != 0 || number < -1 || number > 8) sc.ScriptError("Unknown MIDI device %s\n", sc.TokenText);
		setting.device = int(number);
	}
	if (sc.CheckString(","))
	{
		sc.SetCMode(false);
		sc.MustGetString();
		setting.args = sc.TokenText;
	}
	sc.SetCMode(false);
	if (lump != NAME_None) MidiDeviceMap[lump] = setting;
}

void ReadMusicVolume(FScanner& sc)
{
	sc.MustGetString();
	const FName lump = MusicLumpName(sc.TokenText);
	sc.MustGetString();
	const FString text = sc.TokenText;
	char* end = nullptr;
	double value = strtod(text.GetChars(), &end);
	if (end == text.GetChars()) sc.ScriptError("Bad value for music volume: %s", text.GetChars());
	if (*end == 0 && sc.CheckString("db")) value = pow(10.0, value / 20.0);
	else if (strcasecmp(end, "db") == 0) value = pow(10.0, value / 20.0);
	else if (*end != 0) sc.ScriptError("Bad value for music volume: %s", text.GetChars());
	if (lump != NAME_None) MusicVolumeMap[lump] = float(value);
}

void ReadMusicAlias(FScanner& sc, int sndinfoLump)
{
	sc.MustGetString();
	const FName song = sc.TokenText;
	const int songLump = fileSystem.CheckNumForFullName(sc.TokenText, true, FileSys::ns_music);
	sc.MustGetString();
	// A song that a later file replaces keeps its own music, unless both
	// come with the base game.
	if (songLump >= 0)
	{
		const int songFile = fileSystem.GetFileContainer(songLump);
		const int ownFile = fileSystem.GetFileContainer(sndinfoLump);
		const bool bothBase = songFile <= fileSystem.lastIwadFile && ownFile <= fileSystem.lastIwadFile;
		if (songFile > ownFile && !bothBase) return;
	}
	if (strcasecmp(sc.TokenText, "None") == 0 || fileSystem.CheckNumForFullName(sc.TokenText, true, FileSys::ns_music) >= 0)
	{
		MusicAliasMap[song] = FName(sc.TokenText);
	}
}

void ReadRandom(FScanner& sc)
{
	sc.MustGetString();
	const FSoundID owner = GlobalSoundEngine->FindSoundTentative(sc.TokenText, 2);
	const FString ownerName = sc.TokenText;
	sc.MustGetStringName("{");
	TArray<FSoundID> choices;
	while (sc.GetString() && !sc.Compare("}"))
	{
		const FSoundID choice = GlobalSoundEngine->FindSoundTentative(sc.TokenText, 2);
		if (choice == owner)
		{
			Printf("Definition of random sound '%s' refers to itself recursively.\n", sc.TokenText);
			continue;
		}
		choices.Push(choice);
	}
	sfxinfo_t* sfx = GlobalSoundEngine->GetSfx(owner);
	if (choices.Size() == 1)
	{
		sfx->LinkId = choices[0].index();
		sfx->NearLimit = -1;
		sfx->Provisional = false;
	}
	else if (choices.Size() > 1)
	{
		sfx->Provisional = false;
		GlobalSoundEngine->AddRandomSound(owner, std::move(choices));
	}
}

// Skips every token to the matching $endif.
void SkipToEndif(FScanner& sc)
{
	while (sc.GetString())
	{
		if (strcasecmp(sc.TokenText, "$endif") == 0) return;
	}
}

}

int32_t S_PlayerSoundFlags(FSoundID id)
{
	sfxinfo_t* sfx = GlobalSoundEngine->GetSfx(id);
	return sfx != nullptr && sfx->GameWords.Size() > 0 ? sfx->GameWords[0] : 0;
}

int S_PlayerSoundTemplateCount()
{
	return TemplateCount;
}

void S_LockLocalSndinfo()
{
	LocalSndInfoLocked = true;
}

void S_ClearSoundData()
{
	GlobalSoundEngine->Clear();
	ClearMusicTables();
	AmbientTable.Clear();
	S_ClearPlayerSounds();
	TemplateCount = 0;
}

FSoundID S_AddSoundLump(const char* logicalName, int lump, FScanner* sc)
{
	SoundEngine* engine = GlobalSoundEngine;
	FSoundID id = engine->FindSoundNoHash(logicalName);
	if (id.index() == 0 && strcmp(logicalName, "{ no sound }") != 0)
	{
		return FSoundID(engine->AddSoundLump(logicalName, lump, DefaultPitchMask, -1, 2));
	}
	sfxinfo_t* sfx = engine->GetSfx(id);
	if (sfx == nullptr) return FSoundID(engine->AddSoundLump(logicalName, lump, DefaultPitchMask, -1, 2));
	if (FlagsOf(sfx) & SND_PlayerTemplate)
	{
		DefinitionError(sc, "Sounds that are reserved for players cannot be reassigned");
	}
	if ((FlagsOf(sfx) & SND_PlayerCompat) && sfx->LinkId > 0)
	{
		id = FSoundID(sfx->LinkId);
		sfx = engine->GetSfx(id);
	}
	engine->UnloadSound(sfx);
	sfx->LumpNum = lump;
	sfx->IsRandom = false;
	sfx->LinkId = -1;
	sfx->Provisional = false;
	if (sfx->NearLimit == -1)
	{
		sfx->NearLimit = 2;
		sfx->LimitRange = 256 * 256;
	}
	return id;
}

FSoundID S_AddSound(const char* logicalName, const char* lumpName, FScanner* sc)
{
	return S_AddSoundLump(logicalName, lumpName != nullptr ? SoundLump(lumpName) : -1, sc);
}

void S_ReadSndInfo(FScanner& sc)
{
	SoundEngine* engine = GlobalSoundEngine;
	EqualsUse equals = EqualsUse::Unknown;
	while (sc.GetString())
	{
		if (sc.TokenText[0] != '$')
		{
			const FString name = sc.TokenText;
			if (equals == EqualsUse::Unknown) equals = sc.CheckString("=") ? EqualsUse::Yes : EqualsUse::No;
			else if (equals == EqualsUse::Yes) sc.MustGetStringName("=");
			sc.MustGetString();
			S_AddSound(name.GetChars(), sc.TokenText, &sc);
			continue;
		}
		const char* keyword = sc.TokenText + 1;
		if (strcasecmp(keyword, "ambient") == 0)
		{
			S_ReadAmbientSound(sc);
		}
		else if (strcasecmp(keyword, "random") == 0)
		{
			ReadRandom(sc);
		}
		else if (strcasecmp(keyword, "alias") == 0)
		{
			sc.MustGetString();
			const FSoundID alias = engine->FindSoundTentative(sc.TokenText, 2);
			sc.MustGetString();
			const FSoundID target = engine->FindSoundTentative(sc.TokenText, 2);
			sfxinfo_t* sfx = engine->GetSfx(alias);
			if (FlagsOf(sfx) & SND_PlayerTemplate)
				sc.ScriptError("Sounds that are reserved for players cannot be reassigned");
			sfx->LinkId = target.index();
			sfx->IsRandom = false;
			sfx->LumpNum = -1;
			sfx->NearLimit = -1;
			sfx->Provisional = false;
		}
		else if (strcasecmp(keyword, "limit") == 0)
		{
			sc.MustGetString();
			sfxinfo_t* sfx = engine->GetSfx(engine->FindSoundTentative(sc.TokenText, 2));
			sc.MustGetNumber();
			sfx->NearLimit = int16_t(sc.Number < 0 ? 0 : sc.Number > 255 ? 255 : sc.Number);
			if (sc.CheckFloat()) sfx->LimitRange = float(sc.Float * sc.Float);
		}
		else if (strcasecmp(keyword, "singular") == 0)
		{
			sc.MustGetString();
			engine->GetSfx(engine->FindSoundTentative(sc.TokenText, 2))->Singular = true;
		}
		else if (strcasecmp(keyword, "pitchshift") == 0)
		{
			sc.MustGetString();
			sfxinfo_t* sfx = engine->GetSfx(engine->FindSoundTentative(sc.TokenText, 2));
			sc.MustGetNumber();
			sfx->PitchMask = PitchMaskOf(sc.Number);
		}
		else if (strcasecmp(keyword, "pitchshiftrange") == 0)
		{
			sc.MustGetNumber();
			DefaultPitchMask = PitchMaskOf(sc.Number);
		}
		else if (strcasecmp(keyword, "pitchset") == 0)
		{
			sc.MustGetString();
			sfxinfo_t* sfx = engine->GetSfx(engine->FindSoundTentative(sc.TokenText, 2));
			sc.MustGetFloat();
			sfx->FixedPitch = float(sc.Float);
			sfx->FixedPitchMax = sc.CheckFloat() ? float(sc.Float) : 0.f;
		}
		else if (strcasecmp(keyword, "volume") == 0)
		{
			sc.MustGetString();
			sfxinfo_t* sfx = engine->GetSfx(engine->FindSoundTentative(sc.TokenText, 2));
			sc.MustGetFloat();
			sfx->Volume = float(sc.Float);
		}
		else if (strcasecmp(keyword, "attenuation") == 0)
		{
			sc.MustGetString();
			sfxinfo_t* sfx = engine->GetSfx(engine->FindSoundTentative(sc.TokenText, 2));
			sc.MustGetFloat();
			sfx->Attenuation = float(sc.Float);
		}
		else if (strcasecmp(keyword, "rolloff") == 0)
		{
			ReadRolloff(sc);
		}
		else if (strcasecmp(keyword, "playersound") == 0)
		{
			FString soundClass;
			int gender = 0;
			const FSoundID templateId = ReadPlayerSoundHead(sc, soundClass, gender);
			sc.MustGetString();
			const FSoundID id =
				S_AddPlayerSound(soundClass.GetChars(), gender, templateId, SoundLump(sc.TokenText));
			if (strcasecmp(sc.TokenText, "dsempty") == 0 && engine->GetSfx(id) != nullptr)
				FlagsOf(engine->GetSfx(id)) |= SND_PlayerSilent;
		}
		else if (strcasecmp(keyword, "playersounddup") == 0)
		{
			FString soundClass;
			int gender = 0;
			const FSoundID templateId = ReadPlayerSoundHead(sc, soundClass, gender);
			sc.MustGetString();
			const FSoundID other = engine->FindSoundNoHash(sc.TokenText);
			if (!(S_PlayerSoundFlags(other) & SND_PlayerTemplate)) sc.ScriptError("%s is not a player sound", sc.TokenText);
			const FSoundID resolved = S_LookupPlayerSound(soundClass.GetChars(), gender, other);
			S_AddPlayerSoundExisting(soundClass.GetChars(), gender, templateId, resolved);
		}
		else if (strcasecmp(keyword, "playercompat") == 0)
		{
			FString soundClass;
			int gender = 0;
			const FSoundID templateId = ReadPlayerSoundHead(sc, soundClass, gender);
			sc.MustGetString();
			const FSoundID resolved = S_LookupPlayerSound(soundClass.GetChars(), gender, templateId);
			const FSoundID compat = S_AddSoundLump(sc.TokenText, -1, &sc);
			sfxinfo_t* sfx = engine->GetSfx(compat);
			sfx->LinkId = resolved.index();
			FlagsOf(sfx) |= SND_PlayerCompat;
		}
		else if (strcasecmp(keyword, "playeralias") == 0)
		{
			FString soundClass;
			int gender = 0;
			const FSoundID templateId = ReadPlayerSoundHead(sc, soundClass, gender);
			sc.MustGetString();
			S_AddPlayerSoundExisting(soundClass.GetChars(), gender, templateId, engine->FindSoundTentative(sc.TokenText, 2));
		}
		else if (strcasecmp(keyword, "map") == 0)
		{
			sc.MustGetNumber();
			const int map = sc.Number;
			sc.MustGetString();
			if (map != 0) MapMusicTable[map] = sc.TokenText;
		}
		else if (strcasecmp(keyword, "musicvolume") == 0)
		{
			ReadMusicVolume(sc);
		}
		else if (strcasecmp(keyword, "mididevice") == 0)
		{
			ReadMidiDevice(sc);
		}
		else if (strcasecmp(keyword, "modplayer") == 0)
		{
			sc.MustGetString();
			const FName lump = MusicLumpName(sc.TokenText);
			sc.MustGetString();
			int player = 0;
			if (strcasecmp(sc.TokenText, "XMP") == 0 || strcasecmp(sc.TokenText, "libXMP") == 0)
				player = 0;
			else if (strcasecmp(sc.TokenText, "dumb") == 0 || strcasecmp(sc.TokenText, "libdumb") == 0)
				player = 1;
			else
				sc.ScriptError("Unknown Module player %s\n", sc.TokenText);
			if (lump != NAME_None) ModPlayerMap[lump] = player;
		}
		else if (strcasecmp(keyword, "musicalias") == 0)
		{
			ReadMusicAlias(sc, sc.ScriptLump);
		}
		else if (strcasecmp(keyword, "archivepath") == 0)
		{
			sc.MustGetString();
		}
		else if (strncasecmp(keyword, "if", 2) == 0)
		{
			const char* game = keyword + 2;
			const int family = strcasecmp(game, "doom") == 0 ? 1
				: strcasecmp(game, "heretic") == 0         ? 2
				: strcasecmp(game, "hexen") == 0           ? 4
				: strcasecmp(game, "strife") == 0          ? 8
														   : 0;
			if (family != 0 && family != GameFamily()) SkipToEndif(sc);
		}
		// Any other word after "$" ($registered, $endif, ...) has no effect.
	}
}

namespace
{

// The sounds each entry leads to, in order: a random list's choices, or the
// sound an alias names. Entry i's are targets[first[i]] to targets[first[i + 1]].
struct SoundLinks
{
	std::vector<unsigned> first;
	std::vector<int> targets;

	unsigned Begin(int id) const { return first[size_t(id)]; }
	unsigned End(int id) const { return first[size_t(id) + 1]; }
};

SoundLinks CollectSoundLinks(SoundEngine* engine)
{
	const int count = engine->NumSounds();
	SoundLinks links;
	links.first.reserve(size_t(count) + 1);
	auto add = [&](int target) {
		if (target >= 0 && target < count) links.targets.push_back(target);
	};
	for (int id = 0; id < count; id++)
	{
		links.first.push_back(unsigned(links.targets.size()));
		sfxinfo_t* sfx = engine->GetSfx(FSoundID(id));
		if (id == 0 || sfx == nullptr || (FlagsOf(sfx) & SND_PlayerTemplate)) continue;
		if (sfx->IsRandom)
		{
			if (const FRandomChoiceList* list = engine->GetRandomList(sfx->LinkId))
				for (FSoundID choice : list->Entries) add(choice.index());
		}
		else if (sfx->LinkId > 0 && !(FlagsOf(sfx) & SND_PlayerCompat))
		{
			add(sfx->LinkId);
		}
	}
	links.first.push_back(unsigned(links.targets.size()));
	return links;
}

// The strongly connected group of each entry, named by one of its members
// (Tarjan's method, without recursion: a chain of 100,000 aliases is as
// deep). Only an entry whose group holds another entry, or that leads to
// itself, can lead back to itself; `cyclic` is set for those groups.
void FindCyclicGroups(const SoundLinks& links, std::vector<int>& group, std::vector<bool>& cyclic)
{
	const int count = int(links.first.size()) - 1;
	std::vector<int> order(size_t(count), -1), low(size_t(count), 0);
	std::vector<bool> onStack(size_t(count), false);
	group.assign(size_t(count), -1);
	cyclic.assign(size_t(count), false);
	std::vector<int> stack;
	std::vector<std::pair<int, unsigned>> walk;
	int counter = 0;
	auto enter = [&](int node) {
		order[size_t(node)] = low[size_t(node)] = counter++;
		stack.push_back(node);
		onStack[size_t(node)] = true;
		walk.push_back({ node, links.Begin(node) });
	};
	for (int root = 0; root < count; root++)
	{
		if (order[size_t(root)] >= 0) continue;
		enter(root);
		while (!walk.empty())
		{
			const int node = walk.back().first;
			unsigned& edge = walk.back().second;
			if (edge < links.End(node))
			{
				const int target = links.targets[edge++];
				if (order[size_t(target)] < 0) enter(target);
				else if (onStack[size_t(target)]) low[size_t(node)] = std::min(low[size_t(node)], order[size_t(target)]);
				continue;
			}
			walk.pop_back();
			if (!walk.empty())
			{
				const int parent = walk.back().first;
				low[size_t(parent)] = std::min(low[size_t(parent)], low[size_t(node)]);
			}
			if (low[size_t(node)] != order[size_t(node)]) continue;
			bool selfLink = false;
			for (unsigned e = links.Begin(node); e < links.End(node); e++) selfLink |= links.targets[e] == node;
			int member;
			size_t members = 0;
			do
			{
				member = stack.back();
				stack.pop_back();
				onStack[size_t(member)] = false;
				group[size_t(member)] = node;
				members++;
			} while (member != node);
			cyclic[size_t(node)] = members > 1 || selfLink;
		}
	}
}

// The walk from an entry that comes back to it, the entries met on the way
// in `chain`; false when there is none. The walk tries the links in order
// and never enters an entry twice: one it left without finding the way back
// cannot lead there (the first way found is the one a walk that re-enters
// them finds, at a fraction of the cost on lists that share members). Only
// entries of the start's group can be on the way.
bool LeadsBack(const SoundLinks& links, const std::vector<int>& group, int start, std::vector<int>& stamp,
	std::vector<int>& chain)
{
	chain.clear();
	std::vector<unsigned> edges{ links.Begin(start) };
	int node = start;
	for (;;)
	{
		unsigned& edge = edges.back();
		if (edge == links.End(node))
		{
			edges.pop_back();
			if (chain.empty()) return false;
			chain.pop_back();
			node = chain.empty() ? start : chain.back();
			continue;
		}
		const int target = links.targets[edge++];
		if (target == start) return true;
		if (group[size_t(target)] != group[size_t(start)] || stamp[size_t(target)] == start) continue;
		stamp[size_t(target)] = start;
		chain.push_back(target);
		edges.push_back(links.Begin(target));
		node = target;
	}
}

}

void S_CheckSoundIntegrity()
{
	SoundEngine* engine = GlobalSoundEngine;
	const SoundLinks links = CollectSoundLinks(engine);
	std::vector<int> group;
	std::vector<bool> cyclic;
	FindCyclicGroups(links, group, cyclic);
	std::vector<int> stamp(group.size(), -1);
	std::vector<int> chain;
	TArray<int> broken;
	for (int id = 1; id < engine->NumSounds(); id++)
	{
		if (!cyclic[size_t(group[size_t(id)])] || !LeadsBack(links, group, id, stamp, chain)) continue;
		sfxinfo_t* sfx = engine->GetSfx(FSoundID(id));
		Printf("\x1cGrecursive sound %s found for %s:\n", sfx->IsRandom ? "$random" : "$alias", sfx->Name.GetChars());
		for (int member : chain) Printf("\x1cI    -> %s\n", engine->GetSoundName(FSoundID(member)).GetChars());
		broken.Push(id);
	}
	for (int id : broken)
	{
		sfxinfo_t* sfx = engine->GetSfx(FSoundID(id));
		Printf("\x1cGSound %s has been disabled\n", sfx->Name.GetChars());
		sfx->IsRandom = false;
		sfx->LinkId = 0;
		sfx->LumpNum = -1;
	}
}

void S_ParseSndInfo(bool redefine)
{
	if (redefine && LocalSndInfoLocked) return;
	if (!redefine) S_ForgetSkinPlayerSounds();
	S_ClearSoundData();
	DefaultPitchMask = 0;
	SoundEngine* engine = GlobalSoundEngine;
	engine->AddSoundLump("{ no sound }", fileSystem.CheckNumForName("DSEMPTY", FileSys::ns_sounds), 0, -1, 0);

	for (int lump = 0; lump < fileSystem.GetNumEntries(); lump++)
	{
		const int ns = fileSystem.GetFileNamespace(lump);
		if (ns == FileSys::ns_voices)
		{
			const FString name = FString("svox/") + fileSystem.GetFileShortName(lump);
			S_AddSoundLump(name.GetChars(), lump, nullptr);
		}
		else if (ns == FileSys::ns_global && strcasecmp(fileSystem.GetFileShortName(lump), "SNDINFO") == 0)
		{
			FScanner sc(lump);
			S_ReadSndInfo(sc);
		}
	}
	S_ReapplySkinPlayerSounds();
	engine->HashSounds();
	S_ShrinkPlayerSoundLists();
	S_CheckSoundIntegrity();
}

void S_AddLocalSndInfo(int lump)
{
	if (LocalSndInfoLocked)
	{
		Printf("Local SNDINFO cannot be combined with DSDHacked sounds!");
		return;
	}
	FScanner sc(lump);
	S_ReadSndInfo(sc);
	GlobalSoundEngine->HashSounds();
	S_ShrinkPlayerSoundLists();
	S_CheckSoundIntegrity();
}
