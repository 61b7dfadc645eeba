#pragma once
// Exit codes of the child processes of death tests: the child reports which
// of its checks failed, so the parent's expectation names the fault.

namespace testsupport
{

enum ChildResult
{
	Passed = 0,
	WrongMessage = 10,
	NotThrown = 11,
	StateNotSet = 12,
	WroteOutput = 13,
	WrongLog = 14,
};

}
