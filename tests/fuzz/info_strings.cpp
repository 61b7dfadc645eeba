// Info strings as they arrive from peers, demos and older savegames: the
// input is read as one or more strings (long or compact form), then the
// variables are written out again in both forms and the backup taken for
// demos is restored.

#include <vector>

#include "console/cvar_info.h"
#include "console/cvars.h"
#include "fuzz/fuzz_support.h"

namespace
{

// The variables a peer may set, one of each type; they live for the whole
// run and get their defaults back before each input.
struct PeerVariables
{
	PeerVariables()
	{
		using namespace CVarFlags;
		integer = new FIntCVar("fuzz_is_int", 1, ServerInfo);
		text = new FStringCVar("fuzz_is_string", "two", ServerInfo);
		number = new FFloatCVar("fuzz_is_float", 3.5f, ServerInfo);
		flag = new FBoolCVar("fuzz_is_bool", true, ServerInfo);
		demo = new FIntCVar("fuzz_is_demo", 5, DemoSaved);
	}
	~PeerVariables()
	{
		delete integer;
		delete text;
		delete number;
		delete flag;
		delete demo;
	}
	void Reset()
	{
		for (FBaseCVar* variable : { (FBaseCVar*)integer, (FBaseCVar*)text, (FBaseCVar*)number, (FBaseCVar*)flag,
				 (FBaseCVar*)demo })
			variable->ResetToDefault();
	}
	FIntCVar* integer;
	FStringCVar* text;
	FFloatCVar* number;
	FBoolCVar* flag;
	FIntCVar* demo;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static PeerVariables variables;
	variables.Reset();

	// A private copy that ends exactly where the input ends, so that reading
	// one byte too far is seen.
	std::vector<uint8_t> buffer(data, data + size);
	uint8_t* cursor = buffer.data();
	const uint8_t* end = buffer.data() + buffer.size();
	C_BackupCVars();
	while (cursor < end)
	{
		uint8_t* before = cursor;
		C_ReadCVars(&cursor, end);
		if (cursor == before) cursor++;
	}
	FString compact = C_GetMassCVarString(CompactInfoFilter, true);
	FString full = C_GetMassCVarString(LongInfoFilter, false);

	// What was written reads back.
	std::vector<uint8_t> written(compact.GetChars(), compact.GetChars() + compact.Len() + 1);
	cursor = written.data();
	C_ReadCVars(&cursor, written.data() + written.size());
	C_RestoreCVars();
	C_ForgetCVars();
	return 0;
}
