#pragma once
// Announcing a hosted game on the local network, so that players nearby
// see it, with the base game and add-ons they need, in their multiplayer
// sheet. One publisher for the process; the engine starts it when it waits
// for guests and stops it when the network start-up is over.

#include <memory>
#include <string>

#include "multiplayer/service_discovery.h"

class LauncherViewModel;

class BonjourServicePublisher final : private ServiceAnnouncer::Listener
{
public:
	// Announces as serviceName through the announcer.
	BonjourServicePublisher(std::unique_ptr<ServiceAnnouncer> announcer, std::string serviceName);

	// Announces serviceName on the port, with the launcher's selection as
	// its TXT record. An earlier announcement is withdrawn first, so that
	// only one is ever live. Nothing but the record is offered: peers join
	// through the engine's own UDP port.
	void startPublishingWithPort(int port);
	// Withdraws the announcement; nothing before the first start.
	void stopPublishing();
	bool isPublishing() const { return publishing; }
	int publishedPort() const { return port; }

	const std::string& serviceName() const { return name; }
	void setServiceName(std::string newName) { name = std::move(newName); }
	// Read at every start; set by the launcher just before the engine runs,
	// and the launcher's model lives as long as the process.
	LauncherViewModel* launcherVM() const { return viewModel; }
	void setLauncherVM(LauncherViewModel* model) { viewModel = model; }

	// Over the Avahi daemon on the main run loop, named by the setting
	// device_name.
	static BonjourServicePublisher& shared();

private:
	void announcementPublished(const std::string& publishedName, const std::string& hostName, int publishedPort) override;
	void announcementFailed(const ServiceError& error) override;

	std::unique_ptr<ServiceAnnouncer> announcer;
	std::string name;
	LauncherViewModel* viewModel = nullptr;
	bool publishing = false;
	int port = 0;
};
