#pragma once
// The decal library (DECALDEF): decals by name and number, random groups of
// them, the animators that change a decal over time, the colour ramps of
// coloured decals and which decal each actor class leaves behind.

#include <cstdint>

#include "world/states.h"
#include "textures/textures.h"
#include "utility/name.h"
#include "utility/render_style.h"
#include "utility/tarray.h"

class DBaseDecal;
class FDecalTemplate;
class FScanner;
struct side_t;

class FDecalBase
{
public:
	FDecalBase() = default;
	FDecalBase(const FDecalBase&) = default;
	FDecalBase& operator=(const FDecalBase&) = default;
	virtual ~FDecalBase() = default;

	// The definition a spawn should use: the decal itself, or a group's pick.
	virtual const FDecalTemplate* GetDecal() const { return nullptr; }
	virtual void ReplaceDecalRef(FDecalBase* from, FDecalBase* to) = 0;
	FName GetDecalName() const { return Name; }

	FDecalBase* Left = nullptr;
	FDecalBase* Right = nullptr;
	FName Name = NAME_None;
	uint16_t SpawnID = 0;
	// The actor classes whose generator this definition is.
	TArray<PClassActor*> Users;
};

class FDecalAnimator
{
public:
	explicit FDecalAnimator(FName name) : Name(name) {}
	virtual ~FDecalAnimator() = default;
	virtual void CreateThinker(DBaseDecal* decal, side_t* wall) const = 0;

	FName Name;
};

class FDecalTemplate : public FDecalBase
{
public:
	const FDecalTemplate* GetDecal() const override { return this; }
	void ReplaceDecalRef(FDecalBase* from, FDecalBase* to) override;
	void ApplyToDecal(DBaseDecal* decal, side_t* wall) const;

	double ScaleX = 1.0;
	double ScaleY = 1.0;
	uint32_t ShadeColor = 0;
	uint32_t Translation = 0;
	FRenderStyle RenderStyle = LegacyRenderStyles[STYLE_Normal];
	FTextureID PicNum;
	uint16_t RenderFlags = 0x1000;
	bool OpaqueBlood = false;
	double Alpha = 1.0;
	const FDecalAnimator* Animator = nullptr;
	const FDecalBase* LowerDecal = nullptr;
};

class FDecalGroup : public FDecalBase
{
public:
	struct WeightedChoice
	{
		uint16_t Weight = 0;
		uint8_t PickWeight = 0;
		FDecalBase* Value = nullptr;
	};

	const FDecalTemplate* GetDecal() const override;
	void ReplaceDecalRef(FDecalBase* from, FDecalBase* to) override;
	void AddDecal(FDecalBase* decal, uint16_t weight);

	// Sorted by ascending weight.
	TArray<WeightedChoice> Choices;
};

class FDecalFaderAnim : public FDecalAnimator
{
public:
	using FDecalAnimator::FDecalAnimator;
	void CreateThinker(DBaseDecal* decal, side_t* wall) const override;

	int DecayStart = 0;
	int DecayTime = 0;
};

class FDecalStretcherAnim : public FDecalAnimator
{
public:
	using FDecalAnimator::FDecalAnimator;
	void CreateThinker(DBaseDecal* decal, side_t* wall) const override;

	int StretchStart = 0;
	int StretchTime = 0;
	// -1: not set.
	double GoalX = -1;
	double GoalY = -1;
};

class FDecalSliderAnim : public FDecalAnimator
{
public:
	using FDecalAnimator::FDecalAnimator;
	void CreateThinker(DBaseDecal* decal, side_t* wall) const override;

	int SlideStart = 0;
	int SlideTime = 0;
	double DistY = 0;
};

class FDecalCombinerAnim : public FDecalAnimator
{
public:
	using FDecalAnimator::FDecalAnimator;
	void CreateThinker(DBaseDecal* decal, side_t* wall) const override;

	// A run of CombinedAnimators.
	int FirstAnimator = 0;
	int NumAnimators = 0;
};

class FDecalColorerAnim : public FDecalAnimator
{
public:
	using FDecalAnimator::FDecalAnimator;
	void CreateThinker(DBaseDecal* decal, side_t* wall) const override;

	int FadeStart = 0;
	int FadeTime = 0;
	uint32_t GoalColor = 0;
};

class FDecalLib
{
public:
	struct FTranslation
	{
		uint32_t StartColor = 0;
		uint32_t EndColor = 0;
		FTranslation* Next = nullptr;
		uint32_t Index = 0;
	};

	FDecalLib() = default;
	FDecalLib(const FDecalLib&) = delete;
	FDecalLib& operator=(const FDecalLib&) = delete;
	~FDecalLib();

	// Rebuilds the library from every DECALDEF lump and points the actor
	// classes at their generators.
	void ReadAllDecals();
	// Null for a null or unknown name; a group picks anew on every call.
	const FDecalTemplate* GetDecalByName(const char* name) const;
	// Null for 0 and for a number no definition holds.
	const FDecalTemplate* GetDecalByNum(uint16_t num) const;
	// The definition itself, group or decal; null when there is none.
	FDecalBase* ScanTreeForName(const char* name) const;
	// The translation number of the colour ramp from start to end.
	uint32_t GenerateTranslation(uint32_t start, uint32_t end);
	// Empties the library; the actor classes get their decal names back.
	void Clear();

	FDecalBase* Root = nullptr;
	FTranslation* Translations = nullptr;

private:
	void ReadDecals(FScanner& sc);
	void ParseDecal(FScanner& sc);
	void ParseDecalGroup(FScanner& sc);
	void ParseGenerator(FScanner& sc);
	void ParseFader(FScanner& sc);
	void ParseStretcher(FScanner& sc);
	void ParseSlider(FScanner& sc);
	void ParseCombiner(FScanner& sc);
	void ParseColorchanger(FScanner& sc);
	void AddDecal(FDecalBase* decal);
	void ResolveGenerators();
	void SetGenerator(PClassActor* cls, FDecalBase* decal);
	void FreeAll();

	// The decal name each class's actor definition gave, kept from when the
	// library first pointed the class at a definition: a rebuild starts
	// from these names again rather than from freed definitions.
	TMap<PClassActor*, FName> GeneratorNames;
	// Definitions that a later one of the same name replaced. A redefinition
	// may build on the old one (a group holding it, a lower decal), so they
	// live as long as the library's content instead of dying at once.
	TArray<FDecalBase*> Replaced;
};

extern FDecalLib DecalLibrary;
// Every animator in definition order; the library owns them.
extern TArray<FDecalAnimator*> Animators;
// The animators that combiners refer to, in runs.
extern TArray<FDecalAnimator*> CombinedAnimators;
// 256-byte colour remap tables of coloured decals, at most 256 of them.
extern TArray<uint8_t> DecalTranslationTable;

// The most recently defined animator of that name, or null.
FDecalAnimator* FindDecalAnimator(const char* name);
// The definition a class leaves behind, once the library has been read.
const FDecalBase* GetDecalGenerator(const PClassActor* cls);
