// ---- program vertex
#version 120
struct appin
{
    vec4 position;
    vec3 normal;
    vec4 cg_texture_;
    vec4 weights;
};
struct vertout
{
    vec4 hpos;
    vec3 cg_input_;
    vec4 color;
};
attribute vec4 cg_attr6;
uniform mat4 cg_vp_ModelViewProj;
uniform mat4 cg_vp_ITView;
uniform vec4 cg_vp_cg_gl_Light_;
uniform vec3 cg_vp_lightDir;
vec3 shade(vec3 n, vec3 l)
{
    return max(dot(n, l), 0.0) * cg_vp_cg_gl_Light_.rgb;
}

vertout cg_main_(appin IN, vec3 lightDir, out vec2 uvOut, out float size)
{
    vertout OUT;
    OUT.hpos = IN.position * cg_vp_ModelViewProj;
    vec3 n = IN.normal * mat3(cg_vp_ITView);
    OUT.cg_input_ = n * IN.weights.x;
    OUT.color = vec4(shade(n, lightDir), 1.0);
    uvOut = IN.cg_texture_.xy;
    size = 2.0;
    return OUT;
}

void main()
{
    appin cg_IN;
    cg_IN.position = gl_Vertex;
    cg_IN.normal = gl_Normal;
    cg_IN.cg_texture_ = gl_MultiTexCoord0;
    cg_IN.weights = cg_attr6;
    vec2 cg_uvOut;
    float cg_size;
    vertout cg_result = cg_main_(cg_IN, cg_vp_lightDir, cg_uvOut, cg_size);
    gl_Position = cg_result.hpos;
    gl_TexCoord[1] = vec4(cg_result.cg_input_, 1.0);
    gl_FrontColor = cg_result.color;
    gl_TexCoord[0] = vec4(cg_uvOut, 0.0, 1.0);
    gl_PointSize = cg_size;
}
