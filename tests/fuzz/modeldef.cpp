// MODELDEF lumps: the input up to its first zero byte is the text of the
// lump, the rest the model file "models/m.md3" it may name. The definitions
// are read for the actor class "Thing" and the sprites TROO and PLAY, then
// every record is looked up and drawn through a renderer that checks each
// draw against the buffer the model built.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/actor_world.h"
#include "fuzz/checking_model_renderer.h"
#include "fuzz/fuzz_support.h"
#include "models/models.h"
#include "render/scene/model_drawing.h"
#include "models/voxels.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "world/sprites.h"

namespace
{

PClassActor* ThingClass()
{
	static PClassActor* thing = [] {
		PClassActor* actor = fuzzsupport::StartActorWorld();
		std::atexit([] {
			AllActorClasses.Clear();
			fuzzsupport::FreeTypeRegistry();
		});
		return fuzzsupport::DeriveActorClass("Thing", actor);
	}();
	return thing;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	PClassActor* thing = ThingClass();
	const auto [text, model] = fuzzsupport::SplitAtZero(data, size);
	const std::filesystem::path folder = fuzzsupport::ScratchFolder() / "modeldef";
	std::error_code ignored;
	std::filesystem::remove_all(folder, ignored);
	std::filesystem::create_directories(folder / "models", ignored);
	fuzzsupport::WriteScratch("modeldef/modeldef.txt", text.data(), text.size());
	fuzzsupport::WriteScratch("modeldef/models/m.md3", model.data(), model.size());
	std::vector<std::string> names = { folder.string() };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	TexMan.Init();
	ResetSpriteTable();
	GetSpriteIndex("TROO");
	GetSpriteIndex("PLAY");
	try
	{
		InitModels();
	}
	catch (const CRecoverableError&)
	{
	}
	fuzzsupport::CheckingRenderer renderer;
	// The class's defaults stand in for an actor: drawing only reads it.
	AActor* mobj = GetDefaultByType(thing);
	for (const FSpriteModelFrame& record : SpriteModelFrameList)
	{
		FSpriteModelFrame* found = FindModelFrame(thing, record.sprite, record.frame, false);
		if (found != nullptr)
		{
			RenderModel(&renderer, 0, 0, 0, found, mobj, 0.5);
		}
	}
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
	InitModels();
	GetDefaultByType(thing)->HasModel = 0;
	ResetSpriteTable();
	fileSystem.DeleteAll();
	return 0;
}
