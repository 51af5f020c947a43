// ---- program fragment
#version 120
float cg_fmod(float a, float b)
{
    float q = a / b;
    return a - b * (sign(q) * floor(abs(q)));
}
vec3 cg_fmod(vec3 a, vec3 b)
{
    vec3 q = a / b;
    return a - b * (sign(q) * floor(abs(q)));
}
uniform sampler3D RefTex;
uniform vec3 reftex_cell_size;
uniform float boxres;
vec4 octreeLeaf(vec3 p, sampler3D RefTex, vec3 reftex_cell_size, float boxres, out float depth)
{
    vec3 box = vec3(0.0, 0.0, 0.0);
    float scale = boxres;
    vec4 texel = vec4(255.0, 255.0, 255.0, 1.0);
    depth = 0.0;
    for (int d = 0; d <= 8; d++)
    {
        vec3 cell = floor(p * scale);
        vec3 slot = cg_fmod(cell, vec3(boxres));
        vec3 coord = (box + (slot + 0.5) / boxres) * reftex_cell_size;
        texel = floor(texture3D(RefTex, coord) * 255.0 + 0.5);
        if (cg_fmod(texel.w, 2.0) == 1.0)
            break;
        box = cg_fmod(cell + texel.xyz, vec3(64.0));
        scale = scale * boxres;
        depth = depth + 1.0;
    }
    return texel;
}

vec4 cg_main_(vec3 cube, sampler3D RefTex, vec3 reftex_cell_size, float boxres)
{
    float depth;
    vec4 leaf = octreeLeaf(cube, RefTex, reftex_cell_size, boxres, depth);
    return vec4(leaf.xyz / 255.0, 1.0);
}

void main()
{
    vec3 cg_cube;
    cg_cube = gl_TexCoord[0].xyz;
    vec4 cg_result = cg_main_(cg_cube, RefTex, reftex_cell_size, boxres);
    gl_FragColor = cg_result;
}
