#include "models/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "filesystem/filesystem.h"
#include "models/model_formats.h"
#include "models/model_draw_target.h"
#include "models/voxels.h"
#include "utility/printf.h"

TArray<FModel*> ModelList;

namespace
{
// Deletes the models at exit; declared after the list, so it goes first.
struct ModelListOwner
{
	~ModelListOwner() { ClearModelList(); }
} modelListOwner;

int PackComponent(float value)
{
	const float scaled = std::trunc(value * 512.0f);
	// NaN from a damaged file packs as 0.
	if (!(scaled > -512.0f))
	{
		return scaled <= -512.0f ? -512 : 0;
	}
	return int(std::min(scaled, 511.0f));
}

bool EndsWith(const FString& text, const char* suffix)
{
	const size_t length = strlen(suffix);
	return text.Len() >= length && strcmp(text.GetChars() + text.Len() - length, suffix) == 0;
}

// The _d.3d/_a.3d companion of name exists.
bool CompanionExists(const FString& name, const char* from, const char* to)
{
	FString companion = name;
	companion.Substitute(from, to);
	return fileSystem.CheckNumForFullName(companion.GetChars()) >= 0;
}
}

uint32_t FModelVertex::PackNormal(float nx, float ny, float nz)
{
	const uint32_t x = uint32_t(PackComponent(nx)) & 1023;
	const uint32_t y = uint32_t(PackComponent(ny)) & 1023;
	const uint32_t z = uint32_t(PackComponent(nz)) & 1023;
	return x | y << 10 | z << 20;
}

FModel::~FModel()
{
	DestroyVertexBuffer();
}

void FModel::DestroyVertexBuffer()
{
	for (IModelVertexBuffer*& buffer : vertexBuffers)
	{
		delete buffer;
		buffer = nullptr;
	}
}

void FModel::SetVertexBuffer(int type, IModelVertexBuffer* buffer)
{
	if (type < 0 || type >= NumRendererTypes)
	{
		delete buffer;
		return;
	}
	delete vertexBuffers[type];
	vertexBuffers[type] = buffer;
}

bool FModel::HasVertexBuffer(FModelRenderer* renderer) const
{
	// A renderer without a slot gets no buffer built.
	const int type = renderer->GetRendererType();
	return type < 0 || type >= NumRendererTypes || vertexBuffers[type] != nullptr;
}

FGameTexture* FModel::SkinTexture(FTextureID id)
{
	return id.isValid() ? TexMan.GetTranslatedGameTexture(id) : nullptr;
}

void FModel::MarkSkin(uint8_t* hitlist, FTextureID id)
{
	if (hitlist != nullptr && id.isValid() && id.GetIndex() < TexMan.NumTextures())
	{
		hitlist[id.GetIndex()] |= 2;
	}
}

void modelfile::ReportCorrupt(int lump)
{
	Printf(PRINT_HIGH, "LoadModel: Model '%s' is corrupt\n", fileSystem.GetFileFullName(lump, false));
}

FTextureID LoadSkin(const char* path, const char* fn)
{
	FString buffer;
	buffer.Format("%s%s", path != nullptr ? path : "", fn != nullptr ? fn : "");
	int texlump = fileSystem.CheckNumForFullName(buffer.GetChars());
	if (texlump < 0)
	{
		// Skins are often converted to another picture format without the
		// definitions being changed: any of these stands in.
		const char* dot = strrchr(buffer.GetChars(), '.');
		const char* slash = strrchr(buffer.GetChars(), '/');
		if (dot != nullptr && (slash == nullptr || dot > slash))
		{
			buffer.Truncate(size_t(dot - buffer.GetChars()));
		}
		for (const char* extension : {".png", ".jpg", ".tga", ".pcx"})
		{
			FString candidate = buffer + extension;
			texlump = std::max(texlump, fileSystem.CheckNumForFullName(candidate.GetChars()));
		}
	}
	const char* name = texlump >= 0 ? fileSystem.GetFileFullName(texlump, false) : (fn != nullptr ? fn : "");
	return TexMan.CheckForTexture(name, TexUse_Any, TexLookup_AnyUseType | TexLookup_PathLookup);
}

int FindModel(const char* path, const char* modelfile, bool)
{
	FString fullname;
	if (path != nullptr && path[0] != 0)
	{
		fullname.Format("%s%s", path, modelfile);
	}
	else
	{
		fullname = modelfile != nullptr ? modelfile : "";
	}
	const int lump = fileSystem.CheckNumForFullName(fullname.GetChars());
	if (lump < 0)
	{
		Printf(PRINT_HIGH, "FindModel: '%s' not found\n", fullname.GetChars());
		return -1;
	}
	for (unsigned i = 0; i < ModelList.Size(); i++)
	{
		if (ModelList[i]->fullName.CompareNoCase(fullname) == 0)
		{
			return int(i);
		}
	}
	const int64_t length = fileSystem.FileLength(lump);
	if (length >= (int64_t(1) << 31))
	{
		Printf(PRINT_HIGH, "LoadModel: File to large: '%s'\n", fullname.GetChars());
		return -1;
	}
	const FileSys::FileData data = fileSystem.ReadFile(lump);
	const auto* bytes = reinterpret_cast<const char*>(data.bytes());
	const int size = int(data.size());

	std::unique_ptr<FModel> model;
	if (EndsWith(fullname, "_d.3d"))
	{
		if (CompanionExists(fullname, "_d.3d", "_a.3d")) model = std::make_unique<FUE1Model>();
	}
	else if (EndsWith(fullname, "_a.3d"))
	{
		if (CompanionExists(fullname, "_a.3d", "_d.3d")) model = std::make_unique<FUE1Model>();
	}
	else if (EndsWith(fullname, ".obj"))
	{
		model = std::make_unique<FOBJModel>();
	}
	// A file too short for a magic is not of that format.
	if (model == nullptr && size >= 4)
	{
		if (memcmp(bytes, "DMDM", 4) == 0)
			model = std::make_unique<FDMDModel>();
		else if (memcmp(bytes, "IDP2", 4) == 0)
			model = std::make_unique<FMD2Model>();
		else if (memcmp(bytes, "IDP3", 4) == 0)
			model = std::make_unique<FMD3Model>();
	}
	if (model == nullptr && size >= 16 && memcmp(bytes, "INTERQUAKEMODEL", 16) == 0)
	{
		model = std::make_unique<IQMModel>();
	}

	if (model == nullptr)
	{
		FVoxel* voxel = R_LoadKVX(lump);
		if (voxel == nullptr)
		{
			Printf(PRINT_HIGH, "LoadModel: Unknown model format in '%s'\n", fullname.GetChars());
			return -1;
		}
		model = std::make_unique<FVoxelModel>(voxel, true);
	}
	else if (!model->Load(path, lump, bytes, size))
	{
		return -1;
	}
	model->fullName = fullname;
	model->path = path != nullptr ? path : "";
	model->fileName = modelfile != nullptr ? modelfile : "";
	ModelList.Push(model.release());
	return int(ModelList.Size() - 1);
}

bool ModelIdentity(int modelID, FString* path, FString* modelFile)
{
	if (modelID < 0 || unsigned(modelID) >= ModelList.Size() || ModelList[unsigned(modelID)] == nullptr)
	{
		return false;
	}
	const FModel* model = ModelList[unsigned(modelID)];
	*path = model->path;
	*modelFile = model->fileName;
	return true;
}

void FlushModels()
{
	for (int i = int(ModelList.Size()) - 1; i >= 0; i--)
	{
		ModelList[unsigned(i)]->DestroyVertexBuffer();
	}
}

void ClearModelList()
{
	for (FModel* model : ModelList)
	{
		delete model;
	}
	ModelList.Clear();
}
