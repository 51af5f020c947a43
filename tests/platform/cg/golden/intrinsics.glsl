// ---- program fragment
#version 120
#extension GL_ARB_shader_texture_lod : enable
#extension GL_ARB_texture_rectangle : enable
void cg_clip(float x)
{
    if (x < 0.0)
        discard;
}
void cg_clip(vec3 x)
{
    if (any(lessThan(x, vec3(0.0))))
        discard;
}
float cg_fmod(float a, float b)
{
    float q = a / b;
    return a - b * (sign(q) * floor(abs(q)));
}
bool cg_isinf(float x)
{
    return x == x && abs(x) > 3.402823466e38;
}
bool cg_isnan(float x)
{
    return x != x;
}
bvec3 cg_isnan(vec3 x)
{
    return notEqual(x, x);
}
vec2 cg_log10(vec2 x)
{
    return log2(x) * 0.30103;
}
vec2 cg_round(vec2 x)
{
    return floor(x + 0.5);
}
void cg_sincos(float x, out float s, out float c)
{
    s = sin(x);
    c = cos(x);
}
vec2 cg_trunc(vec2 x)
{
    return sign(x) * floor(abs(x));
}
uniform sampler1D Ramp;
uniform sampler2D Image;
uniform sampler3D Volume;
uniform sampler2DRect Rect;
uniform samplerCube Sky;
uniform mat4 M;
uniform int Count;
vec4 cg_main_(vec2 uv, vec3 dir, vec4 q)
{
    vec4 t = texture1D(Ramp, uv.x) + texture2D(Image, uv) + texture3D(Volume, dir) + texture2DRect(Rect, uv * 64.0) + textureCube(Sky, dir) + texture2DProj(Image, q) + texture2DLod(Image, q.xy, q.w) + texture2D(Image, q.xy, q.w);
    vec3 n = normalize(cross(dir, vec3(0.0, 1.0, 0.0)));
    float a = mix(0.25, 0.75, fract(uv.x)) + clamp(uv.y * 2.0, 0.0, 1.0) + inversesqrt(dot(n, n)) + cg_fmod(uv.x, 0.3);
    vec2 r = cg_round(uv * 10.0) + cg_trunc(uv * 10.0) + atan(uv, uv.yx) + dFdx(uv) + dFdy(uv) + cg_log10(uv + 1.0);
    float si;
    float co;
    cg_sincos(a, si, co);
    cg_clip(t.w - 0.5);
    cg_clip(t.xyz);
    bool bad = cg_isnan(a) || cg_isinf(a) || any(cg_isnan(n));
    vec4 m = t * M + M * t + (M * M)[0];
    vec4 s = smoothstep(vec4(0.0), vec4(1.0), t) + step(vec4(0.5), t) + clamp(t, vec4(0.0), vec4(1.0)) + min(t, vec4(2.0)) + max(vec4(2.0), t) + abs(t) + pow(t, vec4(2.0)) + exp2(t) + log2(t + 1.0) + floor(t) + ceil(t) + sign(t) + sqrt(t) + reflect(t, t) + length(t) + refract(t, t, 0.5);
    return bad ? vec4(0.0) : s + m + vec4(r, si, co) + a + transpose(M)[1] + float(int(abs(float(Count))) + int(max(float(Count), 3.0)));
}

void main()
{
    vec2 cg_uv;
    cg_uv = gl_TexCoord[0].xy;
    vec3 cg_dir;
    cg_dir = gl_TexCoord[1].xyz;
    vec4 cg_q;
    cg_q = gl_TexCoord[2];
    vec4 cg_result = cg_main_(cg_uv, cg_dir, cg_q);
    gl_FragColor = cg_result;
}
