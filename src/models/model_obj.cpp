#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "filesystem/filesystem.h"
#include "models/model_formats.h"
#include "models/model_draw_target.h"
#include "utility/printf.h"
#include "utility/scanner.h"

using namespace modelfile;

namespace
{
int ReadIndex(const char* text)
{
	const long value = strtol(text, nullptr, 10);
	return value > INT_MAX ? INT_MAX : value < -INT_MAX ? -INT_MAX : int(value);
}

// The scanner has no OBJ rules: slashes in face sides would start comments
// and "#" would not. Face sides become single tokens with "$" between their
// parts, and comments become the scanner's own; the material paths of
// "usemtl" lines keep their slashes.
std::string PrepareText(const char* buffer, int length)
{
	std::string text(buffer, size_t(length));
	std::vector<std::pair<size_t, std::string>> materialLines;
	for (size_t at = text.find("\nusemtl"); at != std::string::npos; at = text.find("\nusemtl", at + 1))
	{
		const size_t start = at + 1;
		size_t end = text.find('\n', start);
		if (end == std::string::npos) end = text.size();
		std::string line = text.substr(start, end - start);
		if (line.find('/') != std::string::npos)
		{
			materialLines.emplace_back(start, std::move(line));
		}
	}
	for (char& c : text)
	{
		if (c == '/') c = '$';
	}
	for (const auto& [start, line] : materialLines)
	{
		text.replace(start, line.size(), line);
	}
	for (size_t i = 0; i < text.size(); i++)
	{
		if (text[i] != '#') continue;
		if (i + 1 < text.size() && text[i + 1] == '\n')
		{
			// The comment is empty: the next line is not part of it.
			text[i] = ' ';
		}
		else
		{
			text[i] = '/';
			if (i + 1 < text.size()) text[++i] = '/';
		}
	}
	return text;
}
}

int FOBJModel::ResolveIndex(int origIndex, FaceElement el)
{
	if (origIndex > 0) return origIndex - 1;
	if (origIndex == 0) return -1;
	const unsigned size = el == ElemVertex ? verts.Size() : el == ElemUV ? uvs.Size() : norms.Size();
	return int(int64_t(origIndex) + size);
}

bool FOBJModel::ParseFaceSide(FScanner& sc, const FString& sideText, OBJFace& face, int sidx)
{
	OBJFaceSide& side = face.sides[sidx];
	if (sideText.IndexOf(separator) < 0)
	{
		side.vertref = ResolveIndex(ReadIndex(sideText.GetChars()), ElemVertex);
		side.normref = -1;
		side.uvref = -1;
		hasMissingNormals = true;
		return true;
	}
	const TArray<FString, FString> parts = sideText.Split(separator, FString::KeepEmpty);
	if (parts[0].IsEmpty())
	{
		sc.ScriptError("Vertex reference is not optional!");
	}
	side.vertref = ResolveIndex(ReadIndex(parts[0].GetChars()), ElemVertex);
	side.uvref = parts.Size() > 1 && !parts[1].IsEmpty() ? ResolveIndex(ReadIndex(parts[1].GetChars()), ElemUV) : -1;
	if (parts.Size() == 3 && !parts[2].IsEmpty())
	{
		side.normref = ResolveIndex(ReadIndex(parts[2].GetChars()), ElemNormal);
	}
	else
	{
		side.normref = -1;
		hasMissingNormals = true;
	}
	return true;
}

void FOBJModel::FinishSurface(OBJSurface& surface)
{
	surface.numFaces = faces.Size() - surface.faceStart;
	surfaces.Push(std::move(surface));
}

bool FOBJModel::Load(const char* path, int lumpnum, const char* buffer, int length)
{
	const std::string text = PrepareText(buffer, length);
	FString name;
	name.Format("%s:%s", fileSystem.GetResourceFileName(fileSystem.GetFileContainer(lumpnum)),
		fileSystem.GetFileFullName(lumpnum, false));
	FScanner sc;
	sc.OpenMem(name.GetChars(), text.data(), int(text.size()));

	OBJSurface current;
	bool started = false;
	uint32_t smoothGroup = 0;
	while (sc.GetString())
	{
		if (sc.Compare("v") || sc.Compare("vn"))
		{
			TVector3<float> value;
			const bool normal = sc.Compare("vn");
			sc.MustGetFloat();
			value.X = float(sc.Float);
			sc.MustGetFloat();
			value.Y = float(sc.Float);
			sc.MustGetFloat();
			value.Z = float(sc.Float);
			(normal ? norms : verts).Push(value);
		}
		else if (sc.Compare("vt"))
		{
			TVector2<float> value;
			sc.MustGetFloat();
			value.X = float(sc.Float);
			sc.MustGetFloat();
			value.Y = float(sc.Float);
			uvs.Push(value);
		}
		else if (sc.Compare("usemtl"))
		{
			sc.MustGetString();
			const FString material = sc.TokenText;
			FTextureID skin = LoadSkin("", material.GetChars());
			if (!skin.isValid())
			{
				skin = LoadSkin(path, material.GetChars());
			}
			if (!skin.isValid())
			{
				sc.ScriptMessage("Material %s (#%u) not found.", material.GetChars(), surfaces.Size());
			}
			if (!started)
			{
				started = true;
				current.faceStart = faces.Size();
			}
			else if (faces.Size() > current.faceStart)
			{
				FinishSurface(current);
				current = OBJSurface();
				current.faceStart = faces.Size();
			}
			current.skin = skin;
			started = true;
		}
		else if (sc.Compare("f"))
		{
			OBJFace face;
			for (int i = 0; i < 3; i++)
			{
				sc.MustGetString();
				if (!ParseFaceSide(sc, FString(sc.TokenText), face, i)) return false;
			}
			face.sideCount = 3;
			if (sc.GetString())
			{
				const char first = sc.TokenText[0];
				if (!sc.Compare("f") && (first == '-' || (first >= '0' && first <= '9')))
				{
					if (!ParseFaceSide(sc, FString(sc.TokenText), face, 3)) return false;
					face.sideCount = 4;
				}
				else
				{
					sc.UnGet();
				}
			}
			face.smoothGroup = smoothGroup;
			faces.Push(face);
		}
		else if (sc.Compare("s"))
		{
			sc.MustGetString();
			if (sc.Compare("off"))
			{
				smoothGroup = 0;
			}
			else
			{
				sc.UnGet();
				sc.MustGetNumber();
				smoothGroup = uint32_t(sc.Number);
				if (smoothGroup != 0) hasSmoothGroups = true;
			}
		}
	}
	sc.Close();
	if (!started)
	{
		current.skin = LoadSkin("", "-NOFLAT-");
		current.faceStart = 0;
	}
	FinishSurface(current);
	multiSurface = surfaces.Size() > 1;
	if (uvs.Size() == 0)
	{
		uvs.Push({0, 0});
	}

	int64_t vertexCount = 0;
	for (OBJFace& face : faces)
	{
		vertexCount += (face.sideCount - 2) * 3;
		for (uint32_t i = 0; i < face.sideCount; i++)
		{
			OBJFaceSide& side = face.sides[i];
			if (side.vertref < 0 || unsigned(side.vertref) >= verts.Size())
			{
				ReportCorrupt(lumpnum);
				return false;
			}
			if (side.normref >= 0 && unsigned(side.normref) >= norms.Size())
			{
				// A normal that is not there is computed like a missing one.
				side.normref = -1;
				hasMissingNormals = true;
			}
		}
	}
	if (vertexCount > MaxVertices)
	{
		ReportCorrupt(lumpnum);
		return false;
	}
	return true;
}

void FOBJModel::TriangulateQuad(const OBJFace& quad, OBJFace* tris)
{
	static const int corners[2][3] = {{0, 1, 3}, {1, 2, 3}};
	for (int t = 0; t < 2; t++)
	{
		tris[t].sideCount = 3;
		tris[t].smoothGroup = quad.smoothGroup;
		for (int c = 0; c < 3; c++)
		{
			tris[t].sides[c] = quad.sides[corners[t][c]];
		}
	}
}

void FOBJModel::ConstructSurfaceTris(OBJSurface& surf)
{
	unsigned numTris = 0;
	for (unsigned i = 0; i < surf.numFaces; i++)
	{
		numTris += faces[surf.faceStart + i].sideCount - 2;
	}
	surf.numTris = numTris;
	surf.tris.Resize(numTris);
	unsigned written = 0;
	for (unsigned i = 0; i < surf.numFaces; i++)
	{
		const OBJFace& face = faces[surf.faceStart + i];
		if (face.sideCount == 3)
		{
			surf.tris[written] = face;
			written++;
		}
		else
		{
			TriangulateQuad(face, &surf.tris[written]);
			written += 2;
		}
		DPrintf(4, "Smooth group: %d\n", int(surf.tris[written - 1].smoothGroup));
	}
}

void FOBJModel::AddVertFaces()
{
	verFaces.Reset();
	verFaces.Resize(verts.Size());
	for (unsigned s = 0; s < surfaces.Size(); s++)
	{
		for (unsigned t = 0; t < surfaces[s].numTris; t++)
		{
			const OBJFace& tri = surfaces[s].tris[t];
			for (uint32_t l = 0; l < tri.sideCount; l++)
			{
				verFaces[unsigned(tri.sides[l].vertref)].Push({s, t});
			}
		}
	}
}

TVector3<float> FOBJModel::CalculateNormalFlat(unsigned surfIdx, unsigned triIdx)
{
	const OBJFace& tri = surfaces[surfIdx].tris[triIdx];
	const TVector3<float>& p0 = verts[unsigned(tri.sides[0].vertref)];
	const TVector3<float>& p1 = verts[unsigned(tri.sides[1].vertref)];
	const TVector3<float>& p2 = verts[unsigned(tri.sides[2].vertref)];
	TVector3<float> normal = (p1 - p0) ^ (p2 - p0);
	normal.Z = -normal.Z;
	return normal;
}

TVector3<float> FOBJModel::CalculateNormalFlat(OBJTriRef otr)
{
	return CalculateNormalFlat(otr.surf, otr.tri);
}

TVector3<float> FOBJModel::CalculateNormalSmooth(unsigned vidx, unsigned smoothGroup)
{
	TVector3<float> sum = {0, 0, 0};
	unsigned count = 0;
	if (vidx < verFaces.Size())
	{
		for (const OBJTriRef& ref : verFaces[vidx])
		{
			if (surfaces[ref.surf].tris[ref.tri].smoothGroup == smoothGroup)
			{
				sum += CalculateNormalFlat(ref);
				count++;
			}
		}
	}
	return count > 0 ? sum / float(count) : sum;
}

void FOBJModel::BuildVertexBuffer(FModelRenderer* renderer)
{
	if (HasVertexBuffer(renderer))
	{
		return;
	}
	unsigned vbufsize = 0;
	for (OBJSurface& surf : surfaces)
	{
		ConstructSurfaceTris(surf);
		surf.vbStart = vbufsize;
		vbufsize += surf.numTris * 3;
	}
	if (hasMissingNormals && hasSmoothGroups)
	{
		AddVertFaces();
	}
	IModelVertexBuffer* buffer = renderer->CreateVertexBuffer(false, true);
	SetVertexBuffer(renderer->GetRendererType(), buffer);
	FModelVertex* vertices = buffer->LockVertexBuffer(vbufsize);
	for (unsigned s = 0; s < surfaces.Size(); s++)
	{
		OBJSurface& surf = surfaces[s];
		for (unsigned t = 0; t < surf.numTris && vertices != nullptr; t++)
		{
			const OBJFace& tri = surf.tris[t];
			// The file winds the other way.
			for (int side = 2; side >= 0; side--)
			{
				const OBJFaceSide& corner = tri.sides[side];
				FModelVertex& vertex = vertices[surf.vbStart + t * 3 + unsigned(2 - side)];
				const TVector3<float>& position = verts[unsigned(corner.vertref)];
				const TVector2<float>& uv =
					corner.uvref >= 0 && unsigned(corner.uvref) < uvs.Size() ? uvs[unsigned(corner.uvref)] : uvs[0];
				vertex.Set(position.X, position.Y, -position.Z, uv.X, 1.0f - uv.Y);
				memset(vertex.boneselector, 0, 4);
				memset(vertex.boneweight, 0, 4);
				TVector3<float> normal;
				if (corner.normref >= 0 && unsigned(corner.normref) < norms.Size())
				{
					normal = norms[unsigned(corner.normref)];
					normal.Z = -normal.Z;
				}
				else if (tri.smoothGroup != 0)
				{
					normal = CalculateNormalSmooth(unsigned(corner.vertref), tri.smoothGroup);
				}
				else
				{
					normal = CalculateNormalFlat(s, t);
				}
				vertex.SetNormal(normal.X, normal.Y, normal.Z);
			}
		}
	}
	// A smooth normal reads the triangles of every surface sharing the
	// vertex, later surfaces' and earlier ones': none go before all are done.
	for (OBJSurface& surf : surfaces)
	{
		surf.tris.Reset();
	}
	verFaces.Reset();
	buffer->UnlockVertexBuffer();
}

int FOBJModel::FindFrame(const char*, bool nodefault)
{
	return nodefault ? -3 : 0;
}

void FOBJModel::RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frameno, int frameno2, double,
	FTranslationID translation, const FTextureID* surfaceskinids, int)
{
	if (frameno < 0 || frameno2 < 0)
	{
		return;
	}
	for (unsigned i = 0; i < surfaces.Size(); i++)
	{
		const OBJSurface& surf = surfaces[i];
		FGameTexture* userSkin = skin;
		if (userSkin == nullptr)
		{
			if (surfaceskinids != nullptr && i < MD3_MAX_SURFACES && surfaceskinids[i].isValid())
			{
				userSkin = SkinTexture(surfaceskinids[i]);
			}
			else if (surf.skin.isValid())
			{
				userSkin = SkinTexture(surf.skin);
			}
			if (userSkin == nullptr)
			{
				continue;
			}
		}
		renderer->SetMaterial(userSkin, false, translation);
		renderer->SetupFrame(this, surf.vbStart, surf.vbStart, surf.numTris * 3, -1);
		renderer->DrawArrays(0, int(surf.numTris * 3));
	}
}

void FOBJModel::AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids)
{
	for (unsigned i = 0; i < surfaces.Size(); i++)
	{
		if (surfaceskinids != nullptr && i < MD3_MAX_SURFACES && surfaceskinids[i].isValid())
		{
			MarkSkin(hitlist, surfaceskinids[i]);
			return;
		}
		MarkSkin(hitlist, surfaces[i].skin);
	}
}
