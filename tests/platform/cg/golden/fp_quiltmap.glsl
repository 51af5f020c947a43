// ---- program fragment
#version 120
uniform sampler3D RefTex;
uniform vec3 reftex_cell_size;
uniform float boxres;
uniform vec3 level_cell_size;
uniform mat4 transform;
uniform sampler2D TileMap;
uniform sampler2D UVMap;
uniform sampler2D PaintMap;
uniform sampler2D LookupTbl;
uniform sampler2D DecodePresence;
uniform float BaseTileRes;
uniform float TileMapRes;
uniform float TileRes;
uniform sampler3D Grid0;
uniform sampler3D Grid1;
uniform sampler3D Grid2;
uniform sampler3D Grid0Hi;
uniform sampler3D Grid1Hi;
uniform sampler3D Grid2Hi;
uniform float WideGrids;
uniform vec2 UVMapSize;
uniform vec3 Grid0Size;
uniform vec3 Grid1Size;
uniform vec3 Grid2Size;
uniform vec3 LvlSizes;
vec4 texelBytes(sampler3D grid, vec3 at)
{
    return floor(texture3D(grid, at) * 255.0 + 0.5);
}

vec4 gridTexel(sampler3D grid, sampler3D high, float wide, vec3 texel, vec3 size)
{
    vec3 at = (texel + 0.5) / size;
    vec4 t = texelBytes(grid, at);
    if (wide > 0.0)
        t += 256.0 * texelBytes(high, at);
    return t;
}

vec3 brickTexel(vec3 p, float cells, float edge, vec2 brick)
{
    vec3 cell = min(floor(p * cells), vec3(cells - 1.0));
    vec3 local = cell - floor(cell / edge) * edge;
    return local + vec3(brick * edge, 0.0);
}

float facePresent(float mask, float face)
{
    float shifted = floor(mask / exp2(face));
    return shifted - floor(shifted / 2.0) * 2.0;
}

vec4 cg_main_(vec3 cube, vec3 normal, vec3 modelNormal, sampler3D RefTex, vec3 reftex_cell_size, float boxres, vec3 level_cell_size, mat4 transform, sampler2D TileMap, sampler2D UVMap, sampler2D PaintMap, sampler2D LookupTbl, sampler2D DecodePresence, float BaseTileRes, float TileMapRes, float TileRes, sampler3D Grid0, sampler3D Grid1, sampler3D Grid2, sampler3D Grid0Hi, sampler3D Grid1Hi, sampler3D Grid2Hi, float WideGrids, vec2 UVMapSize, vec3 Grid0Size, vec3 Grid1Size, vec3 Grid2Size, vec3 LvlSizes)
{
    vec3 p = clamp(cube, 0.0, 1.0);
    float cells = LvlSizes.x;
    vec4 t = gridTexel(Grid0, Grid0Hi, WideGrids, brickTexel(p, cells, cells, vec2(0.0, 0.0)), Grid0Size);
    if (t.w == 0.0)
    {
        cells = LvlSizes.y;
        t = gridTexel(Grid1, Grid1Hi, WideGrids, brickTexel(p, cells, LvlSizes.y / LvlSizes.x, t.xy), Grid1Size);
        if (t.w == 0.0)
        {
            cells = LvlSizes.z;
            t = gridTexel(Grid2, Grid2Hi, WideGrids, brickTexel(p, cells, LvlSizes.z / LvlSizes.y, t.xy), Grid2Size);
        }
    }
    if (t.w == 0.0)
        return vec4(0.4, 0.4, 0.4, 1.0);
    float A = t.w;
    vec3 leafCell = floor(min(floor(p * cells), vec3(cells - 1.0)) / A);
    vec3 inLeaf = clamp((p * cells - leafCell * A) / A, 0.0, 1.0);
    float res = BaseTileRes * A / cells;
    float size = (res <= 1.0 ? 1.0 : exp2(ceil(log2(res) - 0.001))) + 1.0;
    vec2 origin = floor(texture2D(UVMap, (t.yz + 0.5) / UVMapSize).xy * 32767.0 + 0.5);
    float mask = t.x;
    vec3 n = modelNormal;
    vec3 an = abs(n);
    float axis = an.x > an.y && an.x > an.z ? 0.0 : an.y > an.z ? 1.0 : 2.0;
    float component = axis == 0.0 ? n.x : axis == 1.0 ? n.y : n.z;
    float dominant = axis * 2.0 + (component > 0.0 ? 0.0 : 1.0);
    float dominantPresent = facePresent(mask, dominant);
    float face = dominant;
    if (dominantPresent <= 0.0)
    {
        face = 0.0;
        float best = -10.0;
        for (int f = 0; f < 6; f++)
        {
            float ff = float(f);
            float fAxis = floor(ff / 2.0);
            float isPlus = ff - fAxis * 2.0 == 0.0 ? 1.0 : 0.0;
            float c = fAxis == 0.0 ? n.x : fAxis == 1.0 ? n.y : n.z;
            float score = isPlus == 1.0 ? c : -c;
            if (facePresent(mask, ff) > 0.0 && score > best)
            {
                best = score;
                face = ff;
            }
        }
    }
    float faceAxis = floor(face / 2.0);
    float slot = face;
    vec2 ab = faceAxis == 0.0 ? inLeaf.yz : faceAxis == 1.0 ? inLeaf.xz : inLeaf.xy;
    vec2 texel = origin + vec2(slot * size, 0.0) + ab * (size - 1.0) * TileRes;
    vec4 paint = texture2D(PaintMap, (texel + 0.5) / TileMapRes);
    float diffuse = clamp(normalize(normal).z, 0.0, 1.0);
    return vec4(paint.xyz * (0.25 + 0.75 * diffuse), 1.0);
}

void main()
{
    vec3 cg_cube;
    cg_cube = gl_TexCoord[0].xyz;
    vec3 cg_normal;
    cg_normal = gl_TexCoord[1].xyz;
    vec3 cg_modelNormal;
    cg_modelNormal = gl_TexCoord[3].xyz;
    vec4 cg_result = cg_main_(cg_cube, cg_normal, cg_modelNormal, RefTex, reftex_cell_size, boxres, level_cell_size, transform, TileMap, UVMap, PaintMap, LookupTbl, DecodePresence, BaseTileRes, TileMapRes, TileRes, Grid0, Grid1, Grid2, Grid0Hi, Grid1Hi, Grid2Hi, WideGrids, UVMapSize, Grid0Size, Grid1Size, Grid2Size, LvlSizes);
    gl_FragColor = cg_result;
}
