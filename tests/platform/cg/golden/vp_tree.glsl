// ---- program vertex
#version 120
struct VertexOut
{
    vec4 hpos;
    vec3 cube;
    vec3 normal;
    vec3 corner;
    vec3 modelNormal;
};
uniform mat4 cg_vp_ViewProj;
uniform mat4 cg_vp_View;
uniform mat4 cg_vp_ITView;
VertexOut cg_main_(vec4 position, vec3 normal, vec3 cube, vec3 corner, mat4 ViewProj, mat4 View, mat4 ITView)
{
    VertexOut o;
    o.hpos = position * ViewProj;
    o.cube = cube;
    o.normal = (vec4(normal, 0.0) * ITView).xyz;
    o.corner = corner;
    o.modelNormal = normal;
    return o;
}

void main()
{
    vec4 cg_position;
    cg_position = gl_Vertex;
    vec3 cg_normal;
    cg_normal = gl_Normal;
    vec3 cg_cube;
    cg_cube = gl_MultiTexCoord0.xyz;
    vec3 cg_corner;
    cg_corner = gl_MultiTexCoord2.xyz;
    VertexOut cg_result = cg_main_(cg_position, cg_normal, cg_cube, cg_corner, cg_vp_ViewProj, cg_vp_View, cg_vp_ITView);
    gl_Position = cg_result.hpos;
    gl_TexCoord[0] = vec4(cg_result.cube, 1.0);
    gl_TexCoord[1] = vec4(cg_result.normal, 1.0);
    gl_TexCoord[2] = vec4(cg_result.corner, 1.0);
    gl_TexCoord[3] = vec4(cg_result.modelNormal, 1.0);
}
