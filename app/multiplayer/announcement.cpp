#include "multiplayer/announcement.h"

#include <cstdio>

#include "multiplayer/avahi_discovery.h"
#include "runloop/run_loop.h"
#include "settings/service_settings.h"
#include "shared/diagnostics.h"

BonjourServicePublisher::BonjourServicePublisher(std::unique_ptr<ServiceAnnouncer> announcer, std::string serviceName)
	: announcer(std::move(announcer)), name(std::move(serviceName))
{
}

BonjourServicePublisher& BonjourServicePublisher::shared()
{
	static BonjourServicePublisher publisher(
		std::make_unique<AvahiServiceAnnouncer>(RunLoop::main()), ServiceSettings::shared().deviceName);
	return publisher;
}

void BonjourServicePublisher::startPublishingWithPort(int newPort)
{
	// A record left live would show guests a game that no longer waits.
	announcer->withdraw();
	publishing = true;
	port = newPort;
	AnnouncementRequest request;
	request.name = name;
	request.port = newPort;
	request.txtRecord = AnnouncementTXTRecord(viewModel);
	announcer->announce(request, *this);
}

void BonjourServicePublisher::stopPublishing()
{
	if (!publishing)
		return;
	announcer->withdraw();
	publishing = false;
}

void BonjourServicePublisher::announcementPublished(
	const std::string& publishedName, const std::string& hostName, int publishedPort)
{
	LauncherLog("Service published: " + publishedName + " at " + (hostName.empty() ? "unknown host" : hostName) +
		":" + std::to_string(publishedPort));
}

void BonjourServicePublisher::announcementFailed(const ServiceError& error)
{
	LauncherLog("Failed to publish service: " + DescribeServiceError(error));
}
