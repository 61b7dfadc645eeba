#pragma once
// FraggleScript script objects: a script's text with the sections of its
// brace blocks, its variable chains and its child scripts, and the
// preprocessing that blanks comments and registers labels and sections once
// before the text runs.

#include <cstdint>

#include "objects/object.h"
#include "objects/object_pointer.h"
#include "objects/serializer.h"
#include "simulation/mapscripts/fragglescript/values.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

class AActor;
class DFraggleThinker;
struct FLevelLocals;

enum : int32_t
{
	SectionPlain = 0,
	SectionIf = 1,
	SectionElseIf = 2,
	SectionElse = 3,
	SectionLoop = 4,
};

enum
{
	SECTIONSLOTS = 17,
	VARIABLESLOTS = 16,
	MAXSCRIPTS = 257,
	// Includes inside includes beyond this raise a script error: each level
	// holds a parser on the native stack.
	MAXINCLUDEDEPTH = 16,
};

class DFsSection : public DObject
{
	DECLARE_CLASS(DFsSection, DObject)
public:
	int32_t type = SectionPlain;
	int32_t start_index = 0;
	int32_t end_index = 0;
	int32_t loop_index = 0;
	TObjPtr<DFsSection> next;

	void Serialize(FSerializer& arc) override;
};

class DFsScript : public DObject
{
	DECLARE_CLASS(DFsScript, DObject)
public:
	DFsScript();

	// The text, its zero byte, and behind it the texts of the lumps it
	// included, each with its own zero byte.
	TArray<char> data;
	int32_t scriptnum = -1;
	int32_t len = 0;
	DFsSection* sections[SECTIONSLOTS];
	DFsVariable* variables[VARIABLESLOTS];
	TObjPtr<DFsScript> parent;
	DFsScript* children[MAXSCRIPTS];
	TObjPtr<AActor> trigger;
	bool lastiftrue = false;

	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	size_t PropagateMark() override;

	// Sections, label values and parser positions are offsets into data,
	// which an include may move.
	DFsVariable* NewVariable(const char* name, int32_t vtype);
	DFsVariable* NewFunction(const char* name, FsHandler handler);
	DFsVariable* VariableForName(const char* name);
	DFsVariable* FindVariable(const char* name, DFsScript* globalscope);
	void ClearVariables(bool complete = false);
	// Offset of a label value in data; -1 for any other value.
	int32_t LabelValue(const svalue_t& v) const;

	DFsSection* NewSection(int32_t brace);
	DFsSection* FindSectionStart(int32_t brace);
	DFsSection* FindSectionEnd(int32_t brace);
	void ClearSections();
	void ClearChildren();

	void Preprocess(FLevelLocals* level);
	// Scans from offset start; returns the offset of the zero byte that ends
	// the text, or -1 when a string is left open there.
	int32_t ProcessFindChar(int32_t start);
	void DryRunScript(FLevelLocals* level, int32_t start = 0);
	// Defines the scripts written with a plain number at the top level of
	// this text before the text runs, so that a startscript above a script's
	// block finds it; the run keeps them. Errors are left to the run.
	void DefineScriptsAhead(FLevelLocals* level);
	// Runs from the offset (-1: the start of the text).
	void ParseScript(int32_t position, DFraggleThinker* thinker);
	void ParseInclude(FLevelLocals* level, const char* lumpname);

	// Nesting of includes running in this script now.
	int includeDepth = 0;

private:
	void AddLabel(int32_t colon);
	// Lumps already appended to data, by name, with the offset of their text.
	struct FIncluded
	{
		FString name;
		int32_t offset;
	};
	TArray<FIncluded> included;
};
