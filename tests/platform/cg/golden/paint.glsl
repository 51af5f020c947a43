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
uniform vec3 BrushColor;
uniform float BrushRadius;
uniform float BrushHardness;
uniform float BrushOpacity;
uniform vec4 Dabs[32];
uniform float DabCount;
uniform vec4 DabBounds;
uniform float StrokeTag;
float dabStrength(float d)
{
    float inner = BrushHardness * BrushRadius;
    float falloff = d <= inner ? 1.0 : 1.0 - smoothstep(inner, BrushRadius, d);
    return d < BrushRadius ? falloff : 0.0;
}

float strokeCoverage(vec2 uv)
{
    vec3 surface = texture2D(TileMap, uv).xyz;
    vec4 stored = texture2D(Coverage, uv);
    float coverage = abs(stored.w - StrokeTag) < 0.5 / 255.0 ? stored.x : 0.0;
    if (!(distance(surface, DabBounds.xyz) < DabBounds.w))
        return coverage;
    for (int i = 0; i < 32; i++)
    {
        if (float(i) >= DabCount)
            break;
        coverage = max(coverage, dabStrength(distance(surface, Dabs[i].xyz)));
    }
    return coverage;
}

vec4 ps_main(VS_OUTPUT In)
{
    vec2 uv = In.Tex * InvDestRegionSize;
    vec4 start = texture2D(Start, uv);
    float w = strokeCoverage(uv) * BrushOpacity;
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
uniform float BrushRadius;
uniform float BrushHardness;
uniform vec4 Dabs[32];
uniform float DabCount;
uniform vec4 DabBounds;
uniform float StrokeTag;
float dabStrength(float d)
{
    float inner = BrushHardness * BrushRadius;
    float falloff = d <= inner ? 1.0 : 1.0 - smoothstep(inner, BrushRadius, d);
    return d < BrushRadius ? falloff : 0.0;
}

float strokeCoverage(vec2 uv)
{
    vec3 surface = texture2D(TileMap, uv).xyz;
    vec4 stored = texture2D(Coverage, uv);
    float coverage = abs(stored.w - StrokeTag) < 0.5 / 255.0 ? stored.x : 0.0;
    if (!(distance(surface, DabBounds.xyz) < DabBounds.w))
        return coverage;
    for (int i = 0; i < 32; i++)
    {
        if (float(i) >= DabCount)
            break;
        coverage = max(coverage, dabStrength(distance(surface, Dabs[i].xyz)));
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
