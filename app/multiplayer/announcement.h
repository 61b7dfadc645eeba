#pragma once
// Announcing a hosted game to players looking for one. Without a discovery
// service on this platform the announcement is only logged.

class BonjourServicePublisher
{
public:
	void startPublishingWithPort(int port);
	void stopPublishing();
	bool isPublishing() const { return publishing; }
	int publishedPort() const { return port; }

	static BonjourServicePublisher& shared();

private:
	bool publishing = false;
	int port = 0;
};
