// ---- program fragment
#version 120
struct Result
{
    vec4 color;
    float depth;
};
const float kWeights[4] = float[4](0.1, 0.2, 0.3, 0.4);
const vec3 kUp = vec3(0.0, 1.0, 0.0);
float gCounter;
uniform float Offsets[4];
float accumulate(vec4 v);
float pick(float a)
{
    return a;
}

float pick(vec2 a)
{
    return a.x + a.y;
}

Result shade(vec4 c, vec2 uv)
{
    Result r;
    float total = 0.0;
    for (int i = 0; i < 4; i++)
    {
        if (kWeights[i] > uv.x)
            break;
        else
            if (kWeights[i] < 0.0)
                continue;
        total += kWeights[i] * Offsets[i];
    }
    int k = 0;
    while (k < 3)
        k++;
    for (int j = 0; j < 2; (j++, k += 2))
        k = int(float(k) * 1.5);
    for (int a = 0, b = 5; a < b; (a++, b--))
        k += a;
    total = total + float(k);
    do
    {
        total -= 0.5;
    }
    while (total > 1.0);
    if (total < -10.0)
        discard;
    gCounter += pick(uv) + pick(total);
    r.color = c * accumulate(c) + vec4(kUp, gCounter);
    r.depth = uv.y;
    return r;
}

float accumulate(vec4 v)
{
    return v.x + v.y + v.z + v.w;
}

void main()
{
    gCounter = 1.5;
    vec4 cg_c;
    cg_c = gl_Color;
    vec2 cg_uv;
    cg_uv = gl_TexCoord[0].xy;
    Result cg_result = shade(cg_c, cg_uv);
    gl_FragColor = cg_result.color;
    gl_FragDepth = cg_result.depth;
}
