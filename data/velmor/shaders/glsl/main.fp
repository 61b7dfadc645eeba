// The fragment stage of the scene's material programs and of the 2D layer.
// The material code appended after this file (a func_*.fp lump or a user
// shader) fills the Material record through SetupMaterial; the light lump
// appended last (material_*.fp) turns it and the light colour into the
// final colour through ProcessMaterialLight.
//
// A program may be built without the parts a draw does not use (devices
// that run every branch of a fragment pay for all of them): NO_FOG (fog
// off), ONLY_2D or NO_2D (the 2D layer or the scene), NO_LIGHTMAP (the
// level has none), NO_DYNAMIC_LIGHTS (no light list, in the light lumps),
// PLAIN_SURFACE (normal texture mode without clamping, no
// texture colours, desaturation, gradient or glow). Each leaves out only
// code whose result the draw's uniforms make a no-op.

layout(location = 0) in vec4 vTexCoord;
layout(location = 1) in vec4 vColor;
layout(location = 2) in vec4 pixelpos;
layout(location = 3) in vec3 glowdist;
layout(location = 4) in vec3 gradientdist;
layout(location = 5) in vec4 vWorldNormal;
layout(location = 6) in vec4 vEyeNormal;
layout(location = 7) in vec4 vLightmap;

layout(location = 0) out vec4 FragColor;
#ifdef GBUFFER_PASS
layout(location = 1) out vec4 FragFog;
layout(location = 2) out vec4 FragNormal;
#endif

struct Material
{
	vec4 Base;
	vec4 Bright;
	vec4 Glow;
	vec3 Normal;
	vec3 Specular;
	float Glossiness;
	float SpecularLevel;
	float Metallic;
	float Roughness;
	float AO;
};

// Supplied by the material code; a program calls only those its material
// defines.
vec4 Process(vec4 color);
vec4 ProcessTexel();
Material ProcessMaterial();
void SetupMaterial(inout Material material);
vec4 ProcessLight(Material material, vec4 color);
vec3 ProcessMaterialLight(Material material, vec3 color);

// Flags above the texture mode's low 16 bits.
const int TEXF_Brightmap = 0x10000;
const int TEXF_Detailmap = 0x20000;
const int TEXF_Glowmap = 0x40000;
const int TEXF_ClampY = 0x80000;

// The texture mode's value -1 (nothing set yet) counts as normal drawing
// without layers.
int TextureModeFlags()
{
	return uTextureMode < 0 ? 0 : uTextureMode;
}

int TextureModeKind()
{
	return uTextureMode < 0 ? 0 : (uTextureMode & 0xffff);
}

float grayscale(vec4 color)
{
	return dot(color.rgb, vec3(0.3, 0.56, 0.14));
}

vec4 desaturate(vec4 color)
{
#ifndef PLAIN_SURFACE
	if (uDesaturationFactor > 0.0)
	{
		float gray = grayscale(color);
		return mix(color, vec4(gray, gray, gray, color.a), uDesaturationFactor);
	}
#endif
	return color;
}

// The texel as the draw's texture mode wants it.
vec4 ApplyTextureMode(vec4 texel, vec2 st)
{
#ifdef PLAIN_SURFACE
	return texel;
#else
	int kind = TextureModeKind();
	if ((TextureModeFlags() & TEXF_ClampY) != 0 || kind == 5)
	{
		if (st.t < 0.0 || st.t > 1.0) texel.a = 0.0;
	}
	if (kind == 1)
	{
		texel = vec4(1.0, 1.0, 1.0, texel.a);
	}
	else if (kind == 2)
	{
		texel.a = 1.0;
	}
	else if (kind == 3)
	{
		texel = vec4(1.0 - texel.rgb, texel.a);
	}
	else if (kind == 4)
	{
		texel = vec4(1.0, 1.0, 1.0, grayscale(texel) * texel.a);
	}
	else if (kind == 6)
	{
		texel = vec4(1.0 - texel.rgb, 1.0);
	}
	return texel;
#endif
}

// The texture's own colour changes, desaturation and the object colours.
vec4 ApplyTextureColors(vec4 texel)
{
#ifndef PLAIN_SURFACE
	if (TextureModeKind() == 7)
	{
		// A special colour map: the texel's brightness picks a colour
		// between the map's first and last entry. The 2D command holds the
		// map's range of 0 to 2 at half its value (127.5 a unit in a byte).
		float gray = grayscale(texel);
		return vec4(clamp(2.0 * mix(uObjectColor.rgb, uAddColor.rgb, gray), 0.0, 1.0), texel.a);
	}
	if (uTextureAddColor.a != 0.0)
	{
		texel.rgb = clamp(texel.rgb * uTextureModulateColor.rgb + uTextureAddColor.rgb, 0.0, 1.0);
	}
	if (uTextureBlendColor.a > 0.0)
	{
		texel.rgb = mix(texel.rgb, uTextureBlendColor.rgb * grayscale(texel), uTextureBlendColor.a);
	}
	texel = desaturate(texel);
	vec4 objectColor = uObjectColor;
	if (uObjectColor2.a != 0.0)
	{
		objectColor = mix(uObjectColor, uObjectColor2, gradientdist.z);
	}
#else
	vec4 objectColor = uObjectColor;
#endif
	texel *= objectColor;
	texel.rgb = clamp(texel.rgb + uAddColor.rgb, 0.0, 1.0);
	return texel;
}

vec4 getTexel(vec2 st)
{
	return ApplyTextureColors(ApplyTextureMode(texture(tex, st), st));
}

vec3 ApplyNormalMap(vec2 st)
{
#ifdef NORMALMAP
	// Tangent space from the screen-space derivatives of the position.
	vec3 normal = normalize(vWorldNormal.xyz);
	vec3 dp1 = dFdx(pixelpos.xyz);
	vec3 dp2 = dFdy(pixelpos.xyz);
	vec2 duv1 = dFdx(st);
	vec2 duv2 = dFdy(st);
	vec3 dp2perp = cross(dp2, normal);
	vec3 dp1perp = cross(normal, dp1);
	vec3 tangent = dp2perp * duv1.x + dp1perp * duv2.x;
	vec3 bitangent = dp2perp * duv1.y + dp1perp * duv2.y;
	float invmax = inversesqrt(max(dot(tangent, tangent), dot(bitangent, bitangent)) + 1e-12);
	mat3 tbn = mat3(tangent * invmax, bitangent * invmax, normal);
	vec3 mapped = texture(normaltexture, st).xyz * 2.0 - 1.0;
	mapped.y = -mapped.y;
	return normalize(tbn * mapped);
#else
	return normalize(vWorldNormal.xyz);
#endif
}

// The extra layers of a material: brightmap, detail and glow map.
void ApplyLayers(inout Material material, vec2 st)
{
#ifndef NO_LAYERS
	int flags = TextureModeFlags();
	if ((flags & TEXF_Brightmap) != 0)
	{
		material.Bright = desaturate(texture(brighttexture, st));
	}
	if ((flags & TEXF_Detailmap) != 0)
	{
		vec4 detail = texture(detailtexture, st * uDetailParms.xy) * uDetailParms.z;
		material.Base.rgb *= detail.rgb;
	}
	if ((flags & TEXF_Glowmap) != 0)
	{
		material.Glow = desaturate(texture(glowtexture, st));
	}
#endif
}

// The material of code that supplies a texel only. A macro, not a
// function, so that a program whose material never asks for it needs no
// ProcessTexel; shaders of the texel-only kind that have just Process get
// this text rewritten to call it.
#define SetupDefaultMaterial(material) { material.Base = ProcessTexel(); material.Normal = ApplyNormalMap(vTexCoord.st); ApplyLayers(material, vTexCoord.st); }

Material CreateMaterial()
{
	Material material;
	material.Base = vec4(0.0);
	material.Bright = vec4(0.0);
	material.Glow = vec4(0.0);
	material.Normal = vec3(0.0);
	material.Specular = vec3(0.0);
	material.Glossiness = 0.0;
	material.SpecularLevel = 0.0;
	material.Metallic = 0.0;
	material.Roughness = 0.0;
	material.AO = 0.0;
#ifdef LEGACY_USER_SHADER
	material = ProcessMaterial();
#else
	SetupMaterial(material);
#endif
	return material;
}

// Light falls off with distance in the software renderer's 32 steps;
// light is the sector's level, 0 to 255.
float DoomLightingEquation(float light)
{
	float z = max(pixelpos.w, 0.001);
	float visibility = min(uGlobVis / z, 24.0 / 32.0);
	float shade = 2.0 - (light + 12.0) / 128.0;
	return clamp(shade - visibility, 0.0, 31.0 / 32.0);
}

// The sector light at this point: level, fog, glowing planes and the
// light map.
vec4 GetLightColor(Material material, float fogdist, float fogfactor)
{
	vec4 color = vColor;
	if (uLightLevel >= 0.0)
	{
		float level = 1.0 - DoomLightingEquation(uLightLevel * 255.0);
		color.rgb *= level;
	}
#ifndef NO_FOG
	else if (uFogEnabled > 0)
	{
		color.rgb *= fogfactor;
	}
#endif
#ifndef PLAIN_SURFACE
	if (uGlowTopColor.a > 0.0 && glowdist.x < uGlowTopColor.a)
	{
		color.rgb += desaturate(uGlowTopColor * (1.0 - glowdist.x / uGlowTopColor.a)).rgb;
	}
	if (uGlowBottomColor.a > 0.0 && glowdist.y < uGlowBottomColor.a)
	{
		color.rgb += desaturate(uGlowBottomColor * (1.0 - glowdist.y / uGlowBottomColor.a)).rgb;
	}
#endif
#ifndef NO_LIGHTMAP
	if (vLightmap.z >= 0.0)
	{
		// Baked light of the level's light map (index -1: none).
		color.rgb += texture(LightMap, vLightmap.xyz).rgb;
	}
#endif
	color = min(color, vec4(1.0));
	color.rgb = max(color.rgb, material.Bright.rgb);
	color.rgb += material.Glow.rgb * material.Glow.a;
	return color;
}

// The 2D layer: vertex colour, the overlay colour, the fade.
vec4 Color2D(vec4 frag)
{
	frag *= vColor;
	frag.rgb = mix(frag.rgb, uFogColor.rgb, uFogColor.a);
#ifdef PALETTE_EMULATION
	frag.rgb *= clamp(uLightLevel, 0.0, 1.0);
#endif
	frag.a *= uDynLightColor.a;
	return frag;
}

// The scene: the material lit by the sector, the lights and the fog.
vec4 SceneColor(Material material, vec4 frag)
{
	float fogdist = 0.0;
	float fogfactor = 1.0;
#ifndef NO_FOG
	if (uFogEnabled != 0)
	{
		fogdist = max(16.0, pixelpos.w);
		fogfactor = exp2(uFogDensity * fogdist);
	}
#endif
	vec4 light = GetLightColor(material, fogdist, fogfactor);
	light = ProcessLight(material, light);
	frag = vec4(ProcessMaterialLight(material, light.rgb), frag.a * vColor.a);
#ifndef NO_FOG
	if (uFogEnabled < 0)
	{
		// Coloured fog lies over the lit surface.
		frag.rgb = mix(uFogColor.rgb, frag.rgb, fogfactor);
	}
#endif
	return frag;
}

void main()
{
#ifdef DITHERTRANS
	// Every other pixel, in a checkerboard.
	if (((int(gl_FragCoord.x) + int(gl_FragCoord.y)) & 1) != 0) discard;
#endif
	Material material = CreateMaterial();
	vec4 frag = material.Base;
#ifndef NO_ALPHATEST
	if (frag.a <= uAlphaThreshold) discard;
#endif

#if defined(ONLY_2D)
	FragColor = Color2D(frag);
#elif defined(NO_2D)
	FragColor = SceneColor(material, frag);
#else
	if (uFogEnabled == -3)
	{
		FragColor = Color2D(frag);
	}
	else
	{
		FragColor = SceneColor(material, frag);
	}
#endif
#ifdef GBUFFER_PASS
	FragFog = vec4(uFogColor.rgb, 1.0);
	FragNormal = vec4(normalize(vEyeNormal.xyz) * 0.5 + 0.5, 1.0);
#endif
}
