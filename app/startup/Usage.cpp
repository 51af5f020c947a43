/*
 * Supplies the fixed texts printed for help and version, joining the hand-written option table
 * with the key list that keyListText produces.
 */
#include "app/startup/Usage.h"

#include "app/text/KeyList.h"

// The adjacent literals form one string at compile time, and the std::string around them lets
// keyListText's result be appended. The defaults are typed in by hand: 256 for --maxres, 8 for
// --bake-dilation and painted.ply for key E repeat the initial values in StartupOptions, so a
// change there needs the same change here. Descriptions start after 22 characters, for example two
// blanks, the 16 of "--cg_path FOLDER" and four more blanks, and continuation lines are indented
// by the same 22.
std::string usageText() {
  return std::string(
             "Usage: quiltmap MESH [options]\n"
             "       quiltmap [options] MESH\n"
             "       quiltmap --help | --version\n"
             "\n"
             "Paints colour onto the triangle mesh MESH (.3ds, .mesh, or a format of the asset\n"
             "import library: .obj, .ply, .stl, .gltf, .glb, .off, ...).\n"
             "\n"
             "Options:\n"
             "  --cg_path FOLDER    folder of the GPU programs (default: cg/ of the data folder)\n"
             "  --depth, -d N       maximum octree depth (default 8)\n"
             "  --mincov, -c X      coverage below which a cell is subdivided (default 0.5)\n"
             "  --tileres, -t N     tile resolution setting (default 8)\n"
             "  --maxres, -m N      ray-grid resolution (default 256)\n"
             "  --cells FILE        cells file seeding the initial paint\n"
             "  --paint FILE        paint map file of the keys s and l (default paintmap.png),\n"
             "                      loaded at start when it exists; with --export, the paint\n"
             "                      that is exported\n"
             "  --smooth, -s        vertex normals instead of face normals\n"
             "  --export FILE       write the painted mesh to FILE after the build and end:\n"
             "                      .glb, .gltf or .obj a textured model (the paint map as its\n"
             "                      texture; key G writes painted.glb), else binary PLY with\n"
             "                      vertex colours (key E writes painted.ply)\n"
             "  --unlit             glTF exports ask viewers to show the paint unlit\n"
             "  --visible-only      strokes paint only the surface seen at their start (key b)\n"
             "  --blend-faces       blend the tiles of two faces where the face changes (key n)\n"
             "  --bake WxH FILE     bake the paint into the model's own texture coordinates, a\n"
             "                      W x H PNG (one FILE_<material>.png per material), and end;\n"
             "                      with --export, the model in its own uvs with them\n"
             "  --bake-dilation N   texels filled around the uv islands of --bake (default 8)\n"
             "  --reader-time S     time the mesh reader may take (default 120 seconds)\n"
             "  --reader-memory MB  memory the mesh reader may take (default half the machine's)\n"
             "  --help, -h          print this text and end\n"
             "  --version           print the version and end\n"
             "\n"
             "The data (paint.cg and cg/) is looked for in the working folder, then beside the\n"
             "executable, then in the installed data folder.\n"
             "\n"
             "Keys in the window:\n") +
         keyListText();
}

// QUILTMAP_VERSION has to expand to a string literal, because it is joined with its neighbours at
// compile time; a bare number would not compile. The result has static storage, so the pointer
// stays valid for the whole run and the caller frees nothing.
const char* versionText() { return "quiltmap " QUILTMAP_VERSION "\n"; }
