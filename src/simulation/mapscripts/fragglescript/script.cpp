#include "simulation/mapscripts/fragglescript/script.h"

#include <climits>
#include <cstring>

#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "simulation/mapscripts/fragglescript/parser.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "utility/engine_errors.h"
#include "world/actor.h"

IMPLEMENT_CLASS(DFsSection, false, true)
IMPLEMENT_POINTERS_START(DFsSection)
	IMPLEMENT_POINTER(next)
IMPLEMENT_POINTERS_END

IMPLEMENT_CLASS(DFsScript, false, true)
IMPLEMENT_POINTERS_START(DFsScript)
	IMPLEMENT_POINTER(parent)
	IMPLEMENT_POINTER(trigger)
IMPLEMENT_POINTERS_END

namespace
{

bool IsLabelChar(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

template<class T>
T* Live(T*& slot)
{
	return GC::ReadBarrier(slot);
}

}

void DFsSection::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("type", type)("start_index", start_index)("end_index", end_index)("loop_index", loop_index);
	DFsSection* following = next.ForceGet();
	arc("next", following);
	if (arc.isReading()) next = following;
}

DFsScript::DFsScript()
{
	for (DFsSection*& slot : sections) slot = nullptr;
	for (DFsVariable*& slot : variables) slot = nullptr;
	for (DFsScript*& slot : children) slot = nullptr;
}

void DFsScript::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	if (arc.isWriting())
	{
		if (data.Size() != 0 && arc.BeginArray("data"))
		{
			for (char& c : data)
			{
				signed char byte = static_cast<signed char>(c);
				::Serialize(arc, nullptr, byte, nullptr);
			}
			arc.EndArray();
		}
	}
	else
	{
		data.Clear();
		if (arc.BeginArray("data"))
		{
			const unsigned count = arc.ArraySize();
			data.Resize(count);
			for (unsigned i = 0; i < count; i++)
			{
				signed char byte = 0;
				::Serialize(arc, nullptr, byte, nullptr);
				data[i] = char(byte);
			}
			arc.EndArray();
		}
	}
	arc("scriptnum", scriptnum)("len", len);
	DFsScript* owner = parent.ForceGet();
	arc("parent", owner);
	AActor* starter = trigger.ForceGet();
	arc("trigger", starter);
	arc("lastiftrue", lastiftrue);
	SerializeFixedArray(arc, "sections", sections, SECTIONSLOTS);
	SerializeFixedArray(arc, "variables", variables, VARIABLESLOTS);
	SerializeFixedArray(arc, "children", children, MAXSCRIPTS);
	if (arc.isReading())
	{
		parent = owner;
		trigger = starter;
		// Every scan of the text stops at a zero byte: the text read must end
		// in one, and its length must lie within it.
		if (data.Size() == 0 || data.Last() != 0) data.Push(0);
		if (len < 0 || unsigned(len) >= data.Size()) len = int32_t(data.Size() - 1);
		included.Clear();
	}
}

void DFsScript::OnDestroy()
{
	ClearVariables(true);
	ClearSections();
	ClearChildren();
	parent = nullptr;
	trigger = nullptr;
	data.Reset();
	included.Reset();
	Super::OnDestroy();
}

size_t DFsScript::PropagateMark()
{
	for (DFsSection*& section : sections) GC::Mark(section);
	for (DFsVariable*& variable : variables) GC::Mark(variable);
	for (DFsScript*& child : children) GC::Mark(child);
	return Super::PropagateMark();
}

DFsVariable* DFsScript::NewVariable(const char* name, int32_t vtype)
{
	DFsVariable* variable = Create<DFsVariable>();
	variable->Name = name;
	variable->type = vtype;
	const unsigned chain = FsVariableHash(name);
	DFsVariable** link = &variables[chain];
	// Labels go behind the run's own variables, so that clearing a run (or
	// handing its variables to a suspended copy) can take the variables
	// from the head of every chain and leave the labels. Labels of a script
	// are made before any other variable, so for them this is the head.
	if (vtype == SvLabel)
	{
		while (Live(*link) != nullptr && (*link)->type != SvLabel) link = &(*link)->next.pp;
	}
	variable->next = Live(*link);
	*link = variable;
	GC::WriteBarrier(this, variable);
	return variable;
}

DFsVariable* DFsScript::NewFunction(const char* name, FsHandler handler)
{
	DFsVariable* variable = NewVariable(name, SvFunction);
	variable->value.handler = handler;
	return variable;
}

DFsVariable* DFsScript::VariableForName(const char* name)
{
	for (DFsVariable* current = Live(variables[FsVariableHash(name)]); current != nullptr; current = current->next.Get())
	{
		if (strcmp(current->Name.GetChars(), name) == 0) return current;
	}
	return nullptr;
}

DFsVariable* DFsScript::FindVariable(const char* name, DFsScript* globalscope)
{
	DFsScript* current = this;
	while (current != nullptr)
	{
		if (DFsVariable* found = current->VariableForName(name)) return found;
		if (current == globalscope || current->parent.Get() != nullptr) current = current->parent.Get();
		else current = globalscope;
		if (current != nullptr && (current->Flags & FlagDestroyed)) return nullptr;
	}
	return nullptr;
}

void DFsScript::ClearVariables(bool complete)
{
	for (DFsVariable*& chain : variables)
	{
		DFsVariable* current = Live(chain);
		while (current != nullptr && (complete || current->type != SvLabel))
		{
			DFsVariable* following = current->next.Get();
			current->Destroy();
			current = following;
		}
		chain = current;
		GC::WriteBarrier(this, current);
	}
}

int32_t DFsScript::LabelValue(const svalue_t& v) const
{
	return v.type == SvLabel ? v.value.i : -1;
}

DFsSection* DFsScript::NewSection(int32_t brace)
{
	DFsSection* section = Create<DFsSection>();
	section->type = SectionPlain;
	section->start_index = brace;
	const unsigned chain = unsigned(brace) % SECTIONSLOTS;
	section->next = Live(sections[chain]);
	sections[chain] = section;
	GC::WriteBarrier(this, section);
	return section;
}

DFsSection* DFsScript::FindSectionStart(int32_t brace)
{
	for (DFsSection* current = Live(sections[unsigned(brace) % SECTIONSLOTS]); current != nullptr;
		 current = current->next.Get())
	{
		if (current->start_index == brace) return current;
	}
	return nullptr;
}

DFsSection* DFsScript::FindSectionEnd(int32_t brace)
{
	for (DFsSection*& chain : sections)
	{
		for (DFsSection* current = Live(chain); current != nullptr; current = current->next.Get())
		{
			if (current->end_index == brace) return current;
		}
	}
	return nullptr;
}

void DFsScript::ClearSections()
{
	for (DFsSection*& chain : sections)
	{
		for (DFsSection* current = Live(chain); current != nullptr;)
		{
			DFsSection* following = current->next.Get();
			current->Destroy();
			current = following;
		}
		chain = nullptr;
	}
}

void DFsScript::ClearChildren()
{
	for (DFsScript*& child : children)
	{
		if (Live(child) != nullptr) child->Destroy();
		child = nullptr;
	}
}

void DFsScript::Preprocess(FLevelLocals* level)
{
	if (data.Size() == 0 || data.Last() != 0) data.Push(0);
	len = int32_t(data.Size() - 1);
	ProcessFindChar(0);
	DryRunScript(level);
}

void DFsScript::AddLabel(int32_t colon)
{
	int32_t nameStart = colon;
	while (nameStart > 0 && IsLabelChar(data[unsigned(nameStart - 1)])) nameStart--;
	if (nameStart == colon)
	{
		Printf(PRINT_BOLD, "Script %d: ':' encountrered in incorrect position!\n", scriptnum);
	}
	const FString name(data.Data() + nameStart, size_t(colon - nameStart));
	// The character before the name; a label at the very start of the text
	// resumes at the name itself, which reads the same.
	NewVariable(name.GetChars(), SvLabel)->value.i = nameStart > 0 ? nameStart - 1 : 0;
}

int32_t DFsScript::ProcessFindChar(int32_t start)
{
	// The open blocks, innermost last: a block is a loop level here rather
	// than a call level, so no nesting depth can exhaust the stack.
	TArray<DFsSection*> open;
	char* text = data.Data();
	int32_t i = start;
	for (;; i++)
	{
		const char c = text[i];
		if (c == 0)
		{
			if (open.Size() != 0) I_Error("Script %d: section error: no ending brace\n", scriptnum);
			return i;
		}
		if (c == '}' && open.Size() != 0)
		{
			DFsSection* section = open.Last();
			open.Pop();
			section->end_index = i;
			continue;
		}
		if (c == '"')
		{
			for (i++; text[i] != '"'; i++)
			{
				if (text[i] == 0) break;
				if (text[i] == '\\' && text[i + 1] != 0) i++;
			}
			if (text[i] == 0)
			{
				// A string left open ends the scan of its block: the block
				// then has no closing brace.
				if (open.Size() != 0) I_Error("Script %d: section error: no ending brace\n", scriptnum);
				return -1;
			}
			continue;
		}
		if (c == '/' && text[i + 1] == '*')
		{
			int32_t j = i;
			while (text[j] != 0 && !(text[j] == '*' && text[j + 1] == '/')) text[j++] = ' ';
			if (text[j] == 0) script_error("script terminated inside comment\n");
			text[j] = text[j + 1] = ' ';
			i = j + 1;
			continue;
		}
		if (c == '/' && text[i + 1] == '/')
		{
			int32_t j = i;
			while (text[j] != 0 && text[j] != '\n') text[j++] = ' ';
			i = j - 1;
			continue;
		}
		if (c == ':' && scriptnum != -1)
		{
			AddLabel(i);
			text = data.Data();
			continue;
		}
		if (c == '{')
		{
			open.Push(NewSection(i));
		}
	}
}

void DFsScript::DryRunScript(FLevelLocals* level, int32_t start)
{
	FParser parse(level, this);
	int32_t position = start;
	try
	{
		while (position >= 0 && unsigned(position) < data.Size() && data[unsigned(position)] != 0)
		{
			position = parse.GetTokens(position);
			if (parse.tokenCount == 0 || parse.section == nullptr || parse.tokenTypes[0] != TokFunction) continue;
			const char* word = parse.tokens[0];
			if (strcmp(word, "if") == 0) parse.section->type = SectionIf;
			else if (strcmp(word, "elseif") == 0) parse.section->type = SectionElseIf;
			else if (strcmp(word, "else") == 0) parse.section->type = SectionElse;
			else if (strcmp(word, "while") == 0 || strcmp(word, "for") == 0)
			{
				parse.section->type = SectionLoop;
				parse.section->loop_index = parse.statementStart;
			}
		}
	}
	catch (const CFsError& error)
	{
		parse.ErrorMessage(error.msg);
	}
}

void DFsScript::DefineScriptsAhead(FLevelLocals* level)
{
	FParser parse(level, this);
	int32_t position = 0;
	try
	{
		while (position >= 0 && unsigned(position) < data.Size() && data[unsigned(position)] != 0)
		{
			position = parse.GetTokens(position);
			DFsSection* block = parse.braceKind == 0 ? parse.section : nullptr;
			if (block == nullptr) continue;
			// Only a literal number: an expression could read variables
			// the run has not made yet, or call functions twice.
			if (parse.tokenCount == 2 && parse.tokenTypes[0] == TokName && strcmp(parse.tokens[0], "script") == 0 &&
				parse.tokenTypes[1] == TokNumber)
			{
				parse.spec_script();
			}
			// What a block holds is not the top level.
			position = block->end_index + 1;
		}
	}
	catch (const CFsError&)
	{
	}
}

void DFsScript::ParseScript(int32_t position, DFraggleThinker* thinker)
{
	if (position == -1)
	{
		position = 0;
		lastiftrue = false;
	}
	// Included texts lie behind the script's own, so a run may continue in
	// any of them.
	if (position < 0 || data.Size() == 0 || unsigned(position) >= data.Size())
	{
		Printf("script %d: trying to continue from point outside script!\n", scriptnum);
		return;
	}
	thinker->currentTrigger = trigger.Get();
	try
	{
		FParser parse(thinker->Level, this);
		// No end but the zero byte of the text the position lies in: an
		// include may append to data while the run goes on.
		parse.Run(position, 0, INT32_MAX);
	}
	catch (const CFraggleScriptError& error)
	{
		Printf("%s\n", error.GetMessage());
	}
	if (Flags & FlagDestroyed) return;
	if (scriptnum != -1) ClearVariables(false);
	lastiftrue = false;
}

void DFsScript::ParseInclude(FLevelLocals* level, const char* lumpname)
{
	const int lump = fileSystem.CheckNumForName(lumpname);
	if (lump < 0) I_Error("include lump '%s' not found!\n", lumpname);
	if (includeDepth >= MAXINCLUDEDEPTH) script_error("include nesting too deep\n");

	// The text stays behind the script's own for the script's lifetime:
	// its labels and sections are offsets into it, and a run may wait or
	// jump there after the include returned.
	int32_t offset = -1;
	for (const FIncluded& entry : included)
	{
		if (entry.name.CompareNoCase(lumpname) == 0) offset = entry.offset;
	}
	if (offset < 0)
	{
		FileSys::FileData lumpData = fileSystem.ReadFile(lump);
		if (data.Size() == 0 || data.Last() != 0) data.Push(0);
		offset = int32_t(data.Size());
		const char* bytes = lumpData.string();
		const size_t size = size_t(lumpData.size());
		// A zero byte inside the lump ends its text there, as it ends every
		// scan of it.
		const size_t textLength = bytes != nullptr ? strnlen(bytes, size) : 0;
		data.Resize(unsigned(offset + int32_t(textLength) + 1));
		if (textLength != 0) memcpy(data.Data() + offset, bytes, textLength);
		data[unsigned(offset) + unsigned(textLength)] = 0;
		included.Push({ FString(lumpname), offset });
		ProcessFindChar(offset);
		// Loops and else chains of the include need their section kinds as
		// much as the script's own.
		DryRunScript(level, offset);
	}

	includeDepth++;
	try
	{
		FParser parse(level, this);
		parse.Run(offset, offset, INT32_MAX);
	}
	catch (...)
	{
		includeDepth--;
		throw;
	}
	includeDepth--;
}
