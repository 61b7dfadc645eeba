// Fills the actors' calls into the scene: a new camera must not be
// interpolated from where the previous one looked, and scripts that change
// an actor's models (and savegames that name them) find models and skins in
// the scene's model list.

#include "models/model.h"
#include "render/scene/view_setup.h"
#include "simulation/actors/natives/native_services.h"

namespace
{

int FindActorModel(const char* path, const char* modelFile)
{
	return FindModel(path, modelFile);
}

int LoadActorSkin(const char* path, const char* skinFile)
{
	const FTextureID skin = LoadSkin(path, skinFile);
	return skin.isValid() ? skin.GetIndex() : 0;
}

bool ModelIdentity(int modelID, FString* path, FString* modelFile)
{
	if (modelID < 0 || unsigned(modelID) >= ModelList.Size() || ModelList[unsigned(modelID)] == nullptr) return false;
	const FModel* model = ModelList[unsigned(modelID)];
	*path = model->path;
	*modelFile = model->fileName;
	return true;
}

struct InstallActorViewHooks
{
	InstallActorViewHooks()
	{
		ActorNativeServices.ClearPastViewer = R_ClearPastViewer;
		ActorNativeServices.FindModel = FindActorModel;
		ActorNativeServices.LoadSkin = LoadActorSkin;
		ActorNativeServices.ModelIdentity = ModelIdentity;
	}
} installActorViewHooks;

} // namespace
