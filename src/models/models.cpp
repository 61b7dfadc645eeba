// The model-frame table: records made from the voxel definitions and the
// MODELDEF lumps, the hash over their keys, the classes' base frames and
// the lookups renderers and play code make.

#include "models/models.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "models/model_formats.h"
#include "models/voxels.h"
#include "objects/class_registry.h"
#include "textures/sprite_frames.h"
#include "utility/printf.h"
#include "utility/scanner.h"
#include "world/actor_flag_bits.h"
#include "world/actor_info.h"
#include "world/sprites.h"

// Voxels stand in for the sprite frames they are defined for.
CVAR(Bool, r_drawvoxels, true, 0)

TArray<FSpriteModelFrame> SpriteModelFrameList;
TArray<int> SpriteModelFrameHash;
std::unordered_map<const PClass*, FSpriteModelFrame> BaseModelFrameMap;

namespace
{

// The models amount is stored in 8 bits.
constexpr int MaxModelSlots = 255;
// Frame letters "A" to "]".
constexpr int MaxFrameLetters = 29;
// Includes deeper than this are taken for a loop.
constexpr size_t MaxIncludeDepth = 64;

FString FixSlashes(const char* text)
{
	FString fixed = text;
	fixed.Substitute("\\", "/");
	return fixed;
}

class ModelDefParser
{
public:
	ModelDefParser(int lump, std::vector<int>& includeStack) : sc(lump), workingLump(lump), includes(includeStack) {}

	void Parse()
	{
		includes.push_back(workingLump);
		while (sc.GetString())
		{
			if (sc.Compare("model"))
			{
				ParseBlock();
			}
			else if (sc.Compare("#include"))
			{
				ParseInclude();
			}
		}
		includes.pop_back();
	}

private:
	void ParseInclude()
	{
		sc.MustGetString();
		int lump = fileSystem.CheckNumForFullName(sc.TokenText, true);
		if (lump == -1)
		{
			// The standard definitions name this optional lump.
			if (strcmp(sc.TokenText, "sentinel.modl") == 0)
			{
				return;
			}
			sc.ScriptError("Lump '%s' not found", sc.TokenText);
		}
		// A lump that includes itself, directly or further down, would
		// recurse until the stack ran out.
		if (includes.size() >= MaxIncludeDepth || std::find(includes.begin(), includes.end(), lump) != includes.end())
		{
			sc.ScriptError("Recursive #include of '%s'", sc.TokenText);
		}
		ModelDefParser included(lump, includes);
		included.Parse();
	}

	// A slot index read after a keyword: negative and too large are errors
	// naming the class.
	int SlotIndex(const char* negativeMessage, int amount)
	{
		sc.MustGetNumber();
		const int index = sc.Number;
		if (index < 0)
		{
			sc.ScriptError(negativeMessage, className.GetChars());
		}
		if (index >= MaxModelSlots)
		{
			sc.ScriptError("Model index must be below 255 in %s", className.GetChars());
		}
		if (index >= amount)
		{
			sc.ScriptError("Too many models in %s", className.GetChars());
		}
		return index;
	}

	// A slot named by a skin or frame line: any slot outside the record.
	int ExistingSlot(int amount)
	{
		sc.MustGetNumber();
		if (sc.Number < 0 || sc.Number >= amount)
		{
			sc.ScriptError("Too many models in %s", className.GetChars());
		}
		return sc.Number;
	}

	int CountSlots()
	{
		int amount = 0;
		while (sc.GetString() && !sc.Compare("}"))
		{
			if (sc.Compare("model") && sc.CheckNumber())
			{
				if (sc.Number < 0)
				{
					sc.ScriptError("Model index must be 0 or greater in %s", className.GetChars());
				}
				if (sc.Number >= MaxModelSlots)
				{
					sc.ScriptError("Model index must be below 255 in %s", className.GetChars());
				}
				amount = sc.Number + 1;
			}
		}
		return std::max(amount, 4);
	}

	float Float()
	{
		sc.MustGetFloat();
		return float(sc.Float);
	}

	void Floats(float& x, float& y, float& z)
	{
		x = Float();
		y = Float();
		z = Float();
	}

	// A "model" or "animation" line: the slot, then the file loaded from
	// the path into the slot's entry of ids.
	void SlotModel(TArray<int>& ids, const FString& path, int amount, const char* negativeMessage,
		const char* notFoundMessage)
	{
		const unsigned slot = unsigned(SlotIndex(negativeMessage, amount));
		sc.MustGetString();
		const FString file = FixSlashes(sc.TokenText);
		ids[slot] = FindModel(path.GetChars(), file.GetChars());
		if (ids[slot] == -1)
		{
			Printf(notFoundMessage, file.GetChars(), path.GetChars());
		}
	}

	void ParseBlock()
	{
		sc.MustGetString();
		PClass* cls = PClass::FindClass(FName(sc.TokenText, true));
		AActor* defaults = cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? GetDefaultByType(cls) : nullptr;
		if (defaults == nullptr)
		{
			sc.ScriptError("MODELDEF: Unknown actor type '%s'\n", sc.TokenText);
		}
		className = cls->TypeName();

		const FScanner::SavedPos start = sc.SavePos();
		sc.MustGetStringName("{");
		const int amount = CountSlots();
		sc.RestorePos(start);
		sc.MustGetStringName("{");

		FSpriteModelFrame smf;
		smf.type = cls;
		smf.modelsAmount = uint8_t(amount);
		smf.modelIDs.Resize(unsigned(amount));
		smf.skinIDs.Resize(unsigned(amount));
		smf.surfaceskinIDs.Resize(unsigned(amount) * MD3_MAX_SURFACES);
		smf.modelframes.Resize(unsigned(amount));
		smf.animationIDs.Resize(unsigned(amount));
		for (int i = 0; i < amount; i++)
		{
			smf.modelIDs[unsigned(i)] = -1;
			smf.skinIDs[unsigned(i)].SetNull();
			smf.modelframes[unsigned(i)] = 0;
			smf.animationIDs[unsigned(i)] = -1;
		}
		for (FTextureID& skin : smf.surfaceskinIDs)
		{
			skin.SetNull();
		}

		FString path;
		while (true)
		{
			sc.MustGetString();
			if (sc.Compare("}"))
			{
				break;
			}
			ParseEntry(smf, path, defaults, amount);
		}
	}

	FTextureID Skin(const FString& path, const char* notFoundMessage)
	{
		sc.MustGetString();
		const FString name = FixSlashes(sc.TokenText);
		if (name.IsEmpty())
		{
			return FTextureID(0);
		}
		const FTextureID skin = LoadSkin(path.GetChars(), name.GetChars());
		if (!skin.isValid())
		{
			Printf(notFoundMessage, name.GetChars(), className.GetChars());
		}
		return skin;
	}

	bool ParseFlag(FSpriteModelFrame& smf)
	{
		static const struct
		{
			const char* word;
			unsigned flags;
		} words[] = {
			{ "ignoretranslation", MDL_IGNORETRANSLATION },
			{ "pitchfrommomentum", MDL_PITCHFROMMOMENTUM },
			{ "interpolatedoubledframes", MDL_INTERPOLATEDOUBLEDFRAMES },
			{ "nointerpolation", MDL_NOINTERPOLATION },
			{ "useactorpitch", MDL_USEACTORPITCH },
			{ "useactorroll", MDL_USEACTORROLL },
			{ "inheritactorroll", MDL_USEACTORROLL },
			{ "inheritactorpitch", MDL_USEACTORPITCH | MDL_BADROTATION },
			{ "dontcullbackfaces", MDL_DONTCULLBACKFACES },
			{ "noperpixellighting", MDL_NOPERPIXELLIGHTING },
			{ "scaleweaponfov", MDL_SCALEWEAPONFOV },
			{ "modelsareattachments", MDL_MODELSAREATTACHMENTS },
			{ "correctpixelstretch", MDL_CORRECTPIXELSTRETCH },
			{ "forcecullbackfaces", MDL_FORCECULLBACKFACES },
		};
		for (const auto& word : words)
		{
			if (sc.Compare(word.word))
			{
				smf.flags |= word.flags;
				return true;
			}
		}
		if (sc.Compare("rotating"))
		{
			smf.flags |= MDL_ROTATING;
			smf.xrotate = 0;
			smf.yrotate = 1;
			smf.zrotate = 0;
			smf.rotationCenterX = smf.rotationCenterY = smf.rotationCenterZ = 0;
			smf.rotationSpeed = 1.0f;
			return true;
		}
		if (sc.Compare("userotationcenter"))
		{
			smf.flags |= MDL_USEROTATIONCENTER;
			smf.rotationCenterX = smf.rotationCenterY = smf.rotationCenterZ = 0;
			return true;
		}
		return false;
	}

	void ParseFrame(FSpriteModelFrame& smf, AActor* defaults, int amount, bool byIndex)
	{
		sc.MustGetString();
		int sprite = -1;
		for (unsigned i = 0; i < SpriteDefinitions.Size(); i++)
		{
			if (strncasecmp(SpriteDefinitions[i].name, sc.TokenText, 4) == 0)
			{
				sprite = int(i);
				break;
			}
		}
		if (sprite == -1)
		{
			sc.ScriptError("Unknown sprite %s in model definition for %s", sc.TokenText, className.GetChars());
		}
		sc.MustGetString();
		const FString letters = sc.TokenText;
		const unsigned slot = unsigned(ExistingSlot(amount));
		if (byIndex)
		{
			sc.MustGetNumber();
			smf.modelframes[slot] = sc.Number;
		}
		else
		{
			sc.MustGetString();
			if (smf.modelIDs[slot] == -1)
			{
				smf.modelframes[slot] = -1;
			}
			else
			{
				const int source = smf.animationIDs[slot] >= 0 ? smf.animationIDs[slot] : smf.modelIDs[slot];
				FModel* model = ModelList[unsigned(source)];
				smf.modelframes[slot] = model->FindFrame(sc.TokenText);
				if (smf.modelframes[slot] == -1)
				{
					sc.ScriptError("Unknown frame '%s' in %s", sc.TokenText, className.GetChars());
				}
			}
		}

		bool added[MaxFrameLetters] = {};
		for (const char* letter = letters.GetChars(); *letter != 0; letter++)
		{
			const char upper = char(toupper(uint8_t(*letter)));
			if (upper < 'A' || upper > ']')
			{
				sc.ScriptError("Invalid frame character %c found", *letter);
			}
			const int frame = upper - 'A';
			if (added[frame])
			{
				continue;
			}
			added[frame] = true;
			smf.sprite = short(sprite);
			smf.frame = short(frame);
			SpriteModelFrameList.Push(smf);
			defaults->HasModel = 1;
		}
	}

	void ParseEntry(FSpriteModelFrame& smf, FString& path, AActor* defaults, int amount)
	{
		if (sc.Compare("path"))
		{
			sc.MustGetString();
			path = FixSlashes(sc.TokenText);
			if (path.IsEmpty() || path[path.Len() - 1] != '/')
			{
				path += "/";
			}
		}
		else if (sc.Compare("model"))
		{
			SlotModel(smf.modelIDs, path, amount, "Model index must be 0 or greater in %s",
				"%s: model not found in %s\n");
		}
		else if (sc.Compare("animation"))
		{
			SlotModel(smf.animationIDs, path, amount, "Animation index must be 0 or greater in %s",
				"%s: animation model not found in %s\n");
		}
		else if (sc.Compare("scale"))
		{
			Floats(smf.xscale, smf.yscale, smf.zscale);
		}
		else if (sc.Compare("offset"))
		{
			Floats(smf.xoffset, smf.yoffset, smf.zoffset);
		}
		else if (sc.Compare("zoffset"))
		{
			smf.zoffset = Float();
		}
		else if (sc.Compare("angleoffset"))
		{
			smf.angleoffset = Float();
		}
		else if (sc.Compare("pitchoffset"))
		{
			smf.pitchoffset = Float();
		}
		else if (sc.Compare("rolloffset"))
		{
			smf.rolloffset = Float();
		}
		else if (ParseFlag(smf))
		{
		}
		else if (sc.Compare("rotation-speed"))
		{
			smf.rotationSpeed = Float();
		}
		else if (sc.Compare("rotation-vector"))
		{
			Floats(smf.xrotate, smf.yrotate, smf.zrotate);
		}
		else if (sc.Compare("rotation-center"))
		{
			Floats(smf.rotationCenterX, smf.rotationCenterY, smf.rotationCenterZ);
		}
		else if (sc.Compare("skin"))
		{
			const unsigned slot = unsigned(ExistingSlot(amount));
			smf.skinIDs[slot] = Skin(path, "Skin '%s' not found in '%s'\n");
		}
		else if (sc.Compare("surfaceskin"))
		{
			const unsigned slot = unsigned(ExistingSlot(amount));
			sc.MustGetNumber();
			const int surface = sc.Number;
			if (surface < 0 || surface >= int(MD3_MAX_SURFACES))
			{
				sc.ScriptError("Invalid MD3 Surface %d in %s", surface, className.GetChars());
			}
			smf.surfaceskinIDs[slot * MD3_MAX_SURFACES + unsigned(surface)] =
				Skin(path, "Surface Skin '%s' not found in '%s'\n");
		}
		else if (sc.Compare("baseframe"))
		{
			FSpriteModelFrame& base = BaseModelFrameMap[smf.type];
			base = smf;
			for (int id : smf.modelIDs)
			{
				if (id >= 0 && unsigned(id) < ModelList.Size())
				{
					ModelList[unsigned(id)]->baseFrame = &base;
				}
			}
			defaults->HasModel = 1;
		}
		else if (sc.Compare("frameindex"))
		{
			ParseFrame(smf, defaults, amount, true);
		}
		else if (sc.Compare("frame"))
		{
			ParseFrame(smf, defaults, amount, false);
		}
		else
		{
			sc.ScriptMessage("Unrecognized string \"%s\"", sc.TokenText);
		}
	}

	FScanner sc;
	int workingLump;
	std::vector<int>& includes;
	FString className;
};

FSpriteModelFrame VoxelRecord(const FVoxelDef& def, int spin)
{
	FSpriteModelFrame smf;
	smf.modelsAmount = 1;
	smf.modelIDs.Push(def.Voxel->ModelIndex);
	FTextureID skin;
	skin.SetNull();
	if (def.Voxel->ModelIndex >= 0)
	{
		skin = static_cast<FVoxelModel*>(ModelList[unsigned(def.Voxel->ModelIndex)])->GetPaletteTexture();
	}
	smf.skinIDs.Push(skin);
	smf.modelframes.Push(-1);
	smf.animationIDs.Push(-1);
	smf.xscale = smf.yscale = smf.zscale = float(def.Scale);
	smf.angleoffset = float(def.AngleOffset);
	smf.xoffset = float(def.xoffset);
	smf.yoffset = float(def.yoffset);
	smf.zoffset = float(def.zoffset);
	if (def.PitchFromMomentum) smf.flags |= MDL_PITCHFROMMOMENTUM;
	if (def.UseActorPitch) smf.flags |= MDL_USEACTORPITCH;
	if (def.UseActorRoll) smf.flags |= MDL_USEACTORROLL;
	smf.isVoxel = true;
	if (spin != 0)
	{
		smf.yrotate = 1.0f;
		smf.rotationSpeed = float(spin) / 55.55f;
		smf.flags |= MDL_ROTATING;
	}
	return smf;
}

void AddVoxelRecords()
{
	for (FVoxel* voxel : LoadedVoxels)
	{
		ModelList.Push(new FVoxelModel(voxel, false));
		voxel->ModelIndex = int(ModelList.Size() - 1);
	}
	for (const std::unique_ptr<FVoxelDef>& def : VoxelDefinitions)
	{
		if (def->Voxel == nullptr)
		{
			def->VoxeldefIndex = -1;
			continue;
		}
		def->VoxeldefIndex = int(SpriteModelFrameList.Size());
		SpriteModelFrameList.Push(VoxelRecord(*def, def->PlacedSpin));
		if (def->DroppedSpin != def->PlacedSpin)
		{
			SpriteModelFrameList.Push(VoxelRecord(*def, def->DroppedSpin));
		}
	}
}

void BuildHash()
{
	const unsigned count = SpriteModelFrameList.Size();
	SpriteModelFrameHash.Resize(count);
	for (int& head : SpriteModelFrameHash)
	{
		head = -1;
	}
	for (unsigned i = 0; i < count; i++)
	{
		FSpriteModelFrame& smf = SpriteModelFrameList[i];
		const unsigned h = ModelFrameHash(&smf) % count;
		smf.hashnext = SpriteModelFrameHash[h];
		SpriteModelFrameHash[h] = int(i);
	}
}

FSpriteModelFrame* BaseFrameOf(const PClass* cls)
{
	auto found = BaseModelFrameMap.find(cls);
	return found != BaseModelFrameMap.end() ? &found->second : nullptr;
}

// The class whose records draw the actor: its model data's override, else
// its own.
const PClass* ModelClass(AActor* thing)
{
	DActorModelData* data = LiveModelData(thing);
	return data != nullptr && data->modelDef != nullptr ? data->modelDef : thing->GetClass();
}

} // namespace

unsigned FSpriteModelFrame::getFlags(DActorModelData* data) const
{
	if (data != nullptr && (data->flags & 2))
	{
		return (flags | unsigned(data->overrideFlagsSet)) & ~unsigned(data->overrideFlagsClear);
	}
	return flags;
}

DActorModelData* LiveModelData(AActor* thing)
{
	if (thing == nullptr)
	{
		return nullptr;
	}
	DActorModelData* data = thing->modelData.Get();
	return data != nullptr && !(data->Flags & FlagDestroyed) ? data : nullptr;
}

unsigned ModelFrameHash(const FSpriteModelFrame* smf)
{
	uint8_t key[12];
	const int16_t sprite = smf->sprite;
	const int16_t frame = smf->frame;
	static_assert(sizeof(smf->type) == 8, "the key holds a 64-bit class pointer");
	memcpy(key, &smf->type, 8);
	memcpy(key + 8, &sprite, 2);
	memcpy(key + 10, &frame, 2);
	return unsigned(crc32(0, key, sizeof(key)));
}

void ParseModelDefLump(int lump)
{
	std::vector<int> includes;
	ModelDefParser parser(lump, includes);
	parser.Parse();
}

void InitModels()
{
	ClearModelList();
	SpriteModelFrameList.Clear();
	SpriteModelFrameHash.Clear();
	BaseModelFrameMap.clear();

	AddVoxelRecords();

	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("MODELDEF", &lastLump)) != -1)
	{
		ParseModelDefLump(lump);
	}
	BuildHash();
}

FSpriteModelFrame* FindModelFrameRaw(const AActor* defaults, const PClass* ti, unsigned sprite, unsigned frame,
	bool dropped)
{
	if (defaults != nullptr && defaults->HasModel && SpriteModelFrameHash.Size() > 0)
	{
		FSpriteModelFrame key;
		key.type = ti;
		key.sprite = short(sprite);
		key.frame = short(frame);
		const unsigned h = ModelFrameHash(&key) % SpriteModelFrameHash.Size();
		for (int i = SpriteModelFrameHash[h]; i >= 0; i = SpriteModelFrameList[unsigned(i)].hashnext)
		{
			FSpriteModelFrame& smf = SpriteModelFrameList[unsigned(i)];
			if (smf.type == ti && smf.sprite == key.sprite && smf.frame == key.frame)
			{
				return &smf;
			}
		}
	}
	if (!r_drawvoxels || sprite >= SpriteDefinitions.Size())
	{
		return nullptr;
	}
	const spritedef_t& definition = SpriteDefinitions[sprite];
	if (frame >= definition.numframes)
	{
		return nullptr;
	}
	const unsigned record = definition.spriteframes + frame;
	if (record >= SpriteFrameRecords.Size())
	{
		return nullptr;
	}
	const FVoxelDef* voxel = SpriteFrameRecords[record].Voxel;
	if (voxel == nullptr || voxel->VoxeldefIndex < 0)
	{
		return nullptr;
	}
	unsigned index = unsigned(voxel->VoxeldefIndex);
	if (dropped && voxel->DroppedSpin != voxel->PlacedSpin)
	{
		index++;
	}
	return index < SpriteModelFrameList.Size() ? &SpriteModelFrameList[index] : nullptr;
}

FSpriteModelFrame* FindModelFrame(const PClass* ti, int sprite, int frame, bool dropped)
{
	const AActor* defaults = GetDefaultByType(ti);
	if (defaults != nullptr && defaults->HasModel && (defaults->flags9 & MF9_DECOUPLEDANIMATIONS))
	{
		return BaseFrameOf(ti);
	}
	return FindModelFrameRaw(defaults, ti, unsigned(sprite), unsigned(frame), dropped);
}

FSpriteModelFrame* FindModelFrame(const PClass* ti, bool useBaseFrame, int sprite, int frame, bool dropped)
{
	if (useBaseFrame)
	{
		return BaseFrameOf(ti);
	}
	return FindModelFrameRaw(GetDefaultByType(ti), ti, unsigned(sprite), unsigned(frame), dropped);
}

FSpriteModelFrame* FindModelFrame(AActor* thing, int sprite, int frame, bool dropped)
{
	if (thing == nullptr)
	{
		return nullptr;
	}
	const PClass* cls = ModelClass(thing);
	if (thing->flags9 & MF9_DECOUPLEDANIMATIONS)
	{
		return BaseFrameOf(cls);
	}
	return FindModelFrameRaw(GetDefaultByType(cls), cls, unsigned(sprite), unsigned(frame), dropped);
}
