#pragma once
// The runs of the recording specials and of those whose families are not
// built yet, as the tests of their callers see them: a case installs RecordSpecialRun as the
// dispatch's hook and reads SpecialRuns; each run answers SpecialResult.

#include "simulation/specials/actions/specials.h"
#include "utility/tarray.h"

namespace testsupport
{

// The two numbers no special owns whose runs reach the dispatch's hook: the
// tests that follow which lines and things run their specials use them.
constexpr int RecordedSpecial = 108;
constexpr int OtherRecordedSpecial = 122;

struct FSpecialRun
{
	int special;
	line_t* line;
	AActor* activator;
	bool backSide;
	int args[5];
};
inline TArray<FSpecialRun> SpecialRuns;
inline int SpecialResult = 0;

inline int RecordSpecialRun(int special, line_t* line, AActor* activator, bool backSide, const int args[5])
{
	SpecialRuns.Push({ special, line, activator, backSide, { args[0], args[1], args[2], args[3], args[4] } });
	return SpecialResult;
}

// Records from construction to destruction.
struct SpecialRunRecording
{
	SpecialRunRecording()
	{
		SpecialRuns.Clear();
		SpecialResult = 0;
		RecordedSpecialHook = RecordSpecialRun;
	}
	~SpecialRunRecording()
	{
		RecordedSpecialHook = nullptr;
		SpecialRuns.Clear();
	}
};

}
