#pragma once
// A log of the requests the wall processing leaves for after the traversal
// (the missing upper and lower textures the render hacks fill in), kept only
// when a test installs one: the running program leaves WallRequestLog null.

#include <mutex>
#include <string>
#include <vector>

struct FWallRequest
{
	std::string name;
	// The seg's index, or -1.
	int seg;
	// What else identifies the call (a plane, a sector number), or -1.
	int value;
};

// The traversal worker and the main thread may append at the same time.
class FWallRequestLog
{
public:
	void Add(const FWallRequest& call)
	{
		std::lock_guard<std::mutex> guard(lock);
		calls.push_back(call);
	}
	std::vector<FWallRequest> Calls() const
	{
		std::lock_guard<std::mutex> guard(lock);
		return calls;
	}
	int Count(const std::string& name) const
	{
		std::lock_guard<std::mutex> guard(lock);
		int count = 0;
		for (const FWallRequest& call : calls) count += call.name == name;
		return count;
	}
	void Clear()
	{
		std::lock_guard<std::mutex> guard(lock);
		calls.clear();
	}

private:
	mutable std::mutex lock;
	std::vector<FWallRequest> calls;
};

extern FWallRequestLog* WallRequestLog;

inline void LogWallRequest(const char* name, int seg, int value)
{
	if (WallRequestLog != nullptr) WallRequestLog->Add({name, seg, value});
}
