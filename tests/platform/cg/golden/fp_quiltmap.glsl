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
uniform float FilterMinified;
uniform float BlendFaces;
uniform vec4 CursorCentre;
uniform vec2 CursorRadii;
uniform float Wireframe;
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

float faceScore(vec3 n, float f)
{
    float fAxis = floor(f / 2.0);
    float c = fAxis == 0.0 ? n.x : fAxis == 1.0 ? n.y : n.z;
    return f - fAxis * 2.0 == 0.0 ? c : -c;
}

vec4 tilePaint(sampler2D paintMap, vec2 texel, vec2 lo, float size, float footprint, float mapRes)
{
    float taps = min(ceil(footprint * 0.5), 4.0);
    if (taps <= 1.0)
        return texture2D(paintMap, (texel + 0.5) / mapRes);
    vec2 hi = lo + (size - 1.0);
    float spacing = footprint / taps;
    vec4 sum = vec4(0.0, 0.0, 0.0, 0.0);
    int n = int(taps);
    for (int i = 0; i < n; i++)
    {
        for (int j = 0; j < n; j++)
        {
            vec2 at = clamp(texel + (vec2(i, j) + 0.5 - 0.5 * taps) * spacing, lo, hi);
            sum += texture2D(paintMap, (at + 0.5) / mapRes);
        }
    }
    return sum / (taps * taps);
}

vec4 facePaint(sampler2D paintMap, float face, vec2 origin, float size, vec3 inLeaf, float footprint, float mapRes, float tileRes)
{
    float faceAxis = floor(face / 2.0);
    vec2 lo = origin + vec2(face * size, 0.0);
    vec2 ab = faceAxis == 0.0 ? inLeaf.yz : faceAxis == 1.0 ? inLeaf.xz : inLeaf.xy;
    return tilePaint(paintMap, lo + ab * (size - 1.0) * tileRes, lo, size, footprint, mapRes);
}

vec3 ringOver(vec3 colour, float d, float dd, float radius, float width)
{
    float e = abs(d - radius) / max(dd, 1.0e-07);
    if (e < 0.5 * width)
        return vec3(1.0, 1.0, 0.85);
    if (e < 0.5 * width + 1.2)
        return vec3(0.0, 0.0, 0.0);
    return colour;
}

vec4 cg_main_(vec3 cube, vec3 normal, vec3 corner, vec3 modelNormal, sampler3D RefTex, vec3 reftex_cell_size, float boxres, vec3 level_cell_size, mat4 transform, sampler2D TileMap, sampler2D UVMap, sampler2D PaintMap, sampler2D LookupTbl, sampler2D DecodePresence, float BaseTileRes, float TileMapRes, float TileRes, sampler3D Grid0, sampler3D Grid1, sampler3D Grid2, sampler3D Grid0Hi, sampler3D Grid1Hi, sampler3D Grid2Hi, float WideGrids, vec2 UVMapSize, vec3 Grid0Size, vec3 Grid1Size, vec3 Grid2Size, vec3 LvlSizes, float FilterMinified, float BlendFaces, vec4 CursorCentre, vec2 CursorRadii, float Wireframe)
{
    vec3 p = clamp(cube, 0.0, 1.0);
    float pixel = max(length(dFdx(p)), length(dFdy(p)));
    vec3 perPixel = sqrt(dFdx(corner) * dFdx(corner) + dFdy(corner) * dFdy(corner));
    vec3 through = clamp(corner / max(perPixel, vec3(1.0e-07, 1.0e-07, 1.0e-07)), 0.0, 1.0);
    float edgeKeep = through.x * through.y * through.z;
    float cursorDistance = distance(p, CursorCentre.xyz);
    float cursorChange = abs(dFdx(cursorDistance)) + abs(dFdy(cursorDistance));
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
            float score = faceScore(n, ff);
            if (facePresent(mask, ff) > 0.0 && score > best)
            {
                best = score;
                face = ff;
            }
        }
    }
    float footprint = FilterMinified * pixel * (size - 1.0) * TileRes * cells / A;
    vec4 paint = facePaint(PaintMap, face, origin, size, inLeaf, footprint, TileMapRes, TileRes);
    if (BlendFaces > 0.0)
    {
        vec3 un = normalize(n);
        float chosen = 0.0;
        float runnerUp = -10.0;
        float other = -1.0;
        for (int f = 0; f < 6; f++)
        {
            float ff = float(f);
            float score = faceScore(un, ff);
            if (ff == face)
            {
                chosen = score;
            }
            else
                if (score > runnerUp && facePresent(mask, ff) > 0.0)
                {
                    runnerUp = score;
                    other = ff;
                }
        }
        float gap = max(chosen - runnerUp, 0.0);
        if (other >= 0.0 && gap < 0.15)
        {
            float w = 0.5 + 0.5 * gap / 0.15;
            paint = w * paint + (1.0 - w) * facePaint(PaintMap, other, origin, size, inLeaf, footprint, TileMapRes, TileRes);
        }
    }
    float diffuse = clamp(normalize(normal).z, 0.0, 1.0);
    vec3 colour = paint.xyz * (0.25 + 0.75 * diffuse);
    if (CursorCentre.w > 0.0)
    {
        colour = ringOver(colour, cursorDistance, cursorChange, CursorRadii.x, 2.0);
        if (CursorRadii.y < CursorRadii.x)
            colour = ringOver(colour, cursorDistance, cursorChange, CursorRadii.y, 1.0);
    }
    if (Wireframe > 0.0)
    {
        colour *= edgeKeep;
    }
    return vec4(colour, 1.0);
}

void main()
{
    vec3 cg_cube;
    cg_cube = gl_TexCoord[0].xyz;
    vec3 cg_normal;
    cg_normal = gl_TexCoord[1].xyz;
    vec3 cg_corner;
    cg_corner = gl_TexCoord[2].xyz;
    vec3 cg_modelNormal;
    cg_modelNormal = gl_TexCoord[3].xyz;
    vec4 cg_result = cg_main_(cg_cube, cg_normal, cg_corner, cg_modelNormal, RefTex, reftex_cell_size, boxres, level_cell_size, transform, TileMap, UVMap, PaintMap, LookupTbl, DecodePresence, BaseTileRes, TileMapRes, TileRes, Grid0, Grid1, Grid2, Grid0Hi, Grid1Hi, Grid2Hi, WideGrids, UVMapSize, Grid0Size, Grid1Size, Grid2Size, LvlSizes, FilterMinified, BlendFaces, CursorCentre, CursorRadii, Wireframe);
    gl_FragColor = cg_result;
}
