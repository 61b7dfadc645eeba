// One row of the shadow map per light, one column per direction around it:
// how far the light reaches in that direction before a wall of the level's
// line tree blocks it. Without storage buffers (shading language below
// 4.3) every direction is left unblocked.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

#if __VERSION__ >= 430

struct TreeNode
{
	vec2 aabbMin;
	vec2 aabbMax;
	int left;
	int right;
	int line;
	int padding;
};

struct TreeLine
{
	vec2 position;
	vec2 delta;
};

layout(std430, binding = 4) buffer ShadowmapNodes
{
	TreeNode nodes[];
};

layout(std430, binding = 5) buffer ShadowmapLines
{
	TreeLine lines[];
};

layout(std430, binding = 6) buffer ShadowmapLights
{
	vec4 lights[];
};

bool OverlapBox(vec2 start, vec2 end, TreeNode node)
{
	vec2 low = min(node.aabbMin, node.aabbMax);
	vec2 high = max(node.aabbMin, node.aabbMax);
	vec2 direction = end - start;
	vec2 inverse = 1.0 / mix(direction, vec2(1e-9), equal(direction, vec2(0.0)));
	vec2 t0 = (low - start) * inverse;
	vec2 t1 = (high - start) * inverse;
	vec2 near = min(t0, t1);
	vec2 far = max(t0, t1);
	float enter = max(near.x, near.y);
	float leave = min(far.x, far.y);
	return enter <= leave && leave >= 0.0 && enter <= 1.0;
}

// The fraction along the ray where it crosses the line, 1 when it does not.
float IntersectLine(vec2 start, vec2 end, TreeLine line)
{
	vec2 ray = end - start;
	float denominator = ray.x * line.delta.y - ray.y * line.delta.x;
	if (abs(denominator) < 1e-9) return 1.0;
	vec2 offset = line.position - start;
	float t = (offset.x * line.delta.y - offset.y * line.delta.x) / denominator;
	float u = (offset.x * ray.y - offset.y * ray.x) / denominator;
	return (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) ? t : 1.0;
}

float RayTest(vec2 start, vec2 end)
{
	if (NodesCount <= 0) return 1.0;
	int stack[32];
	int depth = 0;
	stack[depth++] = NodesCount - 1;
	float nearest = 1.0;
	while (depth > 0)
	{
		int index = stack[--depth];
		TreeNode node = nodes[index];
		if (!OverlapBox(start, end, node)) continue;
		if (node.line >= 0)
		{
			nearest = min(nearest, IntersectLine(start, end, lines[node.line]));
		}
		else if (depth < 30)
		{
			stack[depth++] = node.left;
			stack[depth++] = node.right;
		}
	}
	return nearest;
}

void main()
{
	int lightIndex = int(gl_FragCoord.y);
	vec4 light = lights[lightIndex];
	if (light.w <= 0.0)
	{
		FragColor = vec4(1.0, 0.0, 0.0, 1.0);
		return;
	}
	float angle = (gl_FragCoord.x / ShadowmapQuality) * 6.28318530718;
	vec2 start = light.xy;
	vec2 end = start + vec2(cos(angle), sin(angle)) * light.w;
	float reach = RayTest(start, end) * light.w;
	FragColor = vec4(reach, 0.0, 0.0, 1.0);
}

#else

void main()
{
	FragColor = vec4(1.0, 0.0, 0.0, 1.0);
}

#endif
