#include "multiplayer/announcement.h"

#include <cstdio>

BonjourServicePublisher& BonjourServicePublisher::shared()
{
	static BonjourServicePublisher publisher;
	return publisher;
}

void BonjourServicePublisher::startPublishingWithPort(int newPort)
{
	publishing = true;
	port = newPort;
	printf("Announcing the hosted game on port %d\n", newPort);
}

void BonjourServicePublisher::stopPublishing()
{
	if (publishing)
		printf("Announcement of the hosted game stopped\n");
	publishing = false;
}
