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
uniform vec3 BrushCenter;
uniform vec3 BrushColor;
uniform float BrushRadius;
uniform sampler2D TileMap;
uniform sampler2D Previous;
uniform vec2 InvDestRegionSize;
vec4 ps_main(VS_OUTPUT In)
{
    vec2 uv = In.Tex * InvDestRegionSize;
    vec4 previous = texture2D(Previous, uv);
    vec4 surface = texture2D(TileMap, uv);
    float d = length(surface.xyz - BrushCenter) / BrushRadius;
    float w = surface.w * clamp(1.0 - d * d, 0.0, 1.0);
    return vec4(mix(previous.rgb, BrushColor, vec3(w)), previous.a);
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
uniform sampler2D Previous;
uniform vec2 InvDestRegionSize;
vec4 ps_init(VS_OUTPUT In)
{
    return texture2D(Previous, In.Tex * InvDestRegionSize);
}

void main()
{
    VS_OUTPUT cg_In;
    cg_In.Pos = gl_FragCoord;
    cg_In.Tex = gl_TexCoord[0].xy;
    vec4 cg_result = ps_init(cg_In);
    gl_FragColor = cg_result;
}
