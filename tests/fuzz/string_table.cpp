// The string tables: the first byte picks the reader (LANGUAGE text, the
// spreadsheet form, LMACROS), the rest is the lump. Lookups then walk every
// label the lump defined, in each language's order.

#include <string>

#include "utility/string_table.h"
#include "utility/engine_errors.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size < 1) return 0;
	const char* text = reinterpret_cast<const char*>(data + 1);
	const size_t length = size - 1;
	FStringTable table;
	try
	{
		switch (data[0] % 4)
		{
		case 0: table.LoadLanguage(1, text, length); break;
		case 1:
			if (!table.ParseLanguageCSV(1, text, length)) table.LoadLanguage(1, text, length);
			break;
		case 2:
			table.readMacros(text, length);
			table.ParseLanguageCSV(2, text, length);
			break;
		default: FStringTable::parseCSV(text, length); break;
		}
	}
	catch (const CRecoverableError&)
	{
	}
	static const char* const languages[] = { "auto", "en", "enu", "fr", "default", "" };
	for (const char* language : languages)
	{
		table.UpdateLanguage(language);
		TArray<FName> labels;
		for (auto& tablePair : table.languageTables)
		{
			for (auto& pair : tablePair.Value) labels.Push(pair.Key);
		}
		for (FName label : labels)
		{
			const char* found = table.CheckString(label.GetChars());
			table.GetString(label.GetChars());
			for (int gender = -1; gender < 4; gender++) table.CheckString(label.GetChars(), nullptr, gender);
			if (found != nullptr) table.MatchDefaultString(label.GetChars(), found);
		}
	}
	std::string copy(text, length);
	copy = copy.c_str();
	FStringTable::ProcessEscapes(copy.data());
	return 0;
}
