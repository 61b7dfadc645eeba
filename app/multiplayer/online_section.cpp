#include "multiplayer/online_section.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "multiplayer/url_opener.h"
#include "utility/user_paths.h"

namespace
{

std::string SystemError(const std::string& what)
{
	return what + ": " + strerror(errno);
}

// The folder, made when missing, and made private when it is ours; the
// reason it cannot hold the configuration otherwise.
std::string PrepareFolder(const std::string& folder)
{
	if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
		return SystemError("cannot create " + folder);
	struct stat info = {};
	if (lstat(folder.c_str(), &info) != 0)
		return SystemError("cannot examine " + folder);
	if (!S_ISDIR(info.st_mode))
		return folder + " is not a folder";
	if (info.st_uid != getuid())
		return folder + " belongs to another user";
	if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
		return SystemError("cannot make " + folder + " private");
	return {};
}

bool WriteAll(int fd, std::string_view text)
{
	while (!text.empty())
	{
		const ssize_t written = write(fd, text.data(), text.size());
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return false;
		text.remove_prefix(size_t(written));
	}
	return true;
}

}

bool IsValidUTF8(std::string_view text)
{
	size_t at = 0;
	while (at < text.size())
	{
		const auto byte = static_cast<unsigned char>(text[at]);
		if (byte < 0x80)
		{
			++at;
			continue;
		}
		size_t length = 0;
		uint32_t codePoint = 0;
		if ((byte & 0xE0) == 0xC0)
			length = 2, codePoint = byte & 0x1F;
		else if ((byte & 0xF0) == 0xE0)
			length = 3, codePoint = byte & 0x0F;
		else if ((byte & 0xF8) == 0xF0)
			length = 4, codePoint = byte & 0x07;
		else
			return false;
		if (at + length > text.size())
			return false;
		for (size_t i = 1; i < length; ++i)
		{
			const auto next = static_cast<unsigned char>(text[at + i]);
			if ((next & 0xC0) != 0x80)
				return false;
			codePoint = (codePoint << 6) | (next & 0x3F);
		}
		static constexpr uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
		if (codePoint < Smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
			return false;
		at += length;
	}
	return true;
}

std::string LocalDateStamp()
{
	const time_t now = time(nullptr);
	struct tm local = {};
	localtime_r(&now, &local);
	char text[16] = {};
	strftime(text, sizeof text, "%Y%m%d", &local);
	return text;
}

SavedConfiguration SaveVPNConfiguration(const std::string& folder, const std::string& date, std::string_view text)
{
	SavedConfiguration saved;
	if (folder.empty())
	{
		saved.error = "no data folder";
		return saved;
	}
	if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string::npos)
	{
		saved.error = "no date for the file name";
		return saved;
	}
	saved.error = PrepareFolder(folder);
	if (!saved.error.empty())
		return saved;
	std::string temporary = folder + "/.Mirel-WireGuard-XXXXXX";
	// mkstemp makes a new file of mode 0600 that nobody else could have
	// placed there; the rename then replaces the day's file whole.
	const int fd = mkostemp(temporary.data(), O_CLOEXEC);
	if (fd < 0)
	{
		saved.error = SystemError("cannot create a file in " + folder);
		return saved;
	}
	const bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
	const std::string writeError = written ? std::string() : SystemError("cannot write " + temporary);
	if (close(fd) != 0 && written)
	{
		saved.error = SystemError("cannot write " + temporary);
		unlink(temporary.c_str());
		return saved;
	}
	if (!written)
	{
		saved.error = writeError;
		unlink(temporary.c_str());
		return saved;
	}
	const std::string path = folder + "/Mirel-WireGuard-" + date + ".conf";
	if (rename(temporary.c_str(), path.c_str()) != 0)
	{
		saved.error = SystemError("cannot save " + path);
		unlink(temporary.c_str());
		return saved;
	}
	saved.path = path;
	return saved;
}

std::shared_ptr<OnlineMultiplayerSection> OnlineMultiplayerSection::make(Environment environment,
	std::shared_ptr<CentralRegistryClient> registry, std::shared_ptr<MultiplayerStatusManager> statusManager)
{
	return std::shared_ptr<OnlineMultiplayerSection>(
		new OnlineMultiplayerSection(std::move(environment), std::move(registry), std::move(statusManager)));
}

std::shared_ptr<OnlineMultiplayerSection> OnlineMultiplayerSection::make(
	std::shared_ptr<CentralRegistryClient> registry, std::shared_ptr<MultiplayerStatusManager> statusManager)
{
	Environment environment;
	environment.settings = ServiceSettings::shared();
	environment.loop = &RunLoop::main();
	environment.http = &HttpClient::shared();
	const FString data = M_GetDocumentsPath();
	if (data.IsNotEmpty())
		environment.configurationFolder = std::string(data.GetChars()) + "vpn";
	return make(std::move(environment), std::move(registry), std::move(statusManager));
}

OnlineMultiplayerSection::OnlineMultiplayerSection(Environment environment,
	std::shared_ptr<CentralRegistryClient> registry, std::shared_ptr<MultiplayerStatusManager> statusManager)
	: registry(std::move(registry)), statusManager(std::move(statusManager)), environment(std::move(environment))
{
	if (!this->environment.dateStamp)
		this->environment.dateStamp = LocalDateStamp;
	if (!this->environment.openURL)
		this->environment.openURL = [](const std::string& url) { return OpenHTTPSURL(url); };
}

bool OnlineMultiplayerSection::onlineAvailable() const
{
	const auto& status = statusManager->status.get();
	return status && status->mpAvailable;
}

SectionHeader OnlineMultiplayerSection::header() const
{
	SectionHeader header;
	if (!onlineAvailable())
		header.statusText = "Unavailable";
	else if (registry->isVPNConnected.get())
		header.statusText = "Connected", header.color = StatusColor::green;
	else
		header.statusText = "Not Connected";
	return header;
}

OnlineMultiplayerSection::ListArea OnlineMultiplayerSection::listArea() const
{
	if (!registry->isVPNConnected.get())
		return ListArea::connectPrompt;
	if (registry->availableGames.get().empty())
		return ListArea::noGames;
	return ListArea::games;
}

std::string OnlineMultiplayerSection::listAreaText() const
{
	switch (listArea())
	{
	case ListArea::connectPrompt:
		return ConnectPromptText;
	case ListArea::noGames:
		return NoGamesText;
	case ListArea::games:
		break;
	}
	return {};
}

void OnlineMultiplayerSection::openVPNApp()
{
	environment.openURL(environment.settings.vpnAppURL.empty() ? VPNInstallPageURL : environment.settings.vpnAppURL);
}

void OnlineMultiplayerSection::downloadVPNConfiguration()
{
	wireGuardConfigError.set(std::nullopt);
	HttpRequest request;
	request.url = environment.settings.vpnConfigURL;
	request.scheme = HttpRequest::Scheme::https;
	request.timeout = 60;
	request.caFile = environment.settings.tlsCAFile;
	if (!environment.settings.vpnConfigUsername.empty() || !environment.settings.vpnConfigPassword.empty())
		request.credentials = environment.settings.vpnConfigUsername + ":" + environment.settings.vpnConfigPassword;
	std::weak_ptr<OnlineMultiplayerSection> weak = weak_from_this();
	environment.http->send(std::move(request), *environment.loop, [weak](HttpResponse response) {
		if (auto section = weak.lock())
			section->handleVPNConfigurationReply(std::move(response));
	});
}

void OnlineMultiplayerSection::handleVPNConfigurationReply(HttpResponse response)
{
	if (!response.transferred())
	{
		wireGuardConfigError.set("Download failed: " + response.error);
		return;
	}
	if (!response.succeeded())
	{
		wireGuardConfigError.set("Server error: " + std::to_string(response.status));
		return;
	}
	if (response.body.empty())
	{
		wireGuardConfigError.set("No data received");
		return;
	}
	if (!IsValidUTF8(response.body))
	{
		wireGuardConfigError.set("Invalid configuration data");
		return;
	}
	const SavedConfiguration saved =
		SaveVPNConfiguration(environment.configurationFolder, environment.dateStamp(), response.body);
	if (!saved.error.empty())
	{
		wireGuardConfigError.set("Failed to save configuration: " + saved.error);
		return;
	}
	sharedConfigurationPath.set(saved.path);
}
