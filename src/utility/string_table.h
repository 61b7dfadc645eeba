#pragma once
// The table of user-visible texts in every language the loaded data supplies.
//
// LANGUAGE lumps define texts under labels, in the classic sectioned form or
// as a comma-separated table; LMACROS lumps supply text macros. A label is
// looked up along an order of language tables chosen by the `language`
// setting; a label without a text answers with the label itself. Every text
// has four variants, chosen by a gender index.

#include <cstddef>
#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

// A language id packs a code of up to three characters, the first in the
// lowest byte.
constexpr uint32_t MakeLanguageId(char c0, char c1, char c2 = 0)
{
	return uint32_t(uint8_t(c0)) | uint32_t(uint8_t(c1)) << 8 | uint32_t(uint8_t(c2)) << 16;
}

// The table filled from "default" sections and columns.
constexpr uint32_t default_table = MakeLanguageId('*', '*');
// The override table of sections that list "*"; it outranks every language.
constexpr uint32_t global_table = MakeLanguageId('*', 0);
// The replacement table that the DeHackEd loader fills; it outranks all.
constexpr uint32_t dehacked_table = MakeLanguageId('*', '*', '*');
// The language of the settings "auto", "" and anything not 2 or 3 long.
constexpr uint32_t english_table = MakeLanguageId('e', 'n', 'u');

constexpr int StringVariants = 4;

struct StringEntry
{
	// Index of the archive whose lump defined the text; later archives have
	// higher numbers.
	int sourceFile = 0;
	FString variants[StringVariants];
};

class StringMap : public TMap<FName, StringEntry>
{
public:
	// The label of the first entry, in storage order, whose variant 0 equals
	// the text case-insensitively; null when none does.
	const char* MatchString(const char* text) const;
};

struct MacroText
{
	FString variants[StringVariants];
};

class FStringTable
{
public:
	// Reads every LMACROS and LANGUAGE lump of a lump directory (global
	// namespace, lump order), then selects the language. The directory is a
	// parameter of the template so that this library names no file-system
	// type: FileSys::FileSystem, or anything with its FindLump, ReadTextFile
	// and GetFileContainer.
	template<class LumpDirectory>
	void LoadStrings(LumpDirectory& files, const char* language);
	// Selects the lookup order for the setting; null keeps the stored one.
	void UpdateLanguage(const char* language);

	// The text of a label (without its leading "$") along the lookup order,
	// following "$$" references; null when there is none. tableFound, when
	// given, receives the id of the table that held the (last) text. A gender
	// of -1 means defaultVariant; others outside 0..3 mean 0.
	const char* CheckString(const char* name, uint32_t* tableFound = nullptr, int gender = -1) const;
	// The text of a label, or the label itself.
	const char* GetString(const char* name) const;
	// The text of one table, without following references.
	const char* GetLanguageString(const char* name, uint32_t languageId, int gender = -1) const;
	// True when the default, override or replacement table has the label.
	bool exists(const char* name) const;
	// True while the content still begins like the label's default text (up
	// to the content's first line break or tab).
	bool MatchDefaultString(const char* name, const char* content) const;

	void InsertString(int sourceFile, uint32_t languageId, FName label, const FString& text);
	void DeleteString(uint32_t languageId, FName label);
	// Removes the label from every table whose text came from an older archive.
	void DeleteForLabel(int sourceFile, FName label);

	// The lump readers, public for the loaders of other definition lumps.
	void readMacros(const char* text, size_t size);
	bool ParseLanguageCSV(int sourceFile, const char* text, size_t size);
	void LoadLanguage(int sourceFile, const char* text, size_t size);
	static TArray<TArray<FString>> parseCSV(const char* text, size_t size);
	// Rewrites backslash escapes of a zero-terminated text in place and
	// returns the new length.
	static size_t ProcessEscapes(char* text);

	const FString& GetLanguageName() const { return languageName; }
	// The ids of the lookup order, highest rank first.
	TArray<uint32_t> GetLookupOrder() const;

private:
	FString languageName;
	TMap<FName, MacroText> macros;

public:
	// Owns every entry. The DeHackEd loader merges its replacements into the
	// dehacked_table and then calls UpdateLanguage(nullptr).
	TMap<uint32_t, StringMap> languageTables;

private:
	struct LookupEntry
	{
		uint32_t languageId;
		StringMap* table;
	};
	// Valid until languageTables changes; every loader ends with UpdateLanguage.
	TArray<LookupEntry> lookupOrder;

public:
	// The gender index a caller's -1 stands for; the main loop keeps it at the
	// console player's gender.
	int defaultVariant = 0;
};

extern FStringTable LocalStrings;

template<class LumpDirectory>
void FStringTable::LoadStrings(LumpDirectory& files, const char* language)
{
	languageTables.Clear();
	lookupOrder.Clear();

	int lastLump = 0;
	int lump;
	// Through the directory's text reader, which refuses a lump larger than
	// a text may be by its declared size, before any of it is read or
	// inflated: a 1 GiB LANGUAGE in a 7z took 3.1 GB and was read.
	while ((lump = files.FindLump("LMACROS", &lastLump)) != -1)
	{
		const auto data = files.ReadTextFile(lump);
		readMacros(data.string(), size_t(data.size()));
	}

	lastLump = 0;
	while ((lump = files.FindLump("LANGUAGE", &lastLump)) != -1)
	{
		const auto data = files.ReadTextFile(lump);
		const int sourceFile = files.GetFileContainer(lump);
		if (!ParseLanguageCSV(sourceFile, data.string(), size_t(data.size())))
		{
			LoadLanguage(sourceFile, data.string(), size_t(data.size()));
		}
	}
	UpdateLanguage(language);
	macros.Clear();
}
