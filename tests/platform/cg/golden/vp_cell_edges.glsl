// ---- program vertex
#version 120
struct EdgeOut
{
    vec4 hpos;
    vec3 place;
    float fog;
};
uniform mat4 cg_vp_ViewProj;
uniform vec4 cg_vp_EyeDepth;
uniform vec4 cg_vp_Viewport;
uniform vec3 cg_vp_Fog;
EdgeOut cg_main_(vec4 first, vec3 second, vec2 corner, mat4 ViewProj, vec4 EyeDepth, vec4 Viewport, vec3 Fog)
{
    EdgeOut o;
    vec4 pa = vec4(first.xyz, 1.0);
    vec4 pb = vec4(second, 1.0);
    vec4 ca = pa * ViewProj;
    vec4 cb = pb * ViewProj;
    float za = dot(EyeDepth, pa);
    float zb = dot(EyeDepth, pb);
    float nearZ = -Fog.z * 1.0001;
    if (za > nearZ)
    {
        ca = mix(cb, ca, vec4((nearZ - zb) / (za - zb)));
        za = nearZ;
    }
    if (zb > nearZ)
    {
        cb = mix(ca, cb, vec4((nearZ - za) / (zb - za)));
        zb = nearZ;
    }
    vec2 along = (cb.xy / cb.w - ca.xy / ca.w) * 0.5 * Viewport.zw;
    float size = sqrt(dot(along, along));
    along = size > 1.0e-06 ? along / size : vec2(1.0, 0.0);
    vec2 across = vec2(-along.y, along.x);
    bool atFirst = corner.y < 0.5;
    vec4 clip = atFirst ? ca : cb;
    vec2 offset = across * corner.x + along * (atFirst ? -0.5 : 0.5);
    clip.xy += offset * 2.0 / Viewport.zw * clip.w;
    o.hpos = za > nearZ ? vec4(0.0, 0.0, 2.0, 1.0) : clip;
    o.place = vec3(corner.x, atFirst ? -0.5 : size + 0.5, size);
    o.fog = clamp((Fog.y + (atFirst ? za : zb)) / (Fog.y - Fog.x), 0.0, 1.0);
    return o;
}

void main()
{
    vec4 cg_first;
    cg_first = gl_Vertex;
    vec3 cg_second;
    cg_second = gl_MultiTexCoord0.xyz;
    vec2 cg_corner;
    cg_corner = gl_MultiTexCoord1.xy;
    EdgeOut cg_result = cg_main_(cg_first, cg_second, cg_corner, cg_vp_ViewProj, cg_vp_EyeDepth, cg_vp_Viewport, cg_vp_Fog);
    gl_Position = cg_result.hpos;
    gl_TexCoord[0] = vec4(cg_result.place, 1.0);
    gl_TexCoord[1] = vec4(cg_result.fog, 0.0, 0.0, 1.0);
}
