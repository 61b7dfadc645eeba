#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "draw2d/frame_buffer.h"
#include "filesystem/filesystem.h"
#include "draw2d/bone_buffer.h"
#include "models/model_formats.h"
#include "models/model_draw_target.h"
#include "utility/printf.h"

using namespace modelfile;

namespace
{
constexpr uint32_t IQM_POSITION = 0;
constexpr uint32_t IQM_TEXCOORD = 1;
constexpr uint32_t IQM_NORMAL = 2;
constexpr uint32_t IQM_BLENDINDEXES = 4;
constexpr uint32_t IQM_BLENDWEIGHTS = 5;
constexpr uint32_t IQM_UBYTE = 1;
constexpr uint32_t IQM_INT = 4;
constexpr uint32_t IQM_FLOAT = 7;
constexpr int64_t IQMHeaderSize = 124;
constexpr uint32_t MaxTextSize = 1u << 28;

struct IQMReadErrorException
{
};

FVector4 UnitQuaternion(const FVector4& q)
{
	const float length = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W);
	return length > 0 ? FVector4(q.X / length, q.Y / length, q.Z / length, q.W / length) : q;
}

int ChannelCount(uint32_t mask)
{
	int count = 0;
	for (int c = 0; c < 10; c++) count += (mask >> c) & 1;
	return count;
}

// The bytes one vertex of an array takes; 0 for a format no loader reads.
int64_t VertexArrayStride(const IQMModel::IQMVertexArray& array)
{
	switch (array.Type)
	{
	case IQM_POSITION:
	case IQM_NORMAL:
		return array.Format == IQM_FLOAT && array.Size == 3 ? 12 : 0;
	case IQM_TEXCOORD:
		return array.Format == IQM_FLOAT && array.Size == 2 ? 8 : 0;
	case IQM_BLENDINDEXES:
		return array.Size != 4 ? 0 : array.Format == IQM_UBYTE ? 4 : array.Format == IQM_INT ? 16 : 0;
	case IQM_BLENDWEIGHTS:
		return array.Size != 4 ? 0 : array.Format == IQM_UBYTE ? 4 : array.Format == IQM_FLOAT ? 16 : 0;
	}
	return 0;
}

const char* UnsupportedFormatMessage(uint32_t type)
{
	switch (type)
	{
	case IQM_POSITION: return "Unsupported IQM_POSITION vertex format";
	case IQM_TEXCOORD: return "Unsupported IQM_TEXCOORD vertex format";
	case IQM_NORMAL: return "Unsupported IQM_NORMAL vertex format";
	case IQM_BLENDINDEXES: return "Unsupported IQM_BLENDINDEXES vertex format";
	case IQM_BLENDWEIGHTS: return "Unsupported IQM_BLENDWEIGHTS vertex format";
	}
	return nullptr;
}

VSMatrix JointMatrix(const TVector3<float>& translate, const FVector4& rotate, const TVector3<float>& scale)
{
	VSMatrix m;
	m.loadIdentity();
	m.translate(translate.X, translate.Y, translate.Z);
	m.multQuaternion(rotate);
	m.scale(scale.X, scale.Y, scale.Z);
	return m;
}

VSMatrix Multiply(VSMatrix a, const VSMatrix& b)
{
	a.multMatrix(b);
	return a;
}
}

// Reads little-endian values; every read past the end throws.
class IQMModel::FileReader
{
public:
	FileReader(const uint8_t* buffer, int64_t length) : buffer(buffer), length(length) {}

	uint32_t ReadUInt32() { return Read32(Take(4)); }
	int32_t ReadInt32() { return int32_t(ReadUInt32()); }
	float ReadFloat() { return modelfile::ReadFloat(Take(4)); }
	uint8_t ReadUInt8() { return *Take(1); }
	uint16_t ReadUInt16() { return Read16(Take(2)); }
	void Read(void* out, int64_t size) { memcpy(out, Take(size), size_t(size)); }
	void SeekTo(int64_t newPosition)
	{
		if (newPosition < 0 || newPosition > length) throw IQMReadErrorException();
		position = newPosition;
	}
	int64_t Length() const { return length; }

private:
	const uint8_t* Take(int64_t size)
	{
		if (size > length - position) throw IQMReadErrorException();
		const uint8_t* at = buffer + position;
		position += size;
		return at;
	}

	const uint8_t* buffer;
	int64_t length;
	int64_t position = 0;
};

// What the steps of Load share: the reader, the header's counts and
// offsets, and the name table.
struct IQMModel::LoadState
{
	FileReader& reader;
	const char* buffer;
	int length;
	uint32_t num_text, ofs_text, num_meshes, ofs_meshes;
	uint32_t num_vertexarrays, num_vertexes, ofs_vertexarrays;
	uint32_t num_triangles, ofs_triangles, ofs_adjacency;
	uint32_t num_joints, ofs_joints, num_poses, ofs_poses;
	uint32_t num_anims, ofs_anims, num_frames, ofs_frames;
	uint32_t ofs_bounds;
	TArray<char> text;

	const char* Name(uint32_t offset) const
	{
		if (offset >= num_text) throw IQMReadErrorException();
		return &text[offset];
	}
};

bool IQMModel::Load(const char* path, int lumpnum, const char* buffer, int length)
{
	lumpNum = lumpnum;
	try
	{
		FileReader reader(reinterpret_cast<const uint8_t*>(buffer), length);
		char magic[16];
		reader.Read(magic, 16);
		if (memcmp(magic, "INTERQUAKEMODEL", 16) != 0) return false;
		if (reader.ReadUInt32() != 2) return false;
		uint32_t h[26];
		for (uint32_t& field : h) field = reader.ReadUInt32();
		// The header's fields in file order; 19, the count of frame channels,
		// is worked out from the poses instead.
		LoadState load{.reader = reader, .buffer = buffer, .length = length, .num_text = h[2], .ofs_text = h[3],
			.num_meshes = h[4], .ofs_meshes = h[5], .num_vertexarrays = h[6], .num_vertexes = h[7],
			.ofs_vertexarrays = h[8], .num_triangles = h[9], .ofs_triangles = h[10], .ofs_adjacency = h[11],
			.num_joints = h[12], .ofs_joints = h[13], .num_poses = h[14], .ofs_poses = h[15], .num_anims = h[16],
			.ofs_anims = h[17], .num_frames = h[18], .ofs_frames = h[20], .ofs_bounds = h[21], .text = {}};
		if (load.num_text == 0) return false;
		if (load.ofs_text > uint32_t(length) || load.num_text >= MaxTextSize ||
			int64_t(load.ofs_text) + load.num_text > length)
		{
			throw IQMReadErrorException();
		}
		if (!SectionsFit(load))
		{
			ReportCorrupt(lumpnum);
			return false;
		}

		load.text.Resize(load.num_text);
		reader.SeekTo(load.ofs_text);
		reader.Read(load.text.Data(), load.num_text);
		load.text[load.num_text - 1] = 0;

		Meshes.Resize(load.num_meshes);
		Triangles.Resize(load.num_triangles);
		Adjacency.Resize(load.num_triangles);
		Joints.Resize(load.num_joints);
		Poses.Resize(load.num_poses);
		Anims.Resize(load.num_anims);
		Bounds.Resize(load.num_frames);
		VertexArrays.Resize(load.num_vertexarrays);
		NumVertices = load.num_vertexes;

		if (!ReadMeshes(load, path) || !ReadTriangles(load) || !ReadJoints(load) || !ReadPoses(load))
		{
			ReportCorrupt(lumpnum);
			return false;
		}
		ReadAnims(load);
		BuildBindPose();
		ReadFrames(load);
		ReadBoundsAndVertexArrays(load);
		if (!VertexArraysFit(load))
		{
			ReportCorrupt(lumpnum);
			return false;
		}
	}
	catch (const IQMReadErrorException&)
	{
		return false;
	}
	return true;
}

bool IQMModel::SectionsFit(const LoadState& load)
{
	// Every section against the file before anything is sized by its
	// count.
	const int length = load.length;
	return Fits(load.ofs_meshes, load.num_meshes, 24, length) && Fits(load.ofs_triangles, load.num_triangles, 12, length) &&
		Fits(load.ofs_adjacency, load.num_triangles, 12, length) && Fits(load.ofs_joints, load.num_joints, 48, length) &&
		Fits(load.ofs_poses, load.num_poses, 88, length) && Fits(load.ofs_anims, load.num_anims, 20, length) &&
		Fits(load.ofs_bounds, load.num_frames, 32, length) &&
		Fits(load.ofs_vertexarrays, load.num_vertexarrays, 20, length) && int64_t(load.num_vertexes) <= MaxVertices &&
		int64_t(load.num_triangles) * 3 <= MaxVertices &&
		!(load.num_frames > 0 &&
			(load.num_poses != load.num_joints || int64_t(load.num_frames) * load.num_poses > MaxVertices));
}

bool IQMModel::ReadMeshes(LoadState& load, const char* path)
{
	FileReader& reader = load.reader;
	reader.SeekTo(load.ofs_meshes);
	for (IQMMesh& mesh : Meshes)
	{
		mesh.Name = load.Name(reader.ReadUInt32());
		mesh.Material = load.Name(reader.ReadUInt32());
		mesh.FirstVertex = reader.ReadUInt32();
		mesh.NumVertices = reader.ReadUInt32();
		mesh.FirstTriangle = reader.ReadUInt32();
		mesh.NumTriangles = reader.ReadUInt32();
		if (uint64_t(mesh.FirstVertex) + mesh.NumVertices > load.num_vertexes ||
			uint64_t(mesh.FirstTriangle) + mesh.NumTriangles > load.num_triangles)
		{
			return false;
		}
		mesh.Skin = LoadSkin(path, mesh.Material.GetChars());
	}
	return true;
}

bool IQMModel::ReadTriangles(LoadState& load)
{
	FileReader& reader = load.reader;
	reader.SeekTo(load.ofs_triangles);
	for (IQMTriangle& triangle : Triangles)
	{
		for (uint32_t& vertex : triangle.Vertex)
		{
			vertex = reader.ReadUInt32();
			if (vertex >= load.num_vertexes)
			{
				return false;
			}
		}
	}
	reader.SeekTo(load.ofs_adjacency);
	for (IQMAdjacency& adjacency : Adjacency)
	{
		for (uint32_t& triangle : adjacency.Triangle) triangle = reader.ReadUInt32();
	}
	return true;
}

bool IQMModel::ReadJoints(LoadState& load)
{
	FileReader& reader = load.reader;
	reader.SeekTo(load.ofs_joints);
	for (unsigned j = 0; j < Joints.Size(); j++)
	{
		IQMJoint& joint = Joints[j];
		joint.Name = load.Name(reader.ReadUInt32());
		joint.Parent = reader.ReadInt32();
		// The bind pose is built in order: a parent must come first.
		if (joint.Parent < -1 || joint.Parent >= int64_t(j))
		{
			return false;
		}
		joint.Translate.X = reader.ReadFloat();
		joint.Translate.Y = reader.ReadFloat();
		joint.Translate.Z = reader.ReadFloat();
		joint.Quaternion.X = reader.ReadFloat();
		joint.Quaternion.Y = reader.ReadFloat();
		joint.Quaternion.Z = reader.ReadFloat();
		joint.Quaternion.W = reader.ReadFloat();
		joint.Quaternion = UnitQuaternion(joint.Quaternion);
		joint.Scale.X = reader.ReadFloat();
		joint.Scale.Y = reader.ReadFloat();
		joint.Scale.Z = reader.ReadFloat();
	}
	return true;
}

bool IQMModel::ReadPoses(LoadState& load)
{
	FileReader& reader = load.reader;
	reader.SeekTo(load.ofs_poses);
	int64_t channelsPerFrame = 0;
	for (IQMPose& pose : Poses)
	{
		pose.Parent = reader.ReadInt32();
		pose.ChannelMask = reader.ReadUInt32();
		for (float& offset : pose.ChannelOffset) offset = reader.ReadFloat();
		for (float& scale : pose.ChannelScale) scale = reader.ReadFloat();
		channelsPerFrame += ChannelCount(pose.ChannelMask);
	}
	return Fits(load.ofs_frames, load.num_frames, channelsPerFrame * 2, load.length);
}

void IQMModel::ReadAnims(LoadState& load)
{
	FileReader& reader = load.reader;
	reader.SeekTo(load.ofs_anims);
	for (unsigned i = 0; i < Anims.Size(); i++)
	{
		IQMAnim& anim = Anims[i];
		anim.Name = load.Name(reader.ReadUInt32());
		anim.FirstFrame = reader.ReadUInt32();
		anim.NumFrames = reader.ReadUInt32();
		anim.Framerate = reader.ReadFloat();
		anim.Loop = (reader.ReadUInt32() & 1) != 0;
		animsByName[FName(anim.Name.GetChars())] = int(i);
	}
}

void IQMModel::BuildBindPose()
{
	const unsigned jointCount = Joints.Size();
	bindPose.Resize(jointCount);
	inverseBindPose.Resize(jointCount);
	for (unsigned j = 0; j < jointCount; j++)
	{
		const IQMJoint& joint = Joints[j];
		const VSMatrix m = JointMatrix(joint.Translate, joint.Quaternion, joint.Scale);
		VSMatrix inverse;
		m.inverseMatrix(inverse);
		if (joint.Parent >= 0)
		{
			bindPose[j] = Multiply(bindPose[unsigned(joint.Parent)], m);
			inverseBindPose[j] = Multiply(inverse, inverseBindPose[unsigned(joint.Parent)]);
		}
		else
		{
			bindPose[j] = m;
			inverseBindPose[j] = inverse;
		}
	}
}

void IQMModel::ReadFrames(LoadState& load)
{
	FileReader& reader = load.reader;
	reader.SeekTo(load.ofs_frames);
	if (load.num_frames > 0)
	{
		frameTransforms.Resize(load.num_frames * load.num_poses);
		unsigned index = 0;
		for (uint32_t f = 0; f < load.num_frames; f++)
		{
			for (const IQMPose& pose : Poses)
			{
				float channels[10];
				for (int c = 0; c < 10; c++)
				{
					channels[c] = pose.ChannelOffset[c];
					if (pose.ChannelMask & (1u << c)) channels[c] += pose.ChannelScale[c] * reader.ReadUInt16();
				}
				TRS& transform = frameTransforms[index++];
				transform.translation = {channels[0], channels[1], channels[2]};
				transform.rotation = UnitQuaternion({channels[3], channels[4], channels[5], channels[6]});
				transform.scaling = {channels[7], channels[8], channels[9]};
			}
		}
	}
	else
	{
		// Without frames the model holds its bind pose.
		frameTransforms.Resize(load.num_joints);
		for (unsigned j = 0; j < load.num_joints; j++)
		{
			frameTransforms[j].translation = Joints[j].Translate;
			frameTransforms[j].rotation = Joints[j].Quaternion;
			frameTransforms[j].scaling = Joints[j].Scale;
		}
	}
}

void IQMModel::ReadBoundsAndVertexArrays(LoadState& load)
{
	FileReader& reader = load.reader;
	reader.SeekTo(load.ofs_bounds);
	for (IQMBounds& bounds : Bounds)
	{
		for (float& value : bounds.BBMins) value = reader.ReadFloat();
		for (float& value : bounds.BBMaxs) value = reader.ReadFloat();
		bounds.XYRadius = reader.ReadFloat();
		bounds.Radius = reader.ReadFloat();
	}
	reader.SeekTo(load.ofs_vertexarrays);
	for (IQMVertexArray& array : VertexArrays)
	{
		array.Type = reader.ReadUInt32();
		array.Flags = reader.ReadUInt32();
		array.Format = reader.ReadUInt32();
		array.Size = reader.ReadUInt32();
		array.Offset = reader.ReadUInt32();
	}
}

bool IQMModel::VertexArraysFit(const LoadState& load) const
{
	// The arrays the geometry reads, and the joints its vertices name.
	for (const IQMVertexArray& array : VertexArrays)
	{
		const int64_t stride = VertexArrayStride(array);
		if (stride == 0) continue;
		if (!Fits(array.Offset, load.num_vertexes, stride, load.length))
		{
			return false;
		}
		if (array.Type == IQM_BLENDINDEXES && load.num_joints > 0)
		{
			const int64_t componentSize = stride / 4;
			for (int64_t i = 0; i < int64_t(load.num_vertexes) * 4; i++)
			{
				const uint8_t* at = reinterpret_cast<const uint8_t*>(load.buffer) + array.Offset + i * componentSize;
				const uint32_t index = componentSize == 1 ? *at : (Read32(at) & 0xFF);
				if (index >= load.num_joints)
				{
					return false;
				}
			}
		}
	}
	return true;
}

bool IQMModel::LoadGeometry()
{
	const FileSys::FileData data = fileSystem.ReadFile(lumpNum);
	FileReader reader(data.bytes(), int64_t(data.size()));
	Vertices.Resize(NumVertices);
	for (FModelVertex& vertex : Vertices)
	{
		memset(&vertex, 0, sizeof(vertex));
		vertex.lindex = -1.0f;
	}
	try
	{
		for (const IQMVertexArray& array : VertexArrays)
		{
			reader.SeekTo(array.Offset);
			const char* unsupported = UnsupportedFormatMessage(array.Type);
			if (unsupported == nullptr)
			{
				continue;
			}
			if (VertexArrayStride(array) == 0)
			{
				Printf("%s\n", unsupported);
				unusable = true;
				return false;
			}
			for (FModelVertex& vertex : Vertices)
			{
				switch (array.Type)
				{
				case IQM_POSITION:
				{
					const float x = reader.ReadFloat(), y = reader.ReadFloat(), z = reader.ReadFloat();
					// The file's y is the engine's depth, its z the height.
					vertex.x = x;
					vertex.y = z;
					vertex.z = y;
					vertex.lu = vertex.lv = 0;
					vertex.lindex = -1.0f;
					break;
				}
				case IQM_TEXCOORD:
					vertex.u = reader.ReadFloat();
					vertex.v = reader.ReadFloat();
					break;
				case IQM_NORMAL:
				{
					const float x = reader.ReadFloat(), y = reader.ReadFloat(), z = reader.ReadFloat();
					vertex.SetNormal(x, z, y);
					break;
				}
				case IQM_BLENDINDEXES:
					for (uint8_t& selector : vertex.boneselector)
					{
						selector = array.Format == IQM_UBYTE ? reader.ReadUInt8() : uint8_t(reader.ReadInt32());
					}
					break;
				case IQM_BLENDWEIGHTS:
					for (uint8_t& weight : vertex.boneweight)
					{
						if (array.Format == IQM_UBYTE)
						{
							weight = reader.ReadUInt8();
						}
						else
						{
							const float value = reader.ReadFloat() * 255.0f;
							weight = uint8_t(value > 255.0f ? 255.0f : value > 0.0f ? value : 0.0f);
						}
					}
					break;
				}
			}
		}
	}
	catch (const IQMReadErrorException&)
	{
		// A truncated array keeps what was read.
	}
	return true;
}

void IQMModel::BuildVertexBuffer(FModelRenderer* renderer)
{
	if (HasVertexBuffer(renderer) || unusable)
	{
		return;
	}
	if (!LoadGeometry())
	{
		UnloadGeometry();
		return;
	}
	IModelVertexBuffer* buffer = renderer->CreateVertexBuffer(true, true);
	SetVertexBuffer(renderer->GetRendererType(), buffer);
	if (FModelVertex* vertices = buffer->LockVertexBuffer(NumVertices))
	{
		memcpy(vertices, Vertices.Data(), NumVertices * sizeof(FModelVertex));
	}
	buffer->UnlockVertexBuffer();
	if (unsigned* indices = buffer->LockIndexBuffer(Triangles.Size() * 3))
	{
		memcpy(indices, Triangles.Data(), Triangles.Size() * sizeof(IQMTriangle));
	}
	buffer->UnlockIndexBuffer();
	UnloadGeometry();
}

void IQMModel::RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int, int, double, FTranslationID translation,
	const FTextureID* surfaceskinids, int boneStartPosition)
{
	if (unusable)
	{
		return;
	}
	if (boneStartPosition < 0 && activeFrameBuffer != nullptr && activeFrameBuffer->bones != nullptr)
	{
		boneStartPosition = activeFrameBuffer->bones->UploadBones(boneMatrices);
	}
	renderer->SetupFrame(this, 0, 0, NumVertices, boneStartPosition);
	FGameTexture* lastSkin = nullptr;
	for (unsigned i = 0; i < Meshes.Size(); i++)
	{
		FGameTexture* meshSkin = skin;
		if (meshSkin == nullptr)
		{
			if (surfaceskinids != nullptr && i < MD3_MAX_SURFACES && surfaceskinids[i].isValid())
			{
				meshSkin = SkinTexture(surfaceskinids[i]);
			}
			else if (Meshes[i].Skin.isValid())
			{
				meshSkin = SkinTexture(Meshes[i].Skin);
			}
			if (meshSkin == nullptr || meshSkin->GetUseType() == TexUse_Null)
			{
				continue;
			}
		}
		if (meshSkin != lastSkin)
		{
			renderer->SetMaterial(meshSkin, false, translation);
			lastSkin = meshSkin;
		}
		renderer->DrawElements(int(Meshes[i].NumTriangles * 3), size_t(Meshes[i].FirstTriangle) * 3 * sizeof(unsigned));
	}
}

void IQMModel::AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids)
{
	for (unsigned i = 0; i < Meshes.Size() && i < MD3_MAX_SURFACES; i++)
	{
		if (surfaceskinids != nullptr)
		{
			MarkSkin(hitlist, surfaceskinids[i]);
		}
	}
}

int IQMModel::FindFrame(const char* name, bool)
{
	const char* colon = strrchr(name, ':');
	const size_t nameLength = colon != nullptr ? size_t(colon - name) : strlen(name);
	for (const IQMAnim& anim : Anims)
	{
		if (strncasecmp(anim.Name.GetChars(), name, nameLength) != 0)
		{
			continue;
		}
		if (colon == nullptr)
		{
			return int(anim.FirstFrame);
		}
		const unsigned number = unsigned(atoi(colon + 1));
		return number < anim.NumFrames ? int(anim.FirstFrame + number) : -1;
	}
	return -1;
}

int IQMModel::FindFirstFrame(FName name)
{
	const int* index = animsByName.CheckKey(name);
	return index != nullptr ? int(Anims[unsigned(*index)].FirstFrame) : -1;
}

int IQMModel::FindLastFrame(FName name)
{
	const int* index = animsByName.CheckKey(name);
	return index != nullptr ? int(Anims[unsigned(*index)].FirstFrame + Anims[unsigned(*index)].NumFrames) : -1;
}

double IQMModel::FindFramerate(FName name)
{
	const int* index = animsByName.CheckKey(name);
	return index != nullptr ? double(Anims[unsigned(*index)].Framerate) : -1.0;
}

TRS IQMModel::InterpolateBone(const TRS& from, const TRS& to, float t, float invt)
{
	TRS bone;
	bone.translation = from.translation * invt + to.translation * t;
	bone.scaling = from.scaling * invt + to.scaling * t;
	FVector4 a(from.rotation.X * invt, from.rotation.Y * invt, from.rotation.Z * invt, from.rotation.W * invt);
	const FVector4 b(to.rotation.X * t, to.rotation.Y * t, to.rotation.Z * t, to.rotation.W * t);
	// The two rotations lie in opposite hemispheres: blend the short way.
	if (a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W < 0)
	{
		a = FVector4(-a.X, -a.Y, -a.Z, -a.W);
	}
	bone.rotation = UnitQuaternion(FVector4(a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.W + b.W));
	return bone;
}

struct IQMModel::BlendInput
{
	int frame1 = 0;
	int frame2 = 0;
	float inter = 0;
	int frame1prev = 0;
	float inter1prev = -1;
	int frame2prev = 0;
	float inter2prev = -1;
	const TArray<TRS>* precalculated = nullptr;
	const TArray<TRS>* data = nullptr;
	unsigned numJoints = 0;

	// A frame or joint outside the data (animation data of another model)
	// gives the default transform.
	TRS Entry(int frame, int joint) const
	{
		const int64_t index = int64_t(frame) * numJoints + joint;
		return frame >= 0 && index < int64_t(data->Size()) ? (*data)[unsigned(index)] : TRS();
	}
};

void IQMModel::GatherBlendInput(const ModelAnimFrame& from, const ModelAnimFrameInterp& to, float inter,
	const TArray<TRS>* animationData, BlendInput& input) const
{
	input.data = animationData != nullptr ? animationData : &frameTransforms;
	input.numJoints = Joints.Size();
	if (inter > 0 && std::holds_alternative<ModelAnimFramePrecalculatedIQM>(from))
	{
		input.frame1 = 0;
		input.frame2 = to.frame2;
		input.inter = inter;
		input.frame2prev = to.frame1;
		input.inter2prev = to.inter;
		input.precalculated = &std::get<ModelAnimFramePrecalculatedIQM>(from).precalcBones;
	}
	else if (inter > 0 && std::holds_alternative<ModelAnimFrameInterp>(from))
	{
		const ModelAnimFrameInterp& previous = std::get<ModelAnimFrameInterp>(from);
		input.frame1 = previous.frame2;
		input.frame2 = to.frame2;
		input.inter = inter;
		input.frame1prev = previous.frame1;
		input.inter1prev = previous.inter;
		input.frame2prev = to.frame1;
		input.inter2prev = to.inter;
	}
	else
	{
		input.frame1 = to.frame1;
		input.frame2 = to.frame2;
		input.inter = to.inter;
	}
}

TRS IQMModel::BlendJoint(const BlendInput& in, int j) const
{
	TRS prev;
	if (in.precalculated != nullptr)
	{
		if (unsigned(j) < in.precalculated->Size()) prev = (*in.precalculated)[unsigned(j)];
	}
	else if (in.frame1 >= 0 && (in.inter1prev < 0 || in.frame1prev >= 0))
	{
		prev = in.inter1prev <= 0 ? in.Entry(in.frame1, j)
								  : InterpolateBone(in.Entry(in.frame1prev, j), in.Entry(in.frame1, j), in.inter1prev,
										1.0f - in.inter1prev);
	}
	TRS next;
	if (in.frame2 >= 0 && (in.inter2prev < 0 || in.frame2prev >= 0))
	{
		next = in.inter2prev <= 0 ? in.Entry(in.frame2, j)
								  : InterpolateBone(in.Entry(in.frame2prev, j), in.Entry(in.frame2, j), in.inter2prev,
										1.0f - in.inter2prev);
	}
	if (in.frame1 >= 0 || in.inter < 0)
	{
		return in.inter < 0 ? in.Entry(in.frame1, j) : InterpolateBone(prev, next, in.inter, 1.0f - in.inter);
	}
	return TRS();
}

ModelAnimFrame IQMModel::PrecalculateFrame(const ModelAnimFrame& from, const ModelAnimFrameInterp& to, float inter,
	const TArray<TRS>* animationData)
{
	BlendInput input;
	GatherBlendInput(from, to, inter, animationData, input);
	ModelAnimFramePrecalculatedIQM result;
	result.precalcBones.Resize(Joints.Size());
	for (unsigned j = 0; j < Joints.Size(); j++)
	{
		result.precalcBones[j] = BlendJoint(input, int(j));
	}
	return result;
}

const TArray<VSMatrix>* IQMModel::CalculateBones(const ModelAnimFrame& from, const ModelAnimFrameInterp& to, float inter,
	const TArray<TRS>* animationData)
{
	const unsigned numJoints = Joints.Size();
	if (numJoints == 0)
	{
		return nullptr;
	}
	BlendInput input;
	GatherBlendInput(from, to, inter, animationData, input);
	const int lastFrame = input.data->Size() > 0 ? int((input.data->Size() - 1) / numJoints) : 0;
	input.frame1 = std::clamp(input.frame1, 0, lastFrame);
	input.frame2 = std::clamp(input.frame2, 0, lastFrame);

	static const float swapYZ[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
	const VSMatrix swap(swapYZ);
	boneMatrices.Resize(numJoints);
	for (unsigned j = 0; j < numJoints; j++)
	{
		const TRS bone = BlendJoint(input, int(j));
		const VSMatrix m = JointMatrix(bone.translation, bone.rotation, bone.scaling);
		const int parent = Joints[j].Parent;
		VSMatrix base = parent >= 0
			? Multiply(Multiply(boneMatrices[unsigned(parent)], swap), bindPose[unsigned(parent)])
			: swap;
		boneMatrices[j] = Multiply(Multiply(Multiply(base, m), inverseBindPose[j]), swap);
	}
	return &boneMatrices;
}
