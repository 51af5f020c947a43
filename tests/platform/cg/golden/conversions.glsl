// ---- program fragment
#version 120
float cg_fmod(float a, float b)
{
    float q = a / b;
    return a - b * (sign(q) * floor(abs(q)));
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
    vec4 pick = mix(vec4(1.0), Color, vec4(lt));
    ivec4 n = ivec4(mix(vec4(ivec4(0)), vec4(ivec4(1, 2, 3, 4)), vec4(lt)));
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
