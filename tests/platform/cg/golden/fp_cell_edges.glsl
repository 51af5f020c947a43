// ---- program fragment
#version 120
uniform vec3 Grey;
vec4 cg_main_(vec3 place, float fog, vec3 Grey)
{
    float t = place.y;
    float cover = clamp(1.0 - abs(place.x), 0.0, 1.0) * clamp(0.5 + t, 0.0, 1.0) * clamp(0.5 + place.z - t, 0.0, 1.0);
    return vec4(Grey * fog, cover);
}

void main()
{
    vec3 cg_place;
    cg_place = gl_TexCoord[0].xyz;
    float cg_fog;
    cg_fog = gl_TexCoord[1].x;
    vec4 cg_result = cg_main_(cg_place, cg_fog, Grey);
    gl_FragColor = cg_result;
}
