// Console script files and the program's "+" words: the input is read as an
// exec file (its "exec" lines may name the same file again), its pull-ins are
// gathered, and its words are taken as a program command line.

#include <string>
#include <vector>

#include "console/command_line.h"
#include "console/exec_file.h"
#include "utility/arguments.h"
#include "utility/engine_errors.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::string path = fuzzsupport::WriteScratch("fuzz.cfg", data, size);
	FExecList* exec = nullptr;
	try
	{
		exec = C_ParseExecFile(path.c_str(), exec);
	}
	catch (const CRecoverableError&)
	{
	}
	std::vector<std::string> wads;
	if (exec != nullptr) exec->AddPullins(wads, nullptr);

	// The same text as the program's arguments.
	std::string text(reinterpret_cast<const char*>(data), size);
	text = text.c_str();
	FCommandLine words(text.c_str(), false);
	FArgs arguments;
	arguments.AppendArg("velmor");
	std::vector<FString> list;
	for (int i = 0; i < words.argc(); i++)
	{
		arguments.AppendArg(words[i]);
		list.push_back(words[i]);
	}
	FArgs* saved = Args;
	Args = &arguments;
	try
	{
		exec = C_ParseCmdLineParams(exec);
		if (exec != nullptr) C_SearchForPullins(exec, path.c_str(), words);
	}
	catch (const CRecoverableError&)
	{
	}
	Args = saved;
	if (!list.empty())
	{
		FString joined = BuildString(int(list.size()), list.data());
		FCommandLine split(joined.GetChars(), false);
		split.argc();
	}
	delete exec;
	return 0;
}
