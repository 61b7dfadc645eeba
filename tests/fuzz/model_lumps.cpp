// Model files: the first byte picks the file name (and so the format
// sniffing), the rest is the file. For the _d.3d/_a.3d pair the next two
// bytes give the data file's length and the animation file follows it. The
// model is loaded from a folder, built into a buffer in memory and drawn.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/checking_model_renderer.h"
#include "fuzz/fuzz_support.h"
#include "models/model.h"
#include "render/scene/model_renderer.h"
#include "models/voxels.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

namespace
{
const char* const ModelLumpNames[] = {"m.md2", "m.dmd", "m.md3", "m.obj", "m_d.3d", "m.iqm", "m.kvx", "m.bin"};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size < 1) return 0;
	const std::string name = ModelLumpNames[data[0] % 8];
	const std::filesystem::path folder = fuzzsupport::ScratchFolder() / "models";
	std::error_code ignored;
	std::filesystem::remove_all(folder, ignored);
	std::filesystem::create_directories(folder, ignored);
	const uint8_t* file = data + 1;
	size_t length = size - 1;
	if (name == "m_d.3d" && length >= 2)
	{
		const size_t dataLength = std::min<size_t>(size_t(file[0] | file[1] << 8), length - 2);
		fuzzsupport::WriteScratch("models/m_d.3d", file + 2, dataLength);
		fuzzsupport::WriteScratch("models/m_a.3d", file + 2 + dataLength, length - 2 - dataLength);
	}
	else
	{
		fuzzsupport::WriteScratch("models/" + name, file, length);
	}
	std::vector<std::string> names = {folder.string()};
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	TexMan.Init();
	try
	{
		const int index = FindModel("", name.c_str());
		if (index >= 0)
		{
			FModel* model = ModelList[unsigned(index)];
			fuzzsupport::CheckingRenderer renderer;
			model->BuildVertexBuffer(&renderer);
			FTextureID skins[MD3_MAX_SURFACES];
			for (int frame = -1; frame < 3; frame++)
			{
				model->RenderFrame(&renderer, TexMan.GetGameTexture(FTextureID(1)), frame, frame + 1, 0.5,
					FTranslationID(), skins, 0);
			}
			ModelAnimFrameInterp to;
			to.frame1 = 0;
			to.frame2 = 1;
			to.inter = 0.5f;
			const ModelAnimFrame precalculated = model->PrecalculateFrame(ModelAnimFrame(to), to, 0.5f, nullptr);
			model->CalculateBones(precalculated, to, 0.5f, nullptr);
			model->FindFrame("frame:1");
		}
	}
	catch (const CRecoverableError&)
	{
	}
	ClearModelList();
	VOX_ClearVoxels();
	fileSystem.DeleteAll();
	return 0;
}
