// ---- technique t_main pass P0 vertex
#version 120
struct VS_OUTPUT
{
    vec4 Pos;
    vec2 Tex;
};
struct VS_INPUT
{
    vec4 Pos;
    vec2 Tex;
};
uniform vec2 DestRegionCoord;
uniform vec2 DestRegionSize;
VS_OUTPUT vs_image_processing(VS_INPUT In)
{
    VS_OUTPUT o;
    o.Pos = vec4(vec2(In.Pos.x, In.Pos.y), 0.0, 1.0);
    o.Tex = DestRegionCoord + In.Tex * DestRegionSize;
    return o;
}

void main()
{
    VS_INPUT cg_In;
    cg_In.Pos = gl_Vertex;
    cg_In.Tex = gl_MultiTexCoord0.xy;
    VS_OUTPUT cg_result = vs_image_processing(cg_In);
    gl_Position = cg_result.Pos;
    gl_TexCoord[0] = vec4(cg_result.Tex, 0.0, 1.0);
}
// ---- technique t_main pass P0 fragment
#version 120
struct VS_OUTPUT
{
    vec4 Pos;
    vec2 Tex;
};
uniform vec2 InvDestRegionSize;
uniform sampler2D TileMap;
uniform sampler2D Start;
uniform sampler2D Coverage;
uniform sampler2D ViewDepth;
uniform sampler2D Normals;
uniform vec3 BrushColor;
uniform float BrushRadius;
uniform float BrushHardness;
uniform float BrushOpacity;
uniform vec4 Dabs[32];
uniform float DabCount;
uniform vec4 DabBounds;
uniform float StrokeTag;
uniform vec4 MirrorPlane;
uniform float PaintAlpha;
uniform float VisibleOnly;
uniform vec4 ViewRows[4];
uniform vec3 Eye;
uniform vec2 NearFar;
uniform float PixelAtOne;
float dabStrength(float d)
{
    float inner = BrushHardness * BrushRadius;
    float falloff = d <= inner ? 1.0 : 1.0 - smoothstep(inner, BrushRadius, d);
    return d < BrushRadius ? falloff : 0.0;
}

float eyeDepth(float d)
{
    return NearFar.x * NearFar.y / (NearFar.y - d * (NearFar.y - NearFar.x));
}

float seen(vec3 s, vec3 n)
{
    vec3 toEye = Eye - s;
    float facing = dot(n, toEye);
    bool hasNormal = dot(n, n) > 0.25;
    if (hasNormal && facing <= 0.0)
        return 0.0;
    vec4 p = vec4(s, 1.0);
    vec4 clip = vec4(dot(ViewRows[0], p), dot(ViewRows[1], p), dot(ViewRows[2], p), dot(ViewRows[3], p));
    if (clip.w <= 0.0)
        return 0.0;
    vec3 ndc = clip.xyz / clip.w;
    if (abs(ndc.x) > 1.0 || abs(ndc.y) > 1.0)
        return 0.0;
    float shown = eyeDepth(texture2D(ViewDepth, ndc.xy * 0.5 + 0.5).x);
    float here = eyeDepth(ndc.z * 0.5 + 0.5);
    float cosine = hasNormal ? facing / max(length(toEye) * length(n), 1.0e-12) : 1.0;
    float slope = min(sqrt(max(1.0 - cosine * cosine, 0.0)) / max(cosine, 0.05), 20.0);
    return here <= shown + 0.003 + here * PixelAtOne * slope ? 1.0 : 0.0;
}

vec3 mirrorPoint(vec3 s)
{
    return s - 2.0 * (dot(s, MirrorPlane.xyz) - MirrorPlane.w) * MirrorPlane.xyz;
}

float strokeCoverage(vec2 uv)
{
    vec3 surface = texture2D(TileMap, uv).xyz;
    vec4 stored = texture2D(Coverage, uv);
    float coverage = abs(stored.w - StrokeTag) < 0.5 / 255.0 ? stored.x : 0.0;
    if (!(distance(surface, DabBounds.xyz) < DabBounds.w))
        return coverage;
    float direct = 1.0;
    float mirrored = 1.0;
    if (VisibleOnly > 0.0)
    {
        vec3 n = texture2D(Normals, uv).xyz * 2.0 - 1.0;
        direct = seen(surface, n);
        mirrored = seen(mirrorPoint(surface), n - 2.0 * dot(n, MirrorPlane.xyz) * MirrorPlane.xyz);
    }
    for (int i = 0; i < 32; i++)
    {
        if (float(i) >= DabCount)
            break;
        float visible = Dabs[i].w > 0.5 ? mirrored : direct;
        coverage = max(coverage, visible * dabStrength(distance(surface, Dabs[i].xyz)));
    }
    return coverage;
}

vec4 ps_main(VS_OUTPUT In)
{
    vec2 uv = In.Tex * InvDestRegionSize;
    vec4 start = texture2D(Start, uv);
    float w = strokeCoverage(uv) * BrushOpacity;
    if (PaintAlpha > 0.5)
    {
        float a = start.w + w * (1.0 - start.w);
        vec3 c = a > 0.0 ? (start.xyz * start.w * (1.0 - w) + BrushColor * w) / a : start.xyz;
        return vec4(c, a);
    }
    return vec4(start.xyz * (1.0 - w) + BrushColor * w, start.w);
}

void main()
{
    VS_OUTPUT cg_In;
    cg_In.Pos = gl_FragCoord;
    cg_In.Tex = gl_TexCoord[0].xy;
    vec4 cg_result = ps_main(cg_In);
    gl_FragColor = cg_result;
}
// ---- technique t_init pass P0 vertex
#version 120
struct VS_OUTPUT
{
    vec4 Pos;
    vec2 Tex;
};
struct VS_INPUT
{
    vec4 Pos;
    vec2 Tex;
};
uniform vec2 DestRegionCoord;
uniform vec2 DestRegionSize;
VS_OUTPUT vs_image_processing(VS_INPUT In)
{
    VS_OUTPUT o;
    o.Pos = vec4(vec2(In.Pos.x, In.Pos.y), 0.0, 1.0);
    o.Tex = DestRegionCoord + In.Tex * DestRegionSize;
    return o;
}

void main()
{
    VS_INPUT cg_In;
    cg_In.Pos = gl_Vertex;
    cg_In.Tex = gl_MultiTexCoord0.xy;
    VS_OUTPUT cg_result = vs_image_processing(cg_In);
    gl_Position = cg_result.Pos;
    gl_TexCoord[0] = vec4(cg_result.Tex, 0.0, 1.0);
}
// ---- technique t_init pass P0 fragment
#version 120
struct VS_OUTPUT
{
    vec4 Pos;
    vec2 Tex;
};
uniform vec2 InvDestRegionSize;
uniform sampler2D Previous;
vec4 ps_copy(VS_OUTPUT In)
{
    return texture2D(Previous, In.Tex * InvDestRegionSize);
}

void main()
{
    VS_OUTPUT cg_In;
    cg_In.Pos = gl_FragCoord;
    cg_In.Tex = gl_TexCoord[0].xy;
    vec4 cg_result = ps_copy(cg_In);
    gl_FragColor = cg_result;
}
// ---- technique t_coverage pass P0 vertex
#version 120
struct VS_OUTPUT
{
    vec4 Pos;
    vec2 Tex;
};
struct VS_INPUT
{
    vec4 Pos;
    vec2 Tex;
};
uniform vec2 DestRegionCoord;
uniform vec2 DestRegionSize;
VS_OUTPUT vs_image_processing(VS_INPUT In)
{
    VS_OUTPUT o;
    o.Pos = vec4(vec2(In.Pos.x, In.Pos.y), 0.0, 1.0);
    o.Tex = DestRegionCoord + In.Tex * DestRegionSize;
    return o;
}

void main()
{
    VS_INPUT cg_In;
    cg_In.Pos = gl_Vertex;
    cg_In.Tex = gl_MultiTexCoord0.xy;
    VS_OUTPUT cg_result = vs_image_processing(cg_In);
    gl_Position = cg_result.Pos;
    gl_TexCoord[0] = vec4(cg_result.Tex, 0.0, 1.0);
}
// ---- technique t_coverage pass P0 fragment
#version 120
struct VS_OUTPUT
{
    vec4 Pos;
    vec2 Tex;
};
uniform vec2 InvDestRegionSize;
uniform sampler2D TileMap;
uniform sampler2D Coverage;
uniform sampler2D ViewDepth;
uniform sampler2D Normals;
uniform float BrushRadius;
uniform float BrushHardness;
uniform vec4 Dabs[32];
uniform float DabCount;
uniform vec4 DabBounds;
uniform float StrokeTag;
uniform vec4 MirrorPlane;
uniform float VisibleOnly;
uniform vec4 ViewRows[4];
uniform vec3 Eye;
uniform vec2 NearFar;
uniform float PixelAtOne;
float dabStrength(float d)
{
    float inner = BrushHardness * BrushRadius;
    float falloff = d <= inner ? 1.0 : 1.0 - smoothstep(inner, BrushRadius, d);
    return d < BrushRadius ? falloff : 0.0;
}

float eyeDepth(float d)
{
    return NearFar.x * NearFar.y / (NearFar.y - d * (NearFar.y - NearFar.x));
}

float seen(vec3 s, vec3 n)
{
    vec3 toEye = Eye - s;
    float facing = dot(n, toEye);
    bool hasNormal = dot(n, n) > 0.25;
    if (hasNormal && facing <= 0.0)
        return 0.0;
    vec4 p = vec4(s, 1.0);
    vec4 clip = vec4(dot(ViewRows[0], p), dot(ViewRows[1], p), dot(ViewRows[2], p), dot(ViewRows[3], p));
    if (clip.w <= 0.0)
        return 0.0;
    vec3 ndc = clip.xyz / clip.w;
    if (abs(ndc.x) > 1.0 || abs(ndc.y) > 1.0)
        return 0.0;
    float shown = eyeDepth(texture2D(ViewDepth, ndc.xy * 0.5 + 0.5).x);
    float here = eyeDepth(ndc.z * 0.5 + 0.5);
    float cosine = hasNormal ? facing / max(length(toEye) * length(n), 1.0e-12) : 1.0;
    float slope = min(sqrt(max(1.0 - cosine * cosine, 0.0)) / max(cosine, 0.05), 20.0);
    return here <= shown + 0.003 + here * PixelAtOne * slope ? 1.0 : 0.0;
}

vec3 mirrorPoint(vec3 s)
{
    return s - 2.0 * (dot(s, MirrorPlane.xyz) - MirrorPlane.w) * MirrorPlane.xyz;
}

float strokeCoverage(vec2 uv)
{
    vec3 surface = texture2D(TileMap, uv).xyz;
    vec4 stored = texture2D(Coverage, uv);
    float coverage = abs(stored.w - StrokeTag) < 0.5 / 255.0 ? stored.x : 0.0;
    if (!(distance(surface, DabBounds.xyz) < DabBounds.w))
        return coverage;
    float direct = 1.0;
    float mirrored = 1.0;
    if (VisibleOnly > 0.0)
    {
        vec3 n = texture2D(Normals, uv).xyz * 2.0 - 1.0;
        direct = seen(surface, n);
        mirrored = seen(mirrorPoint(surface), n - 2.0 * dot(n, MirrorPlane.xyz) * MirrorPlane.xyz);
    }
    for (int i = 0; i < 32; i++)
    {
        if (float(i) >= DabCount)
            break;
        float visible = Dabs[i].w > 0.5 ? mirrored : direct;
        coverage = max(coverage, visible * dabStrength(distance(surface, Dabs[i].xyz)));
    }
    return coverage;
}

vec4 ps_coverage(VS_OUTPUT In)
{
    return vec4(vec3(strokeCoverage(In.Tex * InvDestRegionSize)), StrokeTag);
}

void main()
{
    VS_OUTPUT cg_In;
    cg_In.Pos = gl_FragCoord;
    cg_In.Tex = gl_TexCoord[0].xy;
    vec4 cg_result = ps_coverage(cg_In);
    gl_FragColor = cg_result;
}
// ---- technique t_layer pass P0 vertex
#version 120
struct VS_OUTPUT
{
    vec4 Pos;
    vec2 Tex;
};
struct VS_INPUT
{
    vec4 Pos;
    vec2 Tex;
};
uniform vec2 DestRegionCoord;
uniform vec2 DestRegionSize;
VS_OUTPUT vs_image_processing(VS_INPUT In)
{
    VS_OUTPUT o;
    o.Pos = vec4(vec2(In.Pos.x, In.Pos.y), 0.0, 1.0);
    o.Tex = DestRegionCoord + In.Tex * DestRegionSize;
    return o;
}

void main()
{
    VS_INPUT cg_In;
    cg_In.Pos = gl_Vertex;
    cg_In.Tex = gl_MultiTexCoord0.xy;
    VS_OUTPUT cg_result = vs_image_processing(cg_In);
    gl_Position = cg_result.Pos;
    gl_TexCoord[0] = vec4(cg_result.Tex, 0.0, 1.0);
}
// ---- technique t_layer pass P0 fragment
#version 120
struct VS_OUTPUT
{
    vec4 Pos;
    vec2 Tex;
};
uniform vec2 InvDestRegionSize;
uniform sampler2D Previous;
uniform sampler2D Src;
uniform float LayerOpacity;
uniform float LayerCoverage;
uniform float LayerMode;
vec4 ps_layer(VS_OUTPUT In)
{
    vec2 uv = In.Tex * InvDestRegionSize;
    vec4 below = texture2D(Previous, uv);
    vec4 layer = texture2D(Src, uv);
    float w = LayerOpacity * (LayerCoverage > 0.5 ? layer.w : 1.0);
    vec3 c = layer.xyz;
    if (LayerMode > 1.5)
    {
        c = min(below.xyz + layer.xyz, vec3(1.0, 1.0, 1.0));
    }
    else
        if (LayerMode > 0.5)
        {
            c = below.xyz * layer.xyz;
        }
    return vec4(below.xyz + (c - below.xyz) * w, below.w);
}

void main()
{
    VS_OUTPUT cg_In;
    cg_In.Pos = gl_FragCoord;
    cg_In.Tex = gl_TexCoord[0].xy;
    vec4 cg_result = ps_layer(cg_In);
    gl_FragColor = cg_result;
}
// ---- technique t_move pass P0 vertex
#version 120
struct VS_OUTPUT
{
    vec4 Pos;
    vec2 Tex;
};
struct VS_INPUT
{
    vec4 Pos;
    vec2 Tex;
};
uniform vec2 DestRegionCoord;
uniform vec2 DestRegionSize;
VS_OUTPUT vs_image_processing(VS_INPUT In)
{
    VS_OUTPUT o;
    o.Pos = vec4(vec2(In.Pos.x, In.Pos.y), 0.0, 1.0);
    o.Tex = DestRegionCoord + In.Tex * DestRegionSize;
    return o;
}

void main()
{
    VS_INPUT cg_In;
    cg_In.Pos = gl_Vertex;
    cg_In.Tex = gl_MultiTexCoord0.xy;
    VS_OUTPUT cg_result = vs_image_processing(cg_In);
    gl_Position = cg_result.Pos;
    gl_TexCoord[0] = vec4(cg_result.Tex, 0.0, 1.0);
}
// ---- technique t_move pass P0 fragment
#version 120
struct VS_OUTPUT
{
    vec4 Pos;
    vec2 Tex;
};
uniform sampler2D Src;
uniform vec2 SrcPos;
uniform vec2 SrcRes;
uniform vec2 DstPos;
uniform vec2 SrcScaling;
vec4 ps_move(VS_OUTPUT In)
{
    vec2 src = SrcPos + (In.Tex - DstPos) * SrcScaling;
    return texture2D(Src, src / SrcRes);
}

void main()
{
    VS_OUTPUT cg_In;
    cg_In.Pos = gl_FragCoord;
    cg_In.Tex = gl_TexCoord[0].xy;
    vec4 cg_result = ps_move(cg_In);
    gl_FragColor = cg_result;
}
