#include "world/user_info.h"

FUserInfo::~FUserInfo()
{
	Clear();
}

void FUserInfo::Clear()
{
	for (auto& pair : map)
	{
		delete pair.Value;
	}
	map.Clear();
}

void FUserInfo::TransferFrom(FUserInfo& other)
{
	if (&other == this)
	{
		return;
	}
	Clear();
	map.Swap(other.map);
	player = other.player;
	other.player = -1;
}
