#pragma once
// A record of the calls that reach the scene's pieces still in their least
// form (the sky's wall pieces, portal drawing, wall decals, dynamic lights
// on surfaces): tests install a log to see what the finished pieces will be
// asked for; the running program leaves UnbuiltSceneCalls null.

#include <mutex>
#include <string>
#include <vector>

struct FUnbuiltSceneCall
{
	std::string name;
	// The seg's index, or -1.
	int seg;
	// What else identifies the call (a plane, a sector number), or -1.
	int value;
};

// The traversal worker and the main thread may append at the same time.
class FUnbuiltSceneCalls
{
public:
	void Add(const FUnbuiltSceneCall& call)
	{
		std::lock_guard<std::mutex> guard(lock);
		calls.push_back(call);
	}
	std::vector<FUnbuiltSceneCall> Calls() const
	{
		std::lock_guard<std::mutex> guard(lock);
		return calls;
	}
	int Count(const std::string& name) const
	{
		std::lock_guard<std::mutex> guard(lock);
		int count = 0;
		for (const FUnbuiltSceneCall& call : calls) count += call.name == name;
		return count;
	}
	void Clear()
	{
		std::lock_guard<std::mutex> guard(lock);
		calls.clear();
	}

private:
	mutable std::mutex lock;
	std::vector<FUnbuiltSceneCall> calls;
};

extern FUnbuiltSceneCalls* UnbuiltSceneCalls;

inline void LogUnbuiltSceneCall(const char* name, int seg, int value)
{
	if (UnbuiltSceneCalls != nullptr) UnbuiltSceneCalls->Add({name, seg, value});
}
