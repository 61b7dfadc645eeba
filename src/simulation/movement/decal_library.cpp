#include "simulation/movement/decal_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/colors.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "world/actor_info.h"
#include "world/actor.h"
#include "simulation/movement/decals.h"
#include "textures/palette.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "utility/scanner.h"

FDecalLib DecalLibrary;
TArray<FDecalAnimator*> Animators;
TArray<FDecalAnimator*> CombinedAnimators;
TArray<uint8_t> DecalTranslationTable;

namespace
{
FRandom pr_decalchoice("DecalChoice", true);
FRandom pr_decal("Decal", true);

// Decal colour ramps are remap table 5 of the translation numbers.
constexpr uint32_t DecalTranslationBase = 5 << 16;
constexpr unsigned MaxDecalTranslationBytes = 0x10000;
constexpr int TicsPerSecond = 35;
// Groups nest only through earlier definitions, but a redefinition can make
// two groups hold each other; a pick gives up rather than recurse forever.
constexpr int MaxGroupNesting = 64;

double ClampScale(double scale)
{
	return std::clamp(scale, 1.0 / 256, 256.0);
}

int SecondsToTics(double seconds)
{
	return int(seconds * TicsPerSecond);
}

// The palette position nearest to the colour; 1 while no palette is loaded.
uint8_t NearestPaletteIndex(int r, int g, int b)
{
	if (GPalette.NumTranslationTables() == 0) return 1;
	return uint8_t(BestColor(GPalette.GameColors, r, g, b));
}

uint32_t ReadColor(FScanner& sc)
{
	sc.MustGetString();
	FScriptPosition position(sc);
	return uint32_t(V_GetColor(sc.TokenText, &position)) & 0xFFFFFF;
}

void ReadBlockStart(FScanner& sc)
{
	sc.MustGetStringName("{");
}

// Visits every node of the tree, parents before children.
template<class Visitor>
void VisitTree(FDecalBase* root, Visitor&& visit)
{
	TArray<FDecalBase*> pending;
	if (root != nullptr) pending.Push(root);
	while (pending.Size() > 0)
	{
		FDecalBase* node = pending.Last();
		pending.Pop();
		visit(node);
		if (node->Left != nullptr) pending.Push(node->Left);
		if (node->Right != nullptr) pending.Push(node->Right);
	}
}

// A decal number after the name, or 0 when the next word is no number.
uint16_t GetDecalID(FScanner& sc)
{
	if (!sc.GetString()) return 0;
	const char* text = sc.TokenText;
	if (text[0] == 0 || strspn(text, "0123456789-") != strlen(text))
	{
		sc.UnGet();
		return 0;
	}
	const unsigned long number = strtoul(text, nullptr, 10);
	if (number < 1 || number > 65535) sc.ScriptError("Decal ID must be between 1 and 65535");
	return uint16_t(number);
}

DDecalThinker* StartThinker(PClass* type, DBaseDecal* decal)
{
	auto* thinker = static_cast<DDecalThinker*>(type->CreateNew());
	thinker->Flags |= FlagJustSpawned;
	thinker->Level = decal->Level;
	thinker->TheDecal = decal;
	if (decal->Level != nullptr) decal->Level->Thinkers.Link(thinker, STAT_DECALTHINKER);
	return thinker;
}

int LevelTime(const DBaseDecal* decal)
{
	return decal->Level != nullptr ? decal->Level->maptime : 0;
}

// The field that holds a class's generator: a name index while only the
// actor definition has named it, the library's definition afterwards.
FDecalBase*& GeneratorField(const PClassActor* cls)
{
	return GetDefaultByType(cls)->DecalGeneratorDef;
}

bool HoldsNameIndex(const PClassActor* cls)
{
	return reinterpret_cast<uintptr_t>(GeneratorField(cls)) < uintptr_t(FName::NameData.NumNames);
}
} // namespace

// ---------------------------------------------------------------------------
// Definitions

void FDecalTemplate::ReplaceDecalRef(FDecalBase* from, FDecalBase* to)
{
	if (LowerDecal == from) LowerDecal = to;
}

void FDecalTemplate::ApplyToDecal(DBaseDecal* decal, side_t* wall) const
{
	if (RenderStyle.flags & STYLEF_ColorIsFixed) decal->SetShade(ShadeColor);
	decal->Translation = Translation;
	decal->ScaleX = ScaleX;
	decal->ScaleY = ScaleY;
	decal->PicNum = PicNum;
	decal->Alpha = Alpha;
	decal->RenderStyle = RenderStyle;
	decal->RenderFlags = uint16_t((RenderFlags & ~(DECAL_RANDOMFLIPX | DECAL_RANDOMFLIPY)) | (decal->RenderFlags & 0x8F04));
	if (RenderFlags & (DECAL_RANDOMFLIPX | DECAL_RANDOMFLIPY))
	{
		const uint32_t flips = pr_decal.GenRand32();
		if ((RenderFlags & DECAL_RANDOMFLIPX) && (flips & 1)) decal->RenderFlags ^= DECAL_FLIPX;
		if ((RenderFlags & DECAL_RANDOMFLIPY) && (flips & 2)) decal->RenderFlags ^= DECAL_FLIPY;
	}
	if (Animator != nullptr) Animator->CreateThinker(decal, wall);
}

const FDecalTemplate* FDecalGroup::GetDecal() const
{
	const FDecalBase* current = this;
	for (int depth = 0; depth < MaxGroupNesting; depth++)
	{
		const auto* group = dynamic_cast<const FDecalGroup*>(current);
		if (group == nullptr) return current->GetDecal();
		const uint8_t pick = uint8_t(pr_decalchoice.GenRand32());
		current = nullptr;
		for (const WeightedChoice& choice : group->Choices)
		{
			if (choice.PickWeight >= pick)
			{
				current = choice.Value;
				break;
			}
		}
		if (current == nullptr) return nullptr;
	}
	return nullptr;
}

void FDecalGroup::ReplaceDecalRef(FDecalBase* from, FDecalBase* to)
{
	for (WeightedChoice& choice : Choices)
	{
		if (choice.Value == from) choice.Value = to;
	}
}

void FDecalGroup::AddDecal(FDecalBase* decal, uint16_t weight)
{
	if (weight == 0) return;
	unsigned at = 0;
	while (at < Choices.Size() && Choices[at].Weight < weight) at++;
	Choices.Insert(at, WeightedChoice{ weight, 0, decal });
	int64_t total = 0;
	for (const WeightedChoice& choice : Choices) total += choice.Weight;
	int64_t running = 0;
	for (WeightedChoice& choice : Choices)
	{
		running += choice.Weight;
		choice.PickWeight = uint8_t(255 * running / total);
	}
	Choices.Last().PickWeight = 255;
}

// ---------------------------------------------------------------------------
// Animators

void FDecalFaderAnim::CreateThinker(DBaseDecal* decal, side_t*) const
{
	auto* fader = static_cast<DDecalFader*>(StartThinker(RUNTIME_CLASS(DDecalFader), decal));
	fader->TimeToStart = LevelTime(decal) + DecayStart;
	fader->TimeToEnd = fader->TimeToStart + DecayTime;
	fader->StartTrans = -1;
}

void FDecalStretcherAnim::CreateThinker(DBaseDecal* decal, side_t*) const
{
	auto* stretcher = static_cast<DDecalStretcher*>(StartThinker(RUNTIME_CLASS(DDecalStretcher), decal));
	stretcher->TimeToStart = LevelTime(decal) + StretchStart;
	stretcher->TimeToEnd = stretcher->TimeToStart + StretchTime;
	stretcher->bStretchX = GoalX >= 0;
	stretcher->GoalX = GoalX >= 0 ? GoalX : 0;
	stretcher->bStretchY = GoalY >= 0;
	stretcher->GoalY = GoalY >= 0 ? GoalY : 0;
	stretcher->bStarted = false;
}

void FDecalSliderAnim::CreateThinker(DBaseDecal* decal, side_t*) const
{
	auto* slider = static_cast<DDecalSlider*>(StartThinker(RUNTIME_CLASS(DDecalSlider), decal));
	slider->TimeToStart = LevelTime(decal) + SlideStart;
	slider->TimeToEnd = slider->TimeToStart + SlideTime;
	slider->DistY = DistY;
	slider->bStarted = false;
}

void FDecalColorerAnim::CreateThinker(DBaseDecal* decal, side_t*) const
{
	auto* colorer = static_cast<DDecalColorer*>(StartThinker(RUNTIME_CLASS(DDecalColorer), decal));
	colorer->TimeToStart = LevelTime(decal) + FadeStart;
	colorer->TimeToEnd = colorer->TimeToStart + FadeTime;
	colorer->StartColor = 0xFF000000u;
	colorer->GoalColor = GoalColor;
}

void FDecalCombinerAnim::CreateThinker(DBaseDecal* decal, side_t* wall) const
{
	for (int i = 0; i < NumAnimators; i++)
	{
		const unsigned index = unsigned(FirstAnimator + i);
		if (index < CombinedAnimators.Size()) CombinedAnimators[index]->CreateThinker(decal, wall);
	}
}

FDecalAnimator* FindDecalAnimator(const char* name)
{
	const FName wanted(name, true);
	if (wanted == NAME_None) return nullptr;
	for (unsigned i = Animators.Size(); i-- > 0;)
	{
		if (Animators[i]->Name == wanted) return Animators[i];
	}
	return nullptr;
}

// ---------------------------------------------------------------------------
// The library

FDecalLib::~FDecalLib()
{
	// The classes may be gone by now; only the library's own memory goes.
	FreeAll();
}

void FDecalLib::Clear()
{
	for (auto& pair : GeneratorNames)
	{
		PClassActor* cls = pair.Key;
		// Only classes of the registry that is running now.
		if (AllActorClasses.Find(cls) >= AllActorClasses.Size()) continue;
		AActor* defaults = GetDefaultByType(cls);
		if (defaults == nullptr) continue;
		defaults->DecalGeneratorDef = nullptr;
		defaults->DecalGenerator = pair.Value;
	}
	GeneratorNames.Clear();
	FreeAll();
}

void FDecalLib::FreeAll()
{
	TArray<FDecalBase*> nodes;
	VisitTree(Root, [&](FDecalBase* node) { nodes.Push(node); });
	for (FDecalBase* node : nodes) delete node;
	for (FDecalBase* node : Replaced) delete node;
	Replaced.Clear();
	Root = nullptr;
	while (Translations != nullptr)
	{
		FTranslation* next = Translations->Next;
		delete Translations;
		Translations = next;
	}
	for (FDecalAnimator* animator : Animators) delete animator;
	Animators.Clear();
	CombinedAnimators.Clear();
	DecalTranslationTable.Clear();
}

void FDecalLib::SetGenerator(PClassActor* cls, FDecalBase* decal)
{
	if (GetDefaultByType(cls) == nullptr) return;
	if (HoldsNameIndex(cls))
	{
		if (GeneratorNames.CheckKey(cls) == nullptr) GeneratorNames[cls] = GetDefaultByType(cls)->DecalGenerator;
	}
	else if (FDecalBase* previous = GeneratorField(cls); previous != nullptr && previous != decal)
	{
		const unsigned at = previous->Users.Find(cls);
		if (at < previous->Users.Size()) previous->Users.Delete(at);
	}
	GeneratorField(cls) = decal;
	if (decal != nullptr && decal->Users.Find(cls) >= decal->Users.Size()) decal->Users.Push(cls);
}

void FDecalLib::ReadAllDecals()
{
	Clear();
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("DECALDEF", &lastLump)) != -1)
	{
		FScanner sc(lump);
		ReadDecals(sc);
	}
	ResolveGenerators();
}

void FDecalLib::ResolveGenerators()
{
	for (PClassActor* cls : AllActorClasses)
	{
		AActor* defaults = GetDefaultByType(cls);
		if (defaults == nullptr || !HoldsNameIndex(cls)) continue;
		const FName name = defaults->DecalGenerator;
		SetGenerator(cls, name != NAME_None ? ScanTreeForName(name.GetChars()) : nullptr);
	}
}

void FDecalLib::ReadDecals(FScanner& sc)
{
	while (sc.GetString())
	{
		if (sc.Compare("decal")) ParseDecal(sc);
		else if (sc.Compare("decalgroup")) ParseDecalGroup(sc);
		else if (sc.Compare("generator")) ParseGenerator(sc);
		else if (sc.Compare("fader")) ParseFader(sc);
		else if (sc.Compare("stretcher")) ParseStretcher(sc);
		else if (sc.Compare("slider")) ParseSlider(sc);
		else if (sc.Compare("combiner")) ParseCombiner(sc);
		else if (sc.Compare("colorchanger")) ParseColorchanger(sc);
		else sc.ScriptError("Unknown decaldef keyword '%s'", sc.TokenText);
	}
}

void FDecalLib::ParseDecal(FScanner& sc)
{
	static const char* const properties[] = { "x-scale", "y-scale", "pic", "solid", "add", "translucent", "flipx",
		"flipy", "randomflipx", "randomflipy", "fullbright", "fuzzy", "shade", "colors", "animator", "lowerdecal",
		"opaqueblood", "translatable", nullptr };
	enum
	{
		XScale, YScale, Pic, Solid, Add, Translucent, FlipX, FlipY, RandomFlipX, RandomFlipY, Fullbright, Fuzzy,
		Shade, Colors, Animator, LowerDecal, OpaqueBlood, Translatable,
	};

	sc.MustGetString();
	FDecalTemplate decal;
	decal.Name = FName(sc.TokenText);
	decal.SpawnID = GetDecalID(sc);
	ReadBlockStart(sc);
	for (;;)
	{
		sc.MustGetString();
		if (sc.Compare("}")) break;
		switch (sc.MustMatchString(properties))
		{
		case XScale:
		case YScale:
		{
			const bool isX = sc.Compare("x-scale");
			sc.MustGetFloat();
			(isX ? decal.ScaleX : decal.ScaleY) = ClampScale(sc.Float);
			break;
		}
		case Pic:
		{
			sc.MustGetString();
			FTextureID picture = TexMan.CheckForTexture(sc.TokenText, ETextureType::Any, 1);
			if (!picture.Exists())
			{
				const int lump = fileSystem.CheckNumForName(sc.TokenText, FileSys::ns_graphics);
				if (lump >= 0) picture = TexMan.CreateTexture(lump, ETextureType::Decal);
			}
			decal.PicNum = picture;
			break;
		}
		case Solid:
			decal.RenderStyle = LegacyRenderStyles[STYLE_Normal];
			break;
		case Add:
		case Translucent:
		{
			const int style = sc.Compare("add") ? STYLE_Add : STYLE_Translucent;
			sc.MustGetFloat();
			decal.Alpha = sc.Float;
			decal.RenderStyle = LegacyRenderStyles[style];
			break;
		}
		case FlipX: decal.RenderFlags |= DECAL_FLIPX; break;
		case FlipY: decal.RenderFlags |= DECAL_FLIPY; break;
		case RandomFlipX: decal.RenderFlags |= DECAL_RANDOMFLIPX; break;
		case RandomFlipY: decal.RenderFlags |= DECAL_RANDOMFLIPY; break;
		case Fullbright: decal.RenderFlags |= DECAL_FULLBRIGHT; break;
		case Fuzzy:
			decal.RenderStyle = LegacyRenderStyles[STYLE_Fuzzy];
			break;
		case Shade:
		{
			uint32_t color;
			if (sc.CheckString("BloodDefault")) color = gameinfo.defaultbloodcolor & 0xFFFFFF;
			else color = ReadColor(sc);
			const uint8_t index = NearestPaletteIndex((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
			decal.ShadeColor = color | (uint32_t(index) << 24);
			decal.RenderStyle = LegacyRenderStyles[STYLE_Shaded];
			break;
		}
		case Colors:
		{
			const uint32_t start = ReadColor(sc);
			const uint32_t end = ReadColor(sc);
			decal.Translation = GenerateTranslation(start, end);
			break;
		}
		case Animator:
			sc.MustGetString();
			decal.Animator = FindDecalAnimator(sc.TokenText);
			if (decal.Animator == nullptr) sc.ScriptMessage("Unable to find animator %s", sc.TokenText);
			break;
		case LowerDecal:
		{
			sc.MustGetString();
			const FDecalBase* lower = ScanTreeForName(sc.TokenText);
			decal.LowerDecal = lower != nullptr ? lower->GetDecal() : nullptr;
			break;
		}
		case OpaqueBlood:
		case Translatable:
			decal.RenderStyle = LegacyRenderStyles[STYLE_Normal];
			decal.OpaqueBlood = true;
			break;
		}
	}
	AddDecal(new FDecalTemplate(decal));
}

void FDecalLib::ParseDecalGroup(FScanner& sc)
{
	sc.MustGetString();
	auto* group = new FDecalGroup;
	group->Name = FName(sc.TokenText);
	try
	{
		group->SpawnID = GetDecalID(sc);
		ReadBlockStart(sc);
		for (;;)
		{
			sc.MustGetString();
			if (sc.Compare("}")) break;
			FDecalBase* member = ScanTreeForName(sc.TokenText);
			if (member == nullptr) sc.ScriptError("%s has not been defined", sc.TokenText);
			sc.MustGetNumber();
			group->AddDecal(member, uint16_t(sc.Number));
		}
	}
	catch (...)
	{
		delete group;
		throw;
	}
	AddDecal(group);
}

void FDecalLib::ParseGenerator(FScanner& sc)
{
	sc.MustGetString();
	const bool optional = sc.Compare("optional");
	if (optional) sc.MustGetString();
	PClass* cls = PClass::FindClass(FName(sc.TokenText, true));
	if (cls != nullptr && !cls->IsDescendantOf(RUNTIME_CLASS(AActor))) cls = nullptr;
	if (cls == nullptr && !optional) sc.ScriptError("%s is not an actor.", sc.TokenText);

	sc.MustGetString();
	FDecalBase* decal = nullptr;
	if (!sc.Compare("None"))
	{
		decal = ScanTreeForName(sc.TokenText);
		if (decal == nullptr && !optional) sc.ScriptError("%s has not been defined.", sc.TokenText);
	}
	if (cls != nullptr) SetGenerator(cls, decal);
}

namespace
{
// Reads "name {" and the parameters up to "}", handing each parameter word
// to read, which answers false for a word it does not know.
template<class Reader>
void ReadAnimatorBlock(FScanner& sc, FName& name, const char* unknownMessage, Reader&& read)
{
	sc.MustGetString();
	name = FName(sc.TokenText);
	ReadBlockStart(sc);
	for (;;)
	{
		sc.MustGetString();
		if (sc.Compare("}")) return;
		if (!read()) sc.ScriptError(unknownMessage, sc.TokenText);
	}
}

int ReadTime(FScanner& sc)
{
	sc.MustGetFloat();
	return SecondsToTics(sc.Float);
}
} // namespace

void FDecalLib::ParseFader(FScanner& sc)
{
	FName name;
	int start = 0, time = 0;
	ReadAnimatorBlock(sc, name, "Unknown fader parameter '%s'", [&] {
		if (sc.Compare("DecayStart")) start = ReadTime(sc);
		else if (sc.Compare("DecayTime")) time = ReadTime(sc);
		else return false;
		return true;
	});
	auto* fader = new FDecalFaderAnim(name);
	fader->DecayStart = start;
	fader->DecayTime = time;
	Animators.Push(fader);
}

void FDecalLib::ParseStretcher(FScanner& sc)
{
	FName name;
	int start = 0, time = 0;
	double goalX = -1, goalY = -1;
	ReadAnimatorBlock(sc, name, "Unknown stretcher parameter '%s'", [&] {
		if (sc.Compare("StretchStart")) start = ReadTime(sc);
		else if (sc.Compare("StretchTime")) time = ReadTime(sc);
		else if (sc.Compare("GoalX") || sc.Compare("GoalY"))
		{
			double& goal = sc.Compare("GoalX") ? goalX : goalY;
			sc.MustGetFloat();
			goal = ClampScale(sc.Float);
		}
		else return false;
		return true;
	});
	if (goalX < 0 && goalY < 0) return;
	auto* stretcher = new FDecalStretcherAnim(name);
	stretcher->StretchStart = start;
	stretcher->StretchTime = time;
	stretcher->GoalX = goalX;
	stretcher->GoalY = goalY;
	Animators.Push(stretcher);
}

void FDecalLib::ParseSlider(FScanner& sc)
{
	FName name;
	int start = 0, time = 0;
	double distY = 0;
	ReadAnimatorBlock(sc, name, "Unknown slider parameter '%s'", [&] {
		if (sc.Compare("SlideStart")) start = ReadTime(sc);
		else if (sc.Compare("SlideTime")) time = ReadTime(sc);
		else if (sc.Compare("DistY"))
		{
			sc.MustGetFloat();
			distY = sc.Float;
		}
		else if (sc.Compare("DistX"))
		{
			sc.MustGetFloat();
			Printf("DistX in slider decal %s is unsupported\n", name.GetChars());
		}
		else return false;
		return true;
	});
	if (distY == 0) return;
	auto* slider = new FDecalSliderAnim(name);
	slider->SlideStart = start;
	slider->SlideTime = time;
	slider->DistY = distY;
	Animators.Push(slider);
}

void FDecalLib::ParseColorchanger(FScanner& sc)
{
	FName name;
	int start = 0, time = 0;
	uint32_t goal = 0;
	ReadAnimatorBlock(sc, name, "Unknown color changer parameter '%s'", [&] {
		if (sc.Compare("FadeStart")) start = ReadTime(sc);
		else if (sc.Compare("FadeTime")) time = ReadTime(sc);
		else if (sc.Compare("Color")) goal = ReadColor(sc);
		else return false;
		return true;
	});
	auto* colorer = new FDecalColorerAnim(name);
	colorer->FadeStart = start;
	colorer->FadeTime = time;
	colorer->GoalColor = goal;
	Animators.Push(colorer);
}

void FDecalLib::ParseCombiner(FScanner& sc)
{
	sc.MustGetString();
	const FName name(sc.TokenText);
	ReadBlockStart(sc);
	const int first = int(CombinedAnimators.Size());
	for (;;)
	{
		sc.MustGetString();
		if (sc.Compare("}")) break;
		FDecalAnimator* animator = FindDecalAnimator(sc.TokenText);
		if (animator == nullptr) sc.ScriptError("Undefined animator %s", sc.TokenText);
		CombinedAnimators.Push(animator);
	}
	const int count = int(CombinedAnimators.Size()) - first;
	if (count == 0) return;
	auto* combiner = new FDecalCombinerAnim(name);
	combiner->FirstAnimator = first;
	combiner->NumAnimators = count;
	Animators.Push(combiner);
}

void FDecalLib::AddDecal(FDecalBase* decal)
{
	const uint16_t number = decal->SpawnID;
	decal->SpawnID = 0;

	FDecalBase** slot = &Root;
	while (*slot != nullptr)
	{
		const int order = strcasecmp(decal->Name.GetChars(), (*slot)->Name.GetChars());
		if (order == 0) break;
		slot = order < 0 ? &(*slot)->Left : &(*slot)->Right;
	}
	FDecalBase* old = *slot;
	if (old != nullptr)
	{
		VisitTree(Root, [&](FDecalBase* node) { node->ReplaceDecalRef(old, decal); });
		decal->Left = old->Left;
		decal->Right = old->Right;
		old->Left = old->Right = nullptr;
		for (PClassActor* user : old->Users)
		{
			// A later generator line may have moved the class elsewhere.
			if (GeneratorField(user) == old) GeneratorField(user) = decal;
		}
		decal->Users = old->Users;
		old->Users.Clear();
		Replaced.Push(old);
	}
	*slot = decal;

	if (number != 0)
	{
		VisitTree(Root, [&](FDecalBase* node) {
			if (node->SpawnID == number) node->SpawnID = 0;
		});
		decal->SpawnID = number;
	}
}

FDecalBase* FDecalLib::ScanTreeForName(const char* name) const
{
	if (name == nullptr) return nullptr;
	FDecalBase* node = Root;
	while (node != nullptr)
	{
		const int order = strcasecmp(name, node->Name.GetChars());
		if (order == 0) return node;
		node = order < 0 ? node->Left : node->Right;
	}
	return nullptr;
}

const FDecalTemplate* FDecalLib::GetDecalByName(const char* name) const
{
	const FDecalBase* definition = ScanTreeForName(name);
	return definition != nullptr ? definition->GetDecal() : nullptr;
}

const FDecalTemplate* FDecalLib::GetDecalByNum(uint16_t num) const
{
	if (num == 0) return nullptr;
	const FDecalBase* found = nullptr;
	VisitTree(Root, [&](FDecalBase* node) {
		if (node->SpawnID == num) found = node;
	});
	return found != nullptr ? found->GetDecal() : nullptr;
}

uint32_t FDecalLib::GenerateTranslation(uint32_t start, uint32_t end)
{
	for (FTranslation* existing = Translations; existing != nullptr; existing = existing->Next)
	{
		if (existing->StartColor == start && existing->EndColor == end) return existing->Index;
	}
	auto* translation = new FTranslation;
	translation->StartColor = start;
	translation->EndColor = end;
	translation->Next = Translations;
	Translations = translation;
	if (DecalTranslationTable.Size() >= MaxDecalTranslationBytes)
	{
		Printf("Too many decal translations defined\n");
		translation->Index = 0;
		return 0;
	}
	const unsigned offset = DecalTranslationTable.Size();
	DecalTranslationTable.Resize(offset + 256);
	uint8_t* table = &DecalTranslationTable[offset];
	// Each component runs in 8.24 fixed point from the start colour toward
	// the end colour over 255 entries.
	int64_t components[3];
	int64_t steps[3];
	for (int c = 0; c < 3; c++)
	{
		const int shift = 16 - 8 * c;
		const int64_t from = (start >> shift) & 0xFF;
		const int64_t to = (end >> shift) & 0xFF;
		components[c] = from << 24;
		steps[c] = ((to - from) << 24) / 255;
	}
	for (int i = 1; i < 256; i++)
	{
		table[i] = NearestPaletteIndex(int(components[0] >> 24), int(components[1] >> 24), int(components[2] >> 24));
		for (int c = 0; c < 3; c++) components[c] += steps[c];
	}
	table[0] = table[1];
	translation->Index = DecalTranslationBase | (offset >> 8);
	return translation->Index;
}

const FDecalBase* GetDecalGenerator(const PClassActor* cls)
{
	if (cls == nullptr || GetDefaultByType(cls) == nullptr || HoldsNameIndex(cls)) return nullptr;
	return GeneratorField(cls);
}
