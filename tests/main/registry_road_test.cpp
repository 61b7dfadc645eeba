// The engine's host start and end reach the game registry's client through
// the bridge and the application's side.

#include <gtest/gtest.h>

#include "multiplayer/central_registry_client.h"
#include "platform/app_bridge.h"

namespace
{

TEST(RegistryRoad, HostStartPublishesAndHostEndUnregisters)
{
	CentralRegistryClient& registry = CentralRegistryClient::shared();
	const std::string address = registry.baseURL;
	testing::internal::CaptureStdout();
	IOS_StartBonjourService(5029);
	std::string said = testing::internal::GetCapturedStdout();
	EXPECT_NE(said.find("Registry: Starting to publish game on port 5029\n"), std::string::npos) << said;
	// No registry is set up here, so no VPN was asked for.
	EXPECT_NE(said.find("Registry: no registry address configured\n"), std::string::npos) << said;
	EXPECT_EQ(said.find("VPN"), std::string::npos) << said;

	// A game registered earlier is taken off the list when hosting ends;
	// here the registry has no address, so nothing goes out.
	registry.gameID = "5B4A0C6E-0000-4000-8000-000000000001";
	registry.baseURL.clear();
	testing::internal::CaptureStdout();
	IOS_StopBonjourService();
	said = testing::internal::GetCapturedStdout();
	EXPECT_NE(said.find("Registry: Unregistering game with ID: 5B4A0C6E-0000-4000-8000-000000000001\n"
						"Registry: no registry address configured\n"),
		std::string::npos)
		<< said;
	registry.gameID.reset();
	registry.baseURL = address;
}

}
