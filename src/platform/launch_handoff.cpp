#include "platform/launch_handoff.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{

// A vector of separately allocated, zero-terminated copies, ended by a null
// entry as the process's own argv is.
class FOwnedArguments
{
public:
	FOwnedArguments() = default;
	FOwnedArguments(const FOwnedArguments&) = delete;
	FOwnedArguments& operator=(const FOwnedArguments&) = delete;
	~FOwnedArguments() { Clear(); }

	// False, with nothing kept, when an allocation fails.
	bool Build(const char* programPath, const std::vector<std::string>& words, void* (*allocate)(size_t))
	{
		Clear();
		const size_t count = words.size() + 1;
		Vector = static_cast<char**>(allocate((count + 1) * sizeof(char*)));
		if (Vector == nullptr)
		{
			return false;
		}
		memset(Vector, 0, (count + 1) * sizeof(char*));
		Count = int(count);
		if (!Copy(0, programPath, strlen(programPath), allocate))
		{
			Clear();
			return false;
		}
		for (size_t i = 0; i < words.size(); i++)
		{
			if (!Copy(i + 1, words[i].c_str(), words[i].size(), allocate))
			{
				Clear();
				return false;
			}
		}
		return true;
	}

	void Swap(FOwnedArguments& other)
	{
		std::swap(Vector, other.Vector);
		std::swap(Count, other.Count);
	}

	int Count = 0;
	char** Vector = nullptr;

private:
	bool Copy(size_t index, const char* text, size_t length, void* (*allocate)(size_t))
	{
		char* copy = static_cast<char*>(allocate(length + 1));
		if (copy == nullptr)
		{
			return false;
		}
		memcpy(copy, text, length);
		copy[length] = '\0';
		Vector[index] = copy;
		return true;
	}

	void Clear()
	{
		if (Vector != nullptr)
		{
			for (int i = 0; i < Count; i++)
			{
				free(Vector[i]);
			}
			free(Vector);
		}
		Vector = nullptr;
		Count = 0;
	}
};

struct FMainArgumentState
{
	int ProcessCount = 0;
	char** ProcessVector = nullptr;
	FOwnedArguments HandedOff;
	bool StartRequested = false;
};

FMainArgumentState& MainArgumentState()
{
	static FMainArgumentState state;
	return state;
}

}

void I_SaveMainArguments(int argc, char** argv)
{
	FMainArgumentState& state = MainArgumentState();
	state.ProcessCount = argc;
	state.ProcessVector = argv;
	FOwnedArguments none;
	state.HandedOff.Swap(none);
	state.StartRequested = false;
}

bool startSDLMainWithArgs(const std::vector<std::string>& words, void* (*allocate)(size_t))
{
	FMainArgumentState& state = MainArgumentState();
	if (allocate == nullptr)
	{
		allocate = &malloc;
	}
	const char* programPath = state.ProcessCount > 0 && state.ProcessVector != nullptr &&
		state.ProcessVector[0] != nullptr ? state.ProcessVector[0] : "";
	// The engine entry reads every entry of its vector: one that could not be
	// copied must not reach it as a null, so a failed copy keeps the previous
	// vector whole and starts nothing.
	FOwnedArguments built;
	if (!built.Build(programPath, words, allocate))
	{
		fputs("Could not allocate memory for incoming arguments\n", stderr);
		return false;
	}
	state.HandedOff.Swap(built);
	state.StartRequested = true;
	return true;
}

FMainArguments I_MainArguments()
{
	const FMainArgumentState& state = MainArgumentState();
	if (state.StartRequested)
	{
		return { state.HandedOff.Count, state.HandedOff.Vector, true };
	}
	return { state.ProcessCount, state.ProcessVector, false };
}
