#include "utility/string_table.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "utility/printf.h"
#include "utility/scanner.h"
#include "utility/system_hooks.h"

FStringTable LocalStrings;

namespace
{

// A macro may name other macros, and itself; expansion stops after this many
// passes instead of looping for ever.
constexpr int MaxMacroPasses = 16;
// A text that macros would blow up beyond this is left as it stands; the
// longest stock texts (intermission stories) are a few kilobytes.
constexpr size_t MaxExpandedLength = 1 << 16;

uint32_t PackCode(const char* code, size_t length, bool lowerCase)
{
	uint32_t id = 0;
	for (size_t i = 0; i < length && i < 3; i++)
	{
		uint8_t c = uint8_t(code[i]);
		if (lowerCase)
		{
			c = uint8_t(tolower(c));
		}
		id |= uint32_t(c) << (8 * i);
	}
	return id;
}

// The code of a language id as text, lowest byte first: "enu", "**", "*".
FString LanguageCode(uint32_t id)
{
	char code[4] = { char(id & 0xff), char((id >> 8) & 0xff), char((id >> 16) & 0xff), 0 };
	return FString(code);
}

bool FilterAccepts(const char* word)
{
	return SystemHooks.StrTable_ValidFilter != nullptr && SystemHooks.StrTable_ValidFilter(word);
}

// Replaces every occurrence of key; false (text unchanged) when the result
// would exceed MaxExpandedLength.
bool ReplaceAll(FString& text, const FString& key, const FString& replacement)
{
	size_t count = 0;
	for (long at = text.IndexOf(key); at >= 0; at = text.IndexOf(key, at + long(key.Len())))
	{
		count++;
	}
	if (count == 0)
	{
		return true;
	}
	const size_t resultLength = text.Len() - count * key.Len() + count * replacement.Len();
	if (resultLength > MaxExpandedLength)
	{
		return false;
	}
	text.Substitute(key, replacement);
	return true;
}

const FString& CellOrEmpty(const TArray<FString>& row, int column)
{
	static const FString empty;
	return column >= 0 && unsigned(column) < row.Size() ? row[column] : empty;
}

// The variant a lookup reads: -1 asks for the table's default, and any
// other value outside the table reads the first.
int VariantIndex(int gender, int defaultVariant)
{
	if (gender == -1)
	{
		gender = defaultVariant;
	}
	return gender >= 0 && gender < StringVariants ? gender : 0;
}

TArray<FString> SplitWords(const FString& text)
{
	return text.Split(" ", FString::SkipEmpty);
}

}

//==========================================================================
// Lookups
//==========================================================================

const char* StringMap::MatchString(const char* text) const
{
	for (const auto& pair : *this)
	{
		if (pair.Value.variants[0].CompareNoCase(text) == 0)
		{
			return pair.Key.GetChars();
		}
	}
	return nullptr;
}

const char* FStringTable::CheckString(const char* name, uint32_t* tableFound, int gender) const
{
	if (name == nullptr || *name == 0 || lookupOrder.Size() == 0)
	{
		return nullptr;
	}
	gender = VariantIndex(gender, defaultVariant);
	// A "$$" chain that loops would never end; no honest chain is this long.
	for (int links = 0; links < 64; links++)
	{
		FName label(name, true);
		if (label == NAME_None)
		{
			return nullptr;
		}
		const StringEntry* found = nullptr;
		for (const LookupEntry& entry : lookupOrder)
		{
			found = entry.table->CheckKey(label);
			if (found != nullptr)
			{
				if (tableFound != nullptr)
				{
					*tableFound = entry.languageId;
				}
				break;
			}
		}
		if (found == nullptr)
		{
			return nullptr;
		}
		const char* text = found->variants[gender].GetChars();
		if (text[0] != '$' || text[1] != '$')
		{
			return text;
		}
		name = text + 2;
		if (*name == 0)
		{
			return nullptr;
		}
	}
	return nullptr;
}

const char* FStringTable::GetString(const char* name) const
{
	const char* text = CheckString(name);
	return text != nullptr ? text : name;
}

const char* FStringTable::GetLanguageString(const char* name, uint32_t languageId, int gender) const
{
	if (name == nullptr || *name == 0)
	{
		return nullptr;
	}
	FName label(name, true);
	if (label == NAME_None)
	{
		return nullptr;
	}
	gender = VariantIndex(gender, defaultVariant);
	const StringMap* table = languageTables.CheckKey(languageId);
	if (table == nullptr)
	{
		return nullptr;
	}
	const StringEntry* entry = table->CheckKey(label);
	return entry != nullptr ? entry->variants[gender].GetChars() : nullptr;
}

bool FStringTable::exists(const char* name) const
{
	if (name == nullptr || *name == 0)
	{
		return false;
	}
	FName label(name, true);
	if (label == NAME_None)
	{
		return false;
	}
	for (uint32_t id : { default_table, global_table, dehacked_table })
	{
		const StringMap* table = languageTables.CheckKey(id);
		if (table != nullptr && table->CheckKey(label) != nullptr)
		{
			return true;
		}
	}
	return false;
}

bool FStringTable::MatchDefaultString(const char* name, const char* content) const
{
	const char* text = GetLanguageString(name, default_table, defaultVariant);
	if (text == nullptr || content == nullptr)
	{
		return false;
	}
	// A label may carry a separate text to compare with, for stock names
	// whose shown form differs from what old definitions contain.
	FString checkLabel;
	checkLabel.Format("%s_CHECK", name);
	const char* checkText = GetLanguageString(checkLabel.GetChars(), default_table, defaultVariant);
	if (checkText != nullptr)
	{
		text = checkText;
	}
	const size_t length = strcspn(content, "\n\r\t");
	return strncasecmp(text, content, length) == 0;
}

TArray<uint32_t> FStringTable::GetLookupOrder() const
{
	TArray<uint32_t> ids;
	for (const LookupEntry& entry : lookupOrder)
	{
		ids.Push(entry.languageId);
	}
	return ids;
}

//==========================================================================
// Language selection
//==========================================================================

void FStringTable::UpdateLanguage(const char* language)
{
	if (language != nullptr)
	{
		languageName = language;
	}
	const size_t length = languageName.Len();
	// The setting is packed as it is: upper-case codes match no lump code.
	const uint32_t languageId =
		(length == 2 || length == 3) ? PackCode(languageName.GetChars(), length, false) : english_table;

	lookupOrder.Clear();
	auto add = [this](uint32_t id) {
		for (const LookupEntry& entry : lookupOrder)
		{
			if (entry.languageId == id)
			{
				return;
			}
		}
		StringMap* table = languageTables.CheckKey(id);
		if (table != nullptr)
		{
			lookupOrder.Push({ id, table });
		}
	};
	add(dehacked_table);
	add(global_table);
	add(languageId);
	add(languageId & 0xffff);
	add(default_table);
}

//==========================================================================
// Storing
//==========================================================================

void FStringTable::InsertString(int sourceFile, uint32_t languageId, FName label, const FString& text)
{
	StringEntry entry;
	entry.sourceFile = sourceFile;
	for (FString& variant : entry.variants)
	{
		variant = text;
	}

	for (int pass = 0;; pass++)
	{
		const long start = entry.variants[0].IndexOf("@[");
		if (start < 0)
		{
			break;
		}
		const long end = entry.variants[0].IndexOf("]", start + 2);
		if (end < 0 || pass >= MaxMacroPasses)
		{
			Printf("Bad macro in %s : %s\n", LanguageCode(languageId).GetChars(), label.GetChars());
			break;
		}
		FString macroName(entry.variants[0].GetChars() + start + 2, size_t(end - start - 2));
		FString key;
		key.Format("@[%s]", macroName.GetChars());
		FName macroLabel(macroName, true);
		const MacroText* macro = macroLabel != NAME_None ? macros.CheckKey(macroLabel) : nullptr;
		bool fits = true;
		for (int j = 0; j < StringVariants && fits; j++)
		{
			fits = ReplaceAll(entry.variants[j], key, macro != nullptr ? macro->variants[j] : FString());
		}
		if (!fits)
		{
			Printf("Bad macro in %s : %s\n", LanguageCode(languageId).GetChars(), label.GetChars());
			break;
		}
	}

	const bool newTable = languageTables.CheckKey(languageId) == nullptr;
	languageTables[languageId].Insert(label, std::move(entry));
	if (newTable)
	{
		// Making a table may move the others; keep the lookup order usable.
		UpdateLanguage(nullptr);
	}
}

void FStringTable::DeleteString(uint32_t languageId, FName label)
{
	const bool newTable = languageTables.CheckKey(languageId) == nullptr;
	languageTables[languageId].Remove(label);
	if (newTable)
	{
		UpdateLanguage(nullptr);
	}
}

void FStringTable::DeleteForLabel(int sourceFile, FName label)
{
	for (auto& pair : languageTables)
	{
		const StringEntry* entry = pair.Value.CheckKey(label);
		if (entry != nullptr && entry->sourceFile < sourceFile)
		{
			pair.Value.Remove(label);
		}
	}
}

//==========================================================================
// Loading
//==========================================================================

void FStringTable::readMacros(const char* text, size_t size)
{
	macros.Clear();
	TArray<TArray<FString>> rows = parseCSV(text, size);
	for (unsigned i = 1; i < rows.Size(); i++)
	{
		const TArray<FString>& row = rows[i];
		const FString& name = CellOrEmpty(row, 0);
		if (name.IsEmpty())
		{
			continue;
		}
		MacroText macro;
		for (int j = 0; j < StringVariants; j++)
		{
			// Cell 1 is a comment column; a short row's missing variants are empty.
			macro.variants[j] = CellOrEmpty(row, 2 + j);
		}
		macros.Insert(FName(name), std::move(macro));
	}
}

bool FStringTable::ParseLanguageCSV(int sourceFile, const char* text, size_t size)
{
	if (size < 11 || (strncasecmp(text, "default,", 8) != 0 && strncasecmp(text, "identifier,", 11) != 0))
	{
		return false;
	}
	TArray<TArray<FString>> rows = parseCSV(text, size);
	if (rows.Size() == 0)
	{
		return true;
	}

	struct Column
	{
		int column;
		uint32_t languageId;
	};
	TArray<Column> columns;
	int filterColumn = -1;
	int labelColumn = -1;
	bool hasDefault = false;
	const TArray<FString>& header = rows[0];
	for (unsigned column = 0; column < header.Size(); column++)
	{
		const FString& cell = header[column];
		if (cell.CompareNoCase("filter") == 0)
		{
			filterColumn = int(column);
			continue;
		}
		if (cell.CompareNoCase("identifier") == 0)
		{
			labelColumn = int(column);
			continue;
		}
		for (const FString& word : SplitWords(cell))
		{
			if (word.CompareNoCase("default") == 0)
			{
				columns.Push({ int(column), default_table });
				hasDefault = true;
			}
			else if (word.Len() <= 3)
			{
				columns.Push({ int(column), PackCode(word.GetChars(), word.Len(), true) });
			}
		}
	}
	if (labelColumn < 0)
	{
		Printf("Skipping 'LANGUAGE' table without an identifier column.\n");
		return true;
	}

	for (unsigned i = 1; i < rows.Size(); i++)
	{
		const TArray<FString>& row = rows[i];
		const FString& filter = CellOrEmpty(row, filterColumn);
		if (!filter.IsEmpty())
		{
			bool accepted = false;
			for (const FString& word : SplitWords(filter))
			{
				if (FilterAccepts(word.GetChars()))
				{
					accepted = true;
					break;
				}
			}
			if (!accepted)
			{
				continue;
			}
		}
		FString labelText = CellOrEmpty(row, labelColumn);
		labelText.StripLeftRight();
		// Blank lines and rows without a label have nothing to store.
		if (labelText.IsEmpty())
		{
			continue;
		}
		FName label(labelText);
		if (hasDefault)
		{
			DeleteForLabel(sourceFile, label);
		}
		for (const Column& column : columns)
		{
			const FString& cell = CellOrEmpty(row, column.column);
			if (!cell.IsEmpty())
			{
				InsertString(sourceFile, column.languageId, label, cell);
			}
			else
			{
				DeleteString(column.languageId, label);
			}
		}
	}
	return true;
}

void FStringTable::LoadLanguage(int sourceFile, const char* text, size_t size)
{
	FScanner sc;
	sc.OpenMem("LANGUAGE", text, int(size));
	sc.SetCMode(true);

	TArray<uint32_t> languages;
	bool defaultSection = false;
	while (sc.GetString())
	{
		if (sc.Compare("["))
		{
			languages.Clear();
			defaultSection = false;
			for (;;)
			{
				sc.MustGetString();
				if (sc.Compare("]"))
				{
					break;
				}
				const size_t length = size_t(sc.TokenLength);
				if (length == 1 && sc.TokenText[0] == '*')
				{
					languages.Push(global_table);
				}
				else if (length == 1 && sc.TokenText[0] == '~')
				{
					sc.ScriptMessage("Deprecated option '~' found in language list");
				}
				else if (length == 7 && sc.Compare("default"))
				{
					languages.Push(default_table);
					defaultSection = true;
				}
				else if (length == 2 || length == 3)
				{
					// After a lone "*" or "default" a language code adds
					// nothing, so "[default enu]" fills the default table only.
					if (!(languages.Size() == 1 && (languages[0] == global_table || languages[0] == default_table)))
					{
						languages.Push(PackCode(sc.TokenText, length, true));
					}
				}
				else
				{
					sc.ScriptError("The language code must be 2 or 3 characters long.\n'%s' is %zu characters long.",
						sc.TokenText, length);
				}
			}
			continue;
		}

		if (languages.Size() == 0)
		{
			if (sc.isText())
			{
				sc.ScriptError("Found a string without a language specified.");
			}
			Printf("Skipping binary 'LANGUAGE' lump.\n");
			return;
		}

		bool store = true;
		if (sc.Compare("$"))
		{
			sc.MustGetStringName("ifgame");
			sc.MustGetStringName("(");
			sc.MustGetString();
			store = FilterAccepts(sc.TokenText);
			sc.MustGetStringName(")");
			sc.MustGetString();
		}

		FName label(sc.TokenText);
		sc.MustGetStringName("=");
		FString value;
		sc.MustGetString();
		do
		{
			const size_t length = ProcessEscapes(sc.TokenText);
			value.AppendCStrPart(sc.TokenText, length);
			sc.MustGetString();
		} while (!sc.Compare(";"));

		if (!store)
		{
			continue;
		}
		if (defaultSection)
		{
			// A newer archive's default text must not stay hidden behind an
			// older archive's translation.
			DeleteForLabel(sourceFile, label);
		}
		for (uint32_t languageId : languages)
		{
			InsertString(sourceFile, languageId, label, value);
		}
	}
}

//==========================================================================
// Text helpers
//==========================================================================

TArray<TArray<FString>> FStringTable::parseCSV(const char* text, size_t size)
{
	TArray<TArray<FString>> rows;
	TArray<FString> row;
	TArray<char> cell;
	bool quoted = false;

	auto finishCell = [&]() {
		cell.Push(0);
		const size_t length = ProcessEscapes(cell.Data());
		row.Push(FString(cell.Data(), strnlen(cell.Data(), length)));
		cell.Clear();
	};
	auto finishRow = [&]() {
		rows.Push(std::move(row));
		row = TArray<FString>();
	};

	for (size_t i = 0; i < size; i++)
	{
		const char c = text[i];
		if (c == '\r')
		{
			continue;
		}
		if (quoted)
		{
			if (c == '"')
			{
				size_t next = i + 1;
				while (next < size && text[next] == '\r')
				{
					next++;
				}
				if (next < size && text[next] == '"')
				{
					cell.Push('"');
					i = next;
				}
				else
				{
					quoted = false;
				}
			}
			else
			{
				cell.Push(c);
			}
			continue;
		}
		if (c == ',')
		{
			finishCell();
		}
		else if (c == '\n')
		{
			finishCell();
			finishRow();
		}
		else if (c == '"')
		{
			// A quote opens quoting only at the start of a cell; elsewhere
			// it is dropped.
			if (cell.Size() == 0)
			{
				quoted = true;
			}
		}
		else
		{
			cell.Push(c);
		}
	}
	if (cell.Size() > 0 || row.Size() > 0)
	{
		finishCell();
		finishRow();
	}
	return rows;
}

size_t FStringTable::ProcessEscapes(char* text)
{
	char* out = text;
	const char* in = text;
	while (*in != 0)
	{
		const char c = *in++;
		if (c != '\\')
		{
			*out++ = c;
			continue;
		}
		const char escaped = *in;
		if (escaped == 0)
		{
			// A backslash at the very end stands for nothing.
			break;
		}
		in++;
		switch (escaped)
		{
		case '\r':
			if (*in == '\n')
			{
				in++;
			}
			break;
		case '\n':
			break;
		case 'c':
			*out++ = '\x1c';
			break;
		case 'n':
			*out++ = '\n';
			break;
		case 'r':
			*out++ = '\r';
			break;
		case 't':
			*out++ = '\t';
			break;
		case 'x':
		{
			int value = 0;
			for (int digits = 0; digits < 2 && isxdigit(uint8_t(*in)); digits++, in++)
			{
				const char digit = *in;
				value = value * 16 + (isdigit(uint8_t(digit)) ? digit - '0' : (tolower(uint8_t(digit)) - 'a' + 10));
			}
			if (value != 0)
			{
				*out++ = char(value);
			}
			break;
		}
		default:
			*out++ = escaped;
			break;
		}
	}
	*out = 0;
	return size_t(out - text);
}
