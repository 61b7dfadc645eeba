#include "multiplayer/service_discovery.h"

std::string DescribeServiceError(const ServiceError& error)
{
	return "[\"code\": " + std::to_string(error.code) + "] (" + error.text + ")";
}
