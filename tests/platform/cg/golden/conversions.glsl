// ---- program fragment
#version 120
float cg_fmod(float a, float b)
{
    float q = a / b;
    return a - b * (sign(q) * floor(abs(q)));
}
ivec4 cg_select(bvec4 c, ivec4 a, ivec4 b)
{
    return ivec4(c.x ? a.x : b.x, c.y ? a.y : b.y, c.z ? a.z : b.z, c.w ? a.w : b.w);
}
vec4 cg_select(bvec4 c, vec4 a, vec4 b)
{
    return vec4(c.x ? a.x : b.x, c.y ? a.y : b.y, c.z ? a.z : b.z, c.w ? a.w : b.w);
}
uniform vec4 Color;
uniform mat3x4 Rows;
uniform int Count;
vec4 cg_main_(vec2 uv, vec4 wpos)
{
    vec4 c = vec4(0.0);
    vec3 p = Color.xyz;
    float s = uv.x;
    vec3 x = vec3(s);
    float h = float(Count / 2) + 0.5;
    int i = int(h);
    mat4 m = mat4(vec4(1.0), vec4(1.0), vec4(1.0), vec4(1.0));
    mat3 t = mat3(m);
    bvec4 lt = lessThan(Color, wpos);
    bvec2 eq = equal(uv, vec2(0.5));
    vec4 pick = cg_select(lt, Color, vec4(1.0));
    ivec4 n = cg_select(lt, ivec4(1, 2, 3, 4), ivec4(0));
    c.xyz = p + x * t[1] + Rows[2].xyz;
    c.w = float(i) + float(int(cg_fmod(float(Count), 3.0))) + cg_fmod(h, 2.0);
    if (any(eq) && !all(lt))
        c += pick + vec4(n);
    return c * vec4(lt) + -c;
}

void main()
{
    vec2 cg_uv;
    cg_uv = gl_TexCoord[0].xy;
    vec4 cg_wpos;
    cg_wpos = gl_FragCoord;
    vec4 cg_result = cg_main_(cg_uv, cg_wpos);
    gl_FragColor = cg_result;
}
