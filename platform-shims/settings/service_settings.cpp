#include "settings/service_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utility/user_paths.h"

namespace
{

// A settings file is a dozen lines; anything this large is not one.
constexpr off_t LargestFile = 1 << 20;

void Report(const std::string& line)
{
	std::fputs(("Settings: " + line + "\n").c_str(), stdout);
	std::fflush(stdout);
}

std::string_view Trimmed(std::string_view text)
{
	const auto first = text.find_first_not_of(" \t\r");
	if (first == std::string_view::npos)
		return {};
	const auto last = text.find_last_not_of(" \t\r");
	return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitList(std::string_view text)
{
	std::vector<std::string> parts;
	while (true)
	{
		const size_t comma = text.find(',');
		const std::string_view part = Trimmed(text.substr(0, comma));
		if (!part.empty())
			parts.emplace_back(part);
		if (comma == std::string_view::npos)
			return parts;
		text.remove_prefix(comma + 1);
	}
}

std::string HostName()
{
	char name[256] = {};
	if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
		return "localhost";
	return name;
}

std::string ModeText(mode_t mode)
{
	char text[8];
	snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
	return text;
}

// The file's bytes, and whether it is private to this user; nothing (after a
// message unless it is simply missing) when it cannot be read.
bool ReadSettingsFile(const std::string& path, std::string& text, struct stat& info)
{
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
	{
		if (errno != ENOENT)
			Report("cannot read " + path + ": " + strerror(errno) + "; every service is unconfigured");
		return false;
	}
	// The checks look at the file that was opened, not at whatever the name
	// points to a moment later.
	bool good = fstat(fd, &info) == 0;
	if (!good)
		Report("cannot read " + path + ": " + strerror(errno) + "; every service is unconfigured");
	else if (!S_ISREG(info.st_mode) || info.st_size > LargestFile)
	{
		Report(path + " is not a settings file of at most 1 MiB; every service is unconfigured");
		good = false;
	}
	char buffer[4096];
	while (good)
	{
		const ssize_t got = read(fd, buffer, sizeof buffer);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
		{
			Report("cannot read " + path + ": " + strerror(errno) + "; every service is unconfigured");
			good = false;
		}
		else if (got == 0)
			break;
		else
			text.append(buffer, size_t(got));
		if (text.size() > size_t(LargestFile))
		{
			Report(path + " is not a settings file of at most 1 MiB; every service is unconfigured");
			good = false;
		}
	}
	close(fd);
	return good;
}

}

ServiceSettings ServiceSettings::load(const std::string& path)
{
	ServiceSettings settings;
	std::string text;
	struct stat info = {};
	if (!ReadSettingsFile(path, text, info))
	{
		settings.deviceName = HostName();
		return settings;
	}
	const bool privateFile = info.st_uid == geteuid() && (info.st_mode & 077) == 0;

	std::string username, password;
	bool namesCredentials = false;
	std::set<std::string, std::less<>> reportedKeys;
	std::string_view rest = text;
	if (rest.starts_with("\xEF\xBB\xBF"))
		rest.remove_prefix(3);
	for (int lineNumber = 1; !rest.empty(); lineNumber++)
	{
		const size_t end = rest.find('\n');
		const std::string_view line = Trimmed(rest.substr(0, end));
		rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
		if (line.empty() || line.front() == '#')
			continue;
		const size_t equals = line.find('=');
		if (equals == std::string_view::npos)
		{
			Report(path + ":" + std::to_string(lineNumber) + ": a line without \"=\" is skipped");
			continue;
		}
		const std::string_view key = Trimmed(line.substr(0, equals));
		const std::string value(Trimmed(line.substr(equals + 1)));
		if (key == "registry.base_url")
			settings.registryBaseURL = value;
		else if (key == "vpn.subnet_prefix")
			settings.vpnSubnetPrefix = value;
		else if (key == "vpn.interface_patterns")
			settings.vpnInterfacePatterns = SplitList(value);
		else if (key == "vpnconfig.url")
			settings.vpnConfigURL = value;
		else if (key == "vpnconfig.username")
		{
			username = value;
			namesCredentials = true;
		}
		else if (key == "vpnconfig.password")
		{
			password = value;
			namesCredentials = true;
		}
		else if (key == "vpnapp.url")
			settings.vpnAppURL = value;
		else if (key == "status.url")
			settings.statusURL = value;
		else if (key == "tls.ca_file")
			settings.tlsCAFile = value;
		else if (key == "device_name")
			settings.deviceName = value;
		else if (key.empty())
			Report(path + ":" + std::to_string(lineNumber) + ": a line without a key is skipped");
		else if (reportedKeys.insert(std::string(key)).second)
			Report(path + ": unknown key \"" + std::string(key) + "\"");
	}
	if (privateFile)
	{
		settings.vpnConfigUsername = std::move(username);
		settings.vpnConfigPassword = std::move(password);
	}
	else if (namesCredentials)
	{
		const std::string owner = info.st_uid == geteuid() ? "" : ", belongs to another user";
		Report(path + " has mode " + ModeText(info.st_mode) + owner +
			": the VPN configuration credentials in it are ignored until only its owner, you, may read it (chmod 600)");
	}
	if (settings.deviceName.empty())
		settings.deviceName = HostName();
	return settings;
}

std::string ServiceSettings::standardPath()
{
	const std::string configuration = M_GetConfigPath(false).GetChars();
	const size_t slash = configuration.rfind('/');
	return slash == std::string::npos ? "mirel-services.ini"
									  : configuration.substr(0, slash + 1) + "mirel-services.ini";
}

const ServiceSettings& ServiceSettings::shared()
{
	static const ServiceSettings settings = load(standardPath());
	return settings;
}
