#include "utility/version.h"

#include "velmor_gitinfo.h"

const char* GetGitDescription()
{
	return VELMOR_GIT_DESCRIPTION;
}

const char* GetGitHash()
{
	return VELMOR_GIT_HASH;
}

const char* GetGitTime()
{
	return VELMOR_GIT_TIME;
}

const char* GetVersionString()
{
	return VELMOR_GIT_DESCRIPTION;
}
