// The reverb editor: picking, changing, creating and saving environments
// from the console and the reverb menu.

#include <cstring>

#include "common/audio/sound/reverb.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "utility/printf.h"

ReverbMenuHooks ReverbMenus;
ReverbContainer* CurrentEnvironment = nullptr;
ReverbContainer* ForcedEnvironment = nullptr;

namespace
{
// The properties of the current environment as they were when it was
// selected, for revertenvironment.
ReverbProperties SavedProperties {};

struct SaveEntry
{
	ReverbContainer* Environment;
	bool Selected;
};
TArray<SaveEntry> SaveList;

void ShowMessage(const char* text)
{
	if (ReverbMenus.StartMessage != nullptr)
		ReverbMenus.StartMessage(text);
	else
		Printf("%s\n", text);
}

// A save name is a plain file name inside the documents folder: the variable
// can be set by configurations and scripts, so nothing in it may lead out.
bool IsPlainFileName(const char* name)
{
	if (name == nullptr || name[0] == 0 || name[0] == '.') return false;
	if (strstr(name, "..") != nullptr) return false;
	for (const char* c = name; *c != 0; c++)
	{
		if (*c == '/' || *c == '\\' || static_cast<unsigned char>(*c) < 32 || *c == 127) return false;
	}
	return true;
}
}

CVAR(String, reverbedit_name, "", NoSetInGame)
CVAR(Int, reverbedit_id1, 0, NoSetInGame)
CVAR(Int, reverbedit_id2, 0, NoSetInGame)
CVAR(String, reverbsavename, "", 0)
CUSTOM_CVAR(Bool, eaxedit_test, false, NoInitialCallback)
{
	ForcedEnvironment = self ? CurrentEnvironment : nullptr;
}

void SelectEnvironment(const char* name)
{
	ReverbContainer* environment = Environments;
	while (environment != nullptr && strcmp(environment->Name, name) != 0) environment = environment->Next;
	if (environment == nullptr) return;
	SavedProperties = environment->Properties;
	if (eaxedit_test) ForcedEnvironment = environment;
	CurrentEnvironment = environment;
	const int id = FirstFreeID(environment->ID, environment->Builtin);
	if (id >= 0)
	{
		reverbedit_id1 = id >> 8;
		reverbedit_id2 = id & 0xFF;
	}
	else
	{
		// The primary number is full: createenvironment says so.
		reverbedit_id1 = environment->ID >> 8;
		reverbedit_id2 = -1;
	}
	reverbedit_name = SuggestNewName(environment).GetChars();
}

double ReverbEditGetValue(int index)
{
	if (index < 0 || index >= NumReverbFields || CurrentEnvironment == nullptr) return 0;
	const ReverbField& field = ReverbFields[index];
	ReverbProperties& properties = CurrentEnvironment->Properties;
	if (field.Int != nullptr) return *field.Int(properties);
	if (field.Float != nullptr) return *field.Float(properties);
	return (properties.Flags & field.Flag) ? 1.0 : 0.0;
}

double ReverbEditSetValue(int index, double value)
{
	if (index < 0 || index >= NumReverbFields || CurrentEnvironment == nullptr) return value;
	const ReverbField& field = ReverbFields[index];
	ReverbProperties& properties = CurrentEnvironment->Properties;
	CurrentEnvironment->Modified = true;
	if (field.Int != nullptr)
	{
		int stored = int(value);
		stored = stored < field.Min ? field.Min : stored > field.Max ? field.Max : stored;
		*field.Int(properties) = stored;
		return stored;
	}
	if (field.Float != nullptr)
	{
		const double low = field.Min / 1000.0, high = field.Max / 1000.0;
		const float stored = float(value < low ? low : value > high ? high : value);
		*field.Float(properties) = stored;
		return stored;
	}
	if (value != 0)
		properties.Flags |= field.Flag;
	else
		properties.Flags &= ~field.Flag;
	return (properties.Flags & field.Flag) ? 1.0 : 0.0;
}

CCMD(selectenvironment)
{
	SelectEnvironment(argv.argc() > 1 ? argv[1] : "Off");
}

CCMD(revertenvironment)
{
	if (CurrentEnvironment == nullptr) return;
	CurrentEnvironment->Properties = SavedProperties;
	CurrentEnvironment->Modified = true;
}

CCMD(createenvironment)
{
	if (CurrentEnvironment == nullptr) return;
	FString text;
	if (S_FindEnvironment(*reverbedit_name) != nullptr)
	{
		text.Format("An environment with the name '%s' already exists", *reverbedit_name);
		ShowMessage(text.GetChars());
		return;
	}
	const int primary = reverbedit_id1, secondary = reverbedit_id2;
	if (primary < 0 || primary > 255 || secondary < 0 || secondary > 255)
	{
		ShowMessage("No free environment ID");
		return;
	}
	if (S_FindEnvironment(primary << 8 | secondary) != nullptr)
	{
		text.Format("An environment with the ID (%d, %d) already exists", primary, secondary);
		ShowMessage(text.GetChars());
		return;
	}
	ReverbContainer* environment = new ReverbContainer {};
	environment->Name = strdup(*reverbedit_name);
	environment->ID = uint16_t(primary << 8 | secondary);
	environment->Properties = CurrentEnvironment->Properties;
	const FString name = environment->Name;
	S_AddEnvironment(environment);
	SelectEnvironment(name.GetChars());
}

CCMD(savereverbs)
{
	TArray<const ReverbContainer*> chosen;
	for (const SaveEntry& entry : SaveList)
	{
		if (entry.Selected) chosen.Push(entry.Environment);
	}
	if (!IsPlainFileName(*reverbsavename) || !ExportEnvironments(*reverbsavename, chosen.Size(), chosen.Data()))
	{
		ShowMessage("Save failed");
	}
	SaveList.Clear();
}

CCMD(reverbedit)
{
	C_DoCommand("openmenu reverbedit");
}

void ReverbEditFillSaveList()
{
	SaveList.Clear();
	for (ReverbContainer* environment = Environments; environment != nullptr; environment = environment->Next)
	{
		if (!environment->Builtin) SaveList.Push({ environment, false });
	}
}

bool ReverbEditGetSaveSelection(int index)
{
	return index >= 0 && unsigned(index) < SaveList.Size() && SaveList[unsigned(index)].Selected;
}

void ReverbEditToggleSaveSelection(int index)
{
	if (index >= 0 && unsigned(index) < SaveList.Size()) SaveList[unsigned(index)].Selected ^= true;
}
