#include "multiplayer/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "multiplayer/http_client.h"

extern char** environ;

bool OpenHTTPSURL(const std::string& url, const std::string& program)
{
	if (URLScheme(url) != "https" || url.size() <= 8)
		return false;
	// Blanks and control characters belong in no address; an opener could
	// read them as its own options or lines.
	for (const char c : url)
		if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
			return false;
	std::string name = program;
	std::string address = url;
	char* arguments[] = {name.data(), address.data(), nullptr};
	pid_t child = 0;
	if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
		return false;
	// The opener hands the page over and ends; its status is collected so
	// that it leaves no zombie behind.
	std::thread([child]() {
		int status = 0;
		waitpid(child, &status, 0);
	}).detach();
	return true;
}
