/*
 * Declares a typed function pointer for each OpenGL entry point named in a set of per-extension
 * lists, and redirects the GL names to those pointers. The lists are the single source: they are
 * expanded here into extern declarations, and in zeph/EntryPoints.cpp into the pointers, stubs,
 * setters and tables. A table pairs each name with its setter, so a loader can fetch an address by
 * name and store it without knowing the function's type. The pointers are plain variables shared
 * by the whole process, so a setter must not run while another thread calls through its pointer.
 */
#pragma once
// The extension entry points as process-wide function pointers. Every pointer starts at
// a stub that writes "FATAL: Extension <extension> was not loaded or is not fully
// available." and "=> cannot use <entry point>." on standard error and ends the process
// with status -1; a plugin's load points it at the driver's function. Code calls an
// entry point by its GL name (glTexImage3DEXT(...)): each name below is a macro for the
// pointer zeph_<name>, so the names never clash with the GL library's own symbols.
// Include this header (or zeph/Zeph.h) instead of GL/gl.h in code that uses them.

#include <GL/gl.h>  // includes GL/glext.h: the entry-point types PFN...PROC

namespace zeph {

// Generic type of an address fetched from the driver.
using zephProc = void (*)();

// One entry point as the loader sees it: its name and the setter of its pointer, which
// points it at `address`, or back at its stub when `address` is null.
struct zephEntryPoint {
  // Plain GL spelling made with #, such as "glDrawBuffersARB" and not "zeph_glDrawBuffersARB",
  // because # takes its argument before macro replacement. It is a string literal, so it lives as
  // long as the process and must not be freed.
  const char* name;
  // One common signature for pointers of many types: the setter casts `address` back to its own
  // pointer type, since a call through zephProc itself would have the wrong signature. Nothing
  // checks that the address belongs to `name`, so the caller must pair them correctly. Passing
  // null after a load undoes it.
  void (*set)(zephProc address);
};

// The entry points of one extension in load order. Static tables, never freed.
struct zephEntryPointList {
  // First of `count` consecutive entries in an array private to zeph/EntryPoints.cpp. No null
  // entry marks the end, so a walk must stop after index count - 1. The entries are const: a load
  // changes the pointers behind the setters, not the table.
  const zephEntryPoint* entries;
  // Worked out with sizeof from the expanded list, so it follows an added or removed row by
  // itself. GL_ARB_draw_buffers gives 1.
  int count;
};

// Writes the two FATAL lines for `entryPoint` of `extension` (both not null) on standard
// error and ends the process with status -1. Every stub ends here.
[[noreturn]] void entryPointMissing(const char* extension, const char* entryPoint);

}  // namespace zeph

// Entry points of each extension in load order: X(extension, entry point, pointer type).
// X must use its first two arguments only with # or ##: the extension names are macros
// of GL/glext.h and the entry-point names are the macros at the end of this header.

#define ZEPH_ENTRY_POINTS_GL_ARB_draw_buffers(X) \
  X(GL_ARB_draw_buffers, glDrawBuffersARB, PFNGLDRAWBUFFERSARBPROC)

// Gives 34 entries: two texture-unit selectors, then 32 coordinate setters, from 1 to 4 components
// times the types d, f, i and s times scalar and v forms (4 x 4 x 2). A new row also needs a
// #define at the end of this header; its declaration, stub, setter, table row and count come from
// the row itself. The pointer type must be that of the same function, because the setter casts the
// address to it unchecked.
#define ZEPH_ENTRY_POINTS_GL_ARB_multitexture(X)                                    \
  X(GL_ARB_multitexture, glActiveTextureARB, PFNGLACTIVETEXTUREARBPROC)             \
  X(GL_ARB_multitexture, glClientActiveTextureARB, PFNGLCLIENTACTIVETEXTUREARBPROC) \
  X(GL_ARB_multitexture, glMultiTexCoord1dARB, PFNGLMULTITEXCOORD1DARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord1dvARB, PFNGLMULTITEXCOORD1DVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord1fARB, PFNGLMULTITEXCOORD1FARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord1fvARB, PFNGLMULTITEXCOORD1FVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord1iARB, PFNGLMULTITEXCOORD1IARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord1ivARB, PFNGLMULTITEXCOORD1IVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord1sARB, PFNGLMULTITEXCOORD1SARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord1svARB, PFNGLMULTITEXCOORD1SVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord2dARB, PFNGLMULTITEXCOORD2DARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord2dvARB, PFNGLMULTITEXCOORD2DVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord2fARB, PFNGLMULTITEXCOORD2FARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord2fvARB, PFNGLMULTITEXCOORD2FVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord2iARB, PFNGLMULTITEXCOORD2IARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord2ivARB, PFNGLMULTITEXCOORD2IVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord2sARB, PFNGLMULTITEXCOORD2SARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord2svARB, PFNGLMULTITEXCOORD2SVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord3dARB, PFNGLMULTITEXCOORD3DARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord3dvARB, PFNGLMULTITEXCOORD3DVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord3fARB, PFNGLMULTITEXCOORD3FARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord3fvARB, PFNGLMULTITEXCOORD3FVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord3iARB, PFNGLMULTITEXCOORD3IARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord3ivARB, PFNGLMULTITEXCOORD3IVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord3sARB, PFNGLMULTITEXCOORD3SARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord3svARB, PFNGLMULTITEXCOORD3SVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord4dARB, PFNGLMULTITEXCOORD4DARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord4dvARB, PFNGLMULTITEXCOORD4DVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord4fARB, PFNGLMULTITEXCOORD4FARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord4fvARB, PFNGLMULTITEXCOORD4FVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord4iARB, PFNGLMULTITEXCOORD4IARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord4ivARB, PFNGLMULTITEXCOORD4IVARBPROC)       \
  X(GL_ARB_multitexture, glMultiTexCoord4sARB, PFNGLMULTITEXCOORD4SARBPROC)         \
  X(GL_ARB_multitexture, glMultiTexCoord4svARB, PFNGLMULTITEXCOORD4SVARBPROC)

// Table index follows row order: glGenQueriesARB is entry 0 and glGetQueryObjectuivARB is entry 7.
// Moving a row changes the order in which entries are walked but not what a call by name reaches.
// The last two names differ just in iv and uiv, signed and unsigned results, and each needs its
// own pointer type.
#define ZEPH_ENTRY_POINTS_GL_ARB_occlusion_query(X)                              \
  X(GL_ARB_occlusion_query, glGenQueriesARB, PFNGLGENQUERIESARBPROC)             \
  X(GL_ARB_occlusion_query, glDeleteQueriesARB, PFNGLDELETEQUERIESARBPROC)       \
  X(GL_ARB_occlusion_query, glIsQueryARB, PFNGLISQUERYARBPROC)                   \
  X(GL_ARB_occlusion_query, glBeginQueryARB, PFNGLBEGINQUERYARBPROC)             \
  X(GL_ARB_occlusion_query, glEndQueryARB, PFNGLENDQUERYARBPROC)                 \
  X(GL_ARB_occlusion_query, glGetQueryivARB, PFNGLGETQUERYIVARBPROC)             \
  X(GL_ARB_occlusion_query, glGetQueryObjectivARB, PFNGLGETQUERYOBJECTIVARBPROC) \
  X(GL_ARB_occlusion_query, glGetQueryObjectuivARB, PFNGLGETQUERYOBJECTUIVARBPROC)

// Gives 39 entries, 19 of them glUniform setters: 8 scalar forms, 8 v forms and 3 matrix forms.
// Each row repeats the extension because the stub's message is made from it. A row that named
// another extension would still sit in this table but would blame the wrong extension when its
// stub runs.
#define ZEPH_ENTRY_POINTS_GL_ARB_shader_objects(X)                                      \
  X(GL_ARB_shader_objects, glDeleteObjectARB, PFNGLDELETEOBJECTARBPROC)                 \
  X(GL_ARB_shader_objects, glGetHandleARB, PFNGLGETHANDLEARBPROC)                       \
  X(GL_ARB_shader_objects, glDetachObjectARB, PFNGLDETACHOBJECTARBPROC)                 \
  X(GL_ARB_shader_objects, glCreateShaderObjectARB, PFNGLCREATESHADEROBJECTARBPROC)     \
  X(GL_ARB_shader_objects, glShaderSourceARB, PFNGLSHADERSOURCEARBPROC)                 \
  X(GL_ARB_shader_objects, glCompileShaderARB, PFNGLCOMPILESHADERARBPROC)               \
  X(GL_ARB_shader_objects, glCreateProgramObjectARB, PFNGLCREATEPROGRAMOBJECTARBPROC)   \
  X(GL_ARB_shader_objects, glAttachObjectARB, PFNGLATTACHOBJECTARBPROC)                 \
  X(GL_ARB_shader_objects, glLinkProgramARB, PFNGLLINKPROGRAMARBPROC)                   \
  X(GL_ARB_shader_objects, glUseProgramObjectARB, PFNGLUSEPROGRAMOBJECTARBPROC)         \
  X(GL_ARB_shader_objects, glValidateProgramARB, PFNGLVALIDATEPROGRAMARBPROC)           \
  X(GL_ARB_shader_objects, glUniform1fARB, PFNGLUNIFORM1FARBPROC)                       \
  X(GL_ARB_shader_objects, glUniform2fARB, PFNGLUNIFORM2FARBPROC)                       \
  X(GL_ARB_shader_objects, glUniform3fARB, PFNGLUNIFORM3FARBPROC)                       \
  X(GL_ARB_shader_objects, glUniform4fARB, PFNGLUNIFORM4FARBPROC)                       \
  X(GL_ARB_shader_objects, glUniform1iARB, PFNGLUNIFORM1IARBPROC)                       \
  X(GL_ARB_shader_objects, glUniform2iARB, PFNGLUNIFORM2IARBPROC)                       \
  X(GL_ARB_shader_objects, glUniform3iARB, PFNGLUNIFORM3IARBPROC)                       \
  X(GL_ARB_shader_objects, glUniform4iARB, PFNGLUNIFORM4IARBPROC)                       \
  X(GL_ARB_shader_objects, glUniform1fvARB, PFNGLUNIFORM1FVARBPROC)                     \
  X(GL_ARB_shader_objects, glUniform2fvARB, PFNGLUNIFORM2FVARBPROC)                     \
  X(GL_ARB_shader_objects, glUniform3fvARB, PFNGLUNIFORM3FVARBPROC)                     \
  X(GL_ARB_shader_objects, glUniform4fvARB, PFNGLUNIFORM4FVARBPROC)                     \
  X(GL_ARB_shader_objects, glUniform1ivARB, PFNGLUNIFORM1IVARBPROC)                     \
  X(GL_ARB_shader_objects, glUniform2ivARB, PFNGLUNIFORM2IVARBPROC)                     \
  X(GL_ARB_shader_objects, glUniform3ivARB, PFNGLUNIFORM3IVARBPROC)                     \
  X(GL_ARB_shader_objects, glUniform4ivARB, PFNGLUNIFORM4IVARBPROC)                     \
  X(GL_ARB_shader_objects, glUniformMatrix2fvARB, PFNGLUNIFORMMATRIX2FVARBPROC)         \
  X(GL_ARB_shader_objects, glUniformMatrix3fvARB, PFNGLUNIFORMMATRIX3FVARBPROC)         \
  X(GL_ARB_shader_objects, glUniformMatrix4fvARB, PFNGLUNIFORMMATRIX4FVARBPROC)         \
  X(GL_ARB_shader_objects, glGetObjectParameterfvARB, PFNGLGETOBJECTPARAMETERFVARBPROC) \
  X(GL_ARB_shader_objects, glGetObjectParameterivARB, PFNGLGETOBJECTPARAMETERIVARBPROC) \
  X(GL_ARB_shader_objects, glGetInfoLogARB, PFNGLGETINFOLOGARBPROC)                     \
  X(GL_ARB_shader_objects, glGetAttachedObjectsARB, PFNGLGETATTACHEDOBJECTSARBPROC)     \
  X(GL_ARB_shader_objects, glGetUniformLocationARB, PFNGLGETUNIFORMLOCATIONARBPROC)     \
  X(GL_ARB_shader_objects, glGetActiveUniformARB, PFNGLGETACTIVEUNIFORMARBPROC)         \
  X(GL_ARB_shader_objects, glGetUniformfvARB, PFNGLGETUNIFORMFVARBPROC)                 \
  X(GL_ARB_shader_objects, glGetUniformivARB, PFNGLGETUNIFORMIVARBPROC)                 \
  X(GL_ARB_shader_objects, glGetShaderSourceARB, PFNGLGETSHADERSOURCEARBPROC)

// Gives 11 entries. No comma or semicolon stands between rows, since each expansion of X supplies
// its own: a semicolon when it declares a pointer, a comma when it makes a table row. Do not put a
// // comment inside a list: lines joined by a backslash are spliced before comments are removed,
// so it would swallow the rows after it.
#define ZEPH_ENTRY_POINTS_GL_ARB_vertex_buffer_object(X)                                      \
  X(GL_ARB_vertex_buffer_object, glBindBufferARB, PFNGLBINDBUFFERARBPROC)                     \
  X(GL_ARB_vertex_buffer_object, glDeleteBuffersARB, PFNGLDELETEBUFFERSARBPROC)               \
  X(GL_ARB_vertex_buffer_object, glGenBuffersARB, PFNGLGENBUFFERSARBPROC)                     \
  X(GL_ARB_vertex_buffer_object, glIsBufferARB, PFNGLISBUFFERARBPROC)                         \
  X(GL_ARB_vertex_buffer_object, glBufferDataARB, PFNGLBUFFERDATAARBPROC)                     \
  X(GL_ARB_vertex_buffer_object, glBufferSubDataARB, PFNGLBUFFERSUBDATAARBPROC)               \
  X(GL_ARB_vertex_buffer_object, glGetBufferSubDataARB, PFNGLGETBUFFERSUBDATAARBPROC)         \
  X(GL_ARB_vertex_buffer_object, glMapBufferARB, PFNGLMAPBUFFERARBPROC)                       \
  X(GL_ARB_vertex_buffer_object, glUnmapBufferARB, PFNGLUNMAPBUFFERARBPROC)                   \
  X(GL_ARB_vertex_buffer_object, glGetBufferParameterivARB, PFNGLGETBUFFERPARAMETERIVARBPROC) \
  X(GL_ARB_vertex_buffer_object, glGetBufferPointervARB, PFNGLGETBUFFERPOINTERVARBPROC)

// The longest list, with 62 entries: 36 glVertexAttrib value setters, 3 for attribute arrays and
// 23 for programs, parameters and queries. Two rows are wrapped, so lines do not equal rows. GL
// shares the attribute calls with GL_ARB_vertex_shader, but they appear in this list alone: a
// second row with the same name would define its pointer, setter and name constant twice and would
// not compile.
#define ZEPH_ENTRY_POINTS_GL_ARB_vertex_program(X)                                              \
  X(GL_ARB_vertex_program, glVertexAttrib1dARB, PFNGLVERTEXATTRIB1DARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib1dvARB, PFNGLVERTEXATTRIB1DVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib1fARB, PFNGLVERTEXATTRIB1FARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib1fvARB, PFNGLVERTEXATTRIB1FVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib1sARB, PFNGLVERTEXATTRIB1SARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib1svARB, PFNGLVERTEXATTRIB1SVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib2dARB, PFNGLVERTEXATTRIB2DARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib2dvARB, PFNGLVERTEXATTRIB2DVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib2fARB, PFNGLVERTEXATTRIB2FARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib2fvARB, PFNGLVERTEXATTRIB2FVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib2sARB, PFNGLVERTEXATTRIB2SARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib2svARB, PFNGLVERTEXATTRIB2SVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib3dARB, PFNGLVERTEXATTRIB3DARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib3dvARB, PFNGLVERTEXATTRIB3DVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib3fARB, PFNGLVERTEXATTRIB3FARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib3fvARB, PFNGLVERTEXATTRIB3FVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib3sARB, PFNGLVERTEXATTRIB3SARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib3svARB, PFNGLVERTEXATTRIB3SVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib4NbvARB, PFNGLVERTEXATTRIB4NBVARBPROC)                 \
  X(GL_ARB_vertex_program, glVertexAttrib4NivARB, PFNGLVERTEXATTRIB4NIVARBPROC)                 \
  X(GL_ARB_vertex_program, glVertexAttrib4NsvARB, PFNGLVERTEXATTRIB4NSVARBPROC)                 \
  X(GL_ARB_vertex_program, glVertexAttrib4NubARB, PFNGLVERTEXATTRIB4NUBARBPROC)                 \
  X(GL_ARB_vertex_program, glVertexAttrib4NubvARB, PFNGLVERTEXATTRIB4NUBVARBPROC)               \
  X(GL_ARB_vertex_program, glVertexAttrib4NuivARB, PFNGLVERTEXATTRIB4NUIVARBPROC)               \
  X(GL_ARB_vertex_program, glVertexAttrib4NusvARB, PFNGLVERTEXATTRIB4NUSVARBPROC)               \
  X(GL_ARB_vertex_program, glVertexAttrib4bvARB, PFNGLVERTEXATTRIB4BVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib4dARB, PFNGLVERTEXATTRIB4DARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib4dvARB, PFNGLVERTEXATTRIB4DVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib4fARB, PFNGLVERTEXATTRIB4FARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib4fvARB, PFNGLVERTEXATTRIB4FVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib4ivARB, PFNGLVERTEXATTRIB4IVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib4sARB, PFNGLVERTEXATTRIB4SARBPROC)                     \
  X(GL_ARB_vertex_program, glVertexAttrib4svARB, PFNGLVERTEXATTRIB4SVARBPROC)                   \
  X(GL_ARB_vertex_program, glVertexAttrib4ubvARB, PFNGLVERTEXATTRIB4UBVARBPROC)                 \
  X(GL_ARB_vertex_program, glVertexAttrib4uivARB, PFNGLVERTEXATTRIB4UIVARBPROC)                 \
  X(GL_ARB_vertex_program, glVertexAttrib4usvARB, PFNGLVERTEXATTRIB4USVARBPROC)                 \
  X(GL_ARB_vertex_program, glVertexAttribPointerARB, PFNGLVERTEXATTRIBPOINTERARBPROC)           \
  X(GL_ARB_vertex_program, glEnableVertexAttribArrayARB, PFNGLENABLEVERTEXATTRIBARRAYARBPROC)   \
  X(GL_ARB_vertex_program, glDisableVertexAttribArrayARB, PFNGLDISABLEVERTEXATTRIBARRAYARBPROC) \
  X(GL_ARB_vertex_program, glProgramStringARB, PFNGLPROGRAMSTRINGARBPROC)                       \
  X(GL_ARB_vertex_program, glBindProgramARB, PFNGLBINDPROGRAMARBPROC)                           \
  X(GL_ARB_vertex_program, glDeleteProgramsARB, PFNGLDELETEPROGRAMSARBPROC)                     \
  X(GL_ARB_vertex_program, glGenProgramsARB, PFNGLGENPROGRAMSARBPROC)                           \
  X(GL_ARB_vertex_program, glProgramEnvParameter4dARB, PFNGLPROGRAMENVPARAMETER4DARBPROC)       \
  X(GL_ARB_vertex_program, glProgramEnvParameter4dvARB, PFNGLPROGRAMENVPARAMETER4DVARBPROC)     \
  X(GL_ARB_vertex_program, glProgramEnvParameter4fARB, PFNGLPROGRAMENVPARAMETER4FARBPROC)       \
  X(GL_ARB_vertex_program, glProgramEnvParameter4fvARB, PFNGLPROGRAMENVPARAMETER4FVARBPROC)     \
  X(GL_ARB_vertex_program, glProgramLocalParameter4dARB, PFNGLPROGRAMLOCALPARAMETER4DARBPROC)   \
  X(GL_ARB_vertex_program, glProgramLocalParameter4dvARB, PFNGLPROGRAMLOCALPARAMETER4DVARBPROC) \
  X(GL_ARB_vertex_program, glProgramLocalParameter4fARB, PFNGLPROGRAMLOCALPARAMETER4FARBPROC)   \
  X(GL_ARB_vertex_program, glProgramLocalParameter4fvARB, PFNGLPROGRAMLOCALPARAMETER4FVARBPROC) \
  X(GL_ARB_vertex_program, glGetProgramEnvParameterdvARB, PFNGLGETPROGRAMENVPARAMETERDVARBPROC) \
  X(GL_ARB_vertex_program, glGetProgramEnvParameterfvARB, PFNGLGETPROGRAMENVPARAMETERFVARBPROC) \
  X(GL_ARB_vertex_program, glGetProgramLocalParameterdvARB,                                     \
    PFNGLGETPROGRAMLOCALPARAMETERDVARBPROC)                                                     \
  X(GL_ARB_vertex_program, glGetProgramLocalParameterfvARB,                                     \
    PFNGLGETPROGRAMLOCALPARAMETERFVARBPROC)                                                     \
  X(GL_ARB_vertex_program, glGetProgramivARB, PFNGLGETPROGRAMIVARBPROC)                         \
  X(GL_ARB_vertex_program, glGetProgramStringARB, PFNGLGETPROGRAMSTRINGARBPROC)                 \
  X(GL_ARB_vertex_program, glGetVertexAttribdvARB, PFNGLGETVERTEXATTRIBDVARBPROC)               \
  X(GL_ARB_vertex_program, glGetVertexAttribfvARB, PFNGLGETVERTEXATTRIBFVARBPROC)               \
  X(GL_ARB_vertex_program, glGetVertexAttribivARB, PFNGLGETVERTEXATTRIBIVARBPROC)               \
  X(GL_ARB_vertex_program, glGetVertexAttribPointervARB, PFNGLGETVERTEXATTRIBPOINTERVARBPROC)   \
  X(GL_ARB_vertex_program, glIsProgramARB, PFNGLISPROGRAMARBPROC)

// Three rows for attribute locations. Loading this list leaves glVertexAttribPointerARB and the
// other attribute calls untouched: their setters belong to the GL_ARB_vertex_program list, and
// their stubs report that extension even in code written for vertex shaders. Code that feeds
// generic attributes therefore depends on both lists.
#define ZEPH_ENTRY_POINTS_GL_ARB_vertex_shader(X)                                  \
  X(GL_ARB_vertex_shader, glBindAttribLocationARB, PFNGLBINDATTRIBLOCATIONARBPROC) \
  X(GL_ARB_vertex_shader, glGetActiveAttribARB, PFNGLGETACTIVEATTRIBARBPROC)       \
  X(GL_ARB_vertex_shader, glGetAttribLocationARB, PFNGLGETATTRIBLOCATIONARBPROC)

// Gives 17 entries: 6 for renderbuffers, 10 for framebuffers and their attachments, and
// glGenerateMipmapEXT. Each address is stored separately, so a list can be partly loaded: a null
// for one name puts just that pointer at its stub, while calls through the others still reach the
// driver.
#define ZEPH_ENTRY_POINTS_GL_EXT_framebuffer_object(X)                                            \
  X(GL_EXT_framebuffer_object, glIsRenderbufferEXT, PFNGLISRENDERBUFFEREXTPROC)                   \
  X(GL_EXT_framebuffer_object, glBindRenderbufferEXT, PFNGLBINDRENDERBUFFEREXTPROC)               \
  X(GL_EXT_framebuffer_object, glDeleteRenderbuffersEXT, PFNGLDELETERENDERBUFFERSEXTPROC)         \
  X(GL_EXT_framebuffer_object, glGenRenderbuffersEXT, PFNGLGENRENDERBUFFERSEXTPROC)               \
  X(GL_EXT_framebuffer_object, glRenderbufferStorageEXT, PFNGLRENDERBUFFERSTORAGEEXTPROC)         \
  X(GL_EXT_framebuffer_object, glGetRenderbufferParameterivEXT,                                   \
    PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC)                                                       \
  X(GL_EXT_framebuffer_object, glIsFramebufferEXT, PFNGLISFRAMEBUFFEREXTPROC)                     \
  X(GL_EXT_framebuffer_object, glBindFramebufferEXT, PFNGLBINDFRAMEBUFFEREXTPROC)                 \
  X(GL_EXT_framebuffer_object, glDeleteFramebuffersEXT, PFNGLDELETEFRAMEBUFFERSEXTPROC)           \
  X(GL_EXT_framebuffer_object, glGenFramebuffersEXT, PFNGLGENFRAMEBUFFERSEXTPROC)                 \
  X(GL_EXT_framebuffer_object, glCheckFramebufferStatusEXT, PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC)   \
  X(GL_EXT_framebuffer_object, glFramebufferTexture1DEXT, PFNGLFRAMEBUFFERTEXTURE1DEXTPROC)       \
  X(GL_EXT_framebuffer_object, glFramebufferTexture2DEXT, PFNGLFRAMEBUFFERTEXTURE2DEXTPROC)       \
  X(GL_EXT_framebuffer_object, glFramebufferTexture3DEXT, PFNGLFRAMEBUFFERTEXTURE3DEXTPROC)       \
  X(GL_EXT_framebuffer_object, glFramebufferRenderbufferEXT, PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC) \
  X(GL_EXT_framebuffer_object, glGetFramebufferAttachmentParameterivEXT,                          \
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC)                                              \
  X(GL_EXT_framebuffer_object, glGenerateMipmapEXT, PFNGLGENERATEMIPMAPEXTPROC)

// GL/glext.h defines the token GL_EXT_texture3D as 1. If it were expanded before being turned into
// a string, the stub's message would read "Extension 1", and the pasted table names would be wrong
// in the same way.
#define ZEPH_ENTRY_POINTS_GL_EXT_texture3D(X)                  \
  X(GL_EXT_texture3D, glTexImage3DEXT, PFNGLTEXIMAGE3DEXTPROC) \
  X(GL_EXT_texture3D, glTexSubImage3DEXT, PFNGLTEXSUBIMAGE3DEXTPROC)

// Turns a row into a declaration only, for example extern PFNGLDRAWBUFFERSARBPROC
// zeph_glDrawBuffersARB; and leaves the storage to zeph/EntryPoints.cpp, so many sources can
// include this header without duplicate definitions. The extension argument is not used here.
#define ZEPH_DECLARE_ENTRY_POINT(extension, name, type) extern type zeph_##name;
// These calls carry no semicolon because each row brings its own. They stand at global scope,
// outside namespace zeph, since the redirecting macros yield unqualified names that callers in
// other namespaces must be able to find. The helper macro is removed afterwards, while the lists
// stay defined for zeph/EntryPoints.cpp, which expands them with macros of its own.
ZEPH_ENTRY_POINTS_GL_ARB_draw_buffers(ZEPH_DECLARE_ENTRY_POINT)
    ZEPH_ENTRY_POINTS_GL_ARB_multitexture(ZEPH_DECLARE_ENTRY_POINT)
        ZEPH_ENTRY_POINTS_GL_ARB_occlusion_query(ZEPH_DECLARE_ENTRY_POINT)
            ZEPH_ENTRY_POINTS_GL_ARB_shader_objects(ZEPH_DECLARE_ENTRY_POINT)
                ZEPH_ENTRY_POINTS_GL_ARB_vertex_buffer_object(ZEPH_DECLARE_ENTRY_POINT)
                    ZEPH_ENTRY_POINTS_GL_ARB_vertex_program(ZEPH_DECLARE_ENTRY_POINT)
                        ZEPH_ENTRY_POINTS_GL_ARB_vertex_shader(ZEPH_DECLARE_ENTRY_POINT)
                            ZEPH_ENTRY_POINTS_GL_EXT_framebuffer_object(ZEPH_DECLARE_ENTRY_POINT)
                                ZEPH_ENTRY_POINTS_GL_EXT_texture3D(ZEPH_DECLARE_ENTRY_POINT)
#undef ZEPH_DECLARE_ENTRY_POINT

                                    namespace zeph {

  // A const object at namespace scope has internal linkage by default; extern gives these lists
  // external linkage. The definitions in zeph/EntryPoints.cpp use the qualified name, which
  // compiles only because the declarations come first. A new extension needs a list macro, an
  // expansion above, a line here, a ZEPH_DEFINE_EXTENSION line and its #define lines.
  extern const zephEntryPointList kEntryPoints_GL_ARB_draw_buffers;
  // Both members of a list are constant expressions, so the lists are filled in before any dynamic
  // initialiser runs, and a global constructor in another source may walk one.
  extern const zephEntryPointList kEntryPoints_GL_ARB_multitexture;
  extern const zephEntryPointList kEntryPoints_GL_ARB_occlusion_query;
  extern const zephEntryPointList kEntryPoints_GL_ARB_shader_objects;
  extern const zephEntryPointList kEntryPoints_GL_ARB_vertex_buffer_object;
  extern const zephEntryPointList kEntryPoints_GL_ARB_vertex_program;
  extern const zephEntryPointList kEntryPoints_GL_ARB_vertex_shader;
  extern const zephEntryPointList kEntryPoints_GL_EXT_framebuffer_object;
  extern const zephEntryPointList kEntryPoints_GL_EXT_texture3D;

}  // namespace zeph

// Calls by GL name go through the pointers.
#define glDrawBuffersARB zeph_glDrawBuffersARB
// Traced: glActiveTextureARB(unit) becomes zeph_glActiveTextureARB(unit), a call through the
// pointer, which runs the stub until a setter has stored an address. The macros have no parameter
// list, so the name also works without a call, as when copying the pointer. Comparing it with null
// does not tell whether it is loaded, because an unloaded pointer holds its stub.
#define glActiveTextureARB zeph_glActiveTextureARB
#define glClientActiveTextureARB zeph_glClientActiveTextureARB
// Each name needs its own line, as a macro expansion cannot produce a #define. A name with a row
// but no line here would bypass its pointer: it would mean the GL library's function, if the GL
// headers declare one, or fail to compile.
#define glMultiTexCoord1dARB zeph_glMultiTexCoord1dARB
#define glMultiTexCoord1dvARB zeph_glMultiTexCoord1dvARB
#define glMultiTexCoord1fARB zeph_glMultiTexCoord1fARB
#define glMultiTexCoord1fvARB zeph_glMultiTexCoord1fvARB
#define glMultiTexCoord1iARB zeph_glMultiTexCoord1iARB
#define glMultiTexCoord1ivARB zeph_glMultiTexCoord1ivARB
#define glMultiTexCoord1sARB zeph_glMultiTexCoord1sARB
#define glMultiTexCoord1svARB zeph_glMultiTexCoord1svARB
#define glMultiTexCoord2dARB zeph_glMultiTexCoord2dARB
#define glMultiTexCoord2dvARB zeph_glMultiTexCoord2dvARB
#define glMultiTexCoord2fARB zeph_glMultiTexCoord2fARB
#define glMultiTexCoord2fvARB zeph_glMultiTexCoord2fvARB
#define glMultiTexCoord2iARB zeph_glMultiTexCoord2iARB
#define glMultiTexCoord2ivARB zeph_glMultiTexCoord2ivARB
#define glMultiTexCoord2sARB zeph_glMultiTexCoord2sARB
#define glMultiTexCoord2svARB zeph_glMultiTexCoord2svARB
#define glMultiTexCoord3dARB zeph_glMultiTexCoord3dARB
#define glMultiTexCoord3dvARB zeph_glMultiTexCoord3dvARB
#define glMultiTexCoord3fARB zeph_glMultiTexCoord3fARB
#define glMultiTexCoord3fvARB zeph_glMultiTexCoord3fvARB
#define glMultiTexCoord3iARB zeph_glMultiTexCoord3iARB
#define glMultiTexCoord3ivARB zeph_glMultiTexCoord3ivARB
#define glMultiTexCoord3sARB zeph_glMultiTexCoord3sARB
#define glMultiTexCoord3svARB zeph_glMultiTexCoord3svARB
#define glMultiTexCoord4dARB zeph_glMultiTexCoord4dARB
#define glMultiTexCoord4dvARB zeph_glMultiTexCoord4dvARB
#define glMultiTexCoord4fARB zeph_glMultiTexCoord4fARB
#define glMultiTexCoord4fvARB zeph_glMultiTexCoord4fvARB
#define glMultiTexCoord4iARB zeph_glMultiTexCoord4iARB
#define glMultiTexCoord4ivARB zeph_glMultiTexCoord4ivARB
#define glMultiTexCoord4sARB zeph_glMultiTexCoord4sARB
#define glMultiTexCoord4svARB zeph_glMultiTexCoord4svARB
// Replacement is not limited to calls: any later use of the token, such as a struct member or
// local variable of this name, is renamed as well. To get the name as text, write the literal or
// apply # to it directly; a second macro layer would expand it first and give
// "zeph_glGenQueriesARB".
#define glGenQueriesARB zeph_glGenQueriesARB
#define glDeleteQueriesARB zeph_glDeleteQueriesARB
#define glIsQueryARB zeph_glIsQueryARB
#define glBeginQueryARB zeph_glBeginQueryARB
#define glEndQueryARB zeph_glEndQueryARB
#define glGetQueryivARB zeph_glGetQueryivARB
#define glGetQueryObjectivARB zeph_glGetQueryObjectivARB
#define glGetQueryObjectuivARB zeph_glGetQueryObjectuivARB
// These lines must come after the include of GL/gl.h. Were the macros defined first, any
// prototypes in the GL headers would be renamed to functions called zeph_glDeleteObjectARB and so
// on, and would clash with the pointers of the same names.
#define glDeleteObjectARB zeph_glDeleteObjectARB
#define glGetHandleARB zeph_glGetHandleARB
#define glDetachObjectARB zeph_glDetachObjectARB
#define glCreateShaderObjectARB zeph_glCreateShaderObjectARB
#define glShaderSourceARB zeph_glShaderSourceARB
#define glCompileShaderARB zeph_glCompileShaderARB
#define glCreateProgramObjectARB zeph_glCreateProgramObjectARB
#define glAttachObjectARB zeph_glAttachObjectARB
#define glLinkProgramARB zeph_glLinkProgramARB
#define glUseProgramObjectARB zeph_glUseProgramObjectARB
#define glValidateProgramARB zeph_glValidateProgramARB
// The uniform setters act on the program made current with glUseProgramObjectARB, so that call has
// to come first. Scalar forms take values, v forms a count and an array: glUniform3fvARB with a
// count of 2 reads 6 floats.
#define glUniform1fARB zeph_glUniform1fARB
#define glUniform2fARB zeph_glUniform2fARB
#define glUniform3fARB zeph_glUniform3fARB
#define glUniform4fARB zeph_glUniform4fARB
#define glUniform1iARB zeph_glUniform1iARB
#define glUniform2iARB zeph_glUniform2iARB
#define glUniform3iARB zeph_glUniform3iARB
#define glUniform4iARB zeph_glUniform4iARB
#define glUniform1fvARB zeph_glUniform1fvARB
#define glUniform2fvARB zeph_glUniform2fvARB
#define glUniform3fvARB zeph_glUniform3fvARB
#define glUniform4fvARB zeph_glUniform4fvARB
#define glUniform1ivARB zeph_glUniform1ivARB
#define glUniform2ivARB zeph_glUniform2ivARB
#define glUniform3ivARB zeph_glUniform3ivARB
#define glUniform4ivARB zeph_glUniform4ivARB
#define glUniformMatrix2fvARB zeph_glUniformMatrix2fvARB
#define glUniformMatrix3fvARB zeph_glUniformMatrix3fvARB
#define glUniformMatrix4fvARB zeph_glUniformMatrix4fvARB
#define glGetObjectParameterfvARB zeph_glGetObjectParameterfvARB
#define glGetObjectParameterivARB zeph_glGetObjectParameterivARB
#define glGetInfoLogARB zeph_glGetInfoLogARB
#define glGetAttachedObjectsARB zeph_glGetAttachedObjectsARB
#define glGetUniformLocationARB zeph_glGetUniformLocationARB
#define glGetActiveUniformARB zeph_glGetActiveUniformARB
#define glGetUniformfvARB zeph_glGetUniformfvARB
#define glGetUniformivARB zeph_glGetUniformivARB
#define glGetShaderSourceARB zeph_glGetShaderSourceARB
// Only whole tokens are replaced, so glBindBuffer without the ARB suffix is left alone and does
// not use these pointers. The stubs and setters cover just the suffixed names.
#define glBindBufferARB zeph_glBindBufferARB
#define glDeleteBuffersARB zeph_glDeleteBuffersARB
#define glGenBuffersARB zeph_glGenBuffersARB
#define glIsBufferARB zeph_glIsBufferARB
#define glBufferDataARB zeph_glBufferDataARB
#define glBufferSubDataARB zeph_glBufferSubDataARB
#define glGetBufferSubDataARB zeph_glGetBufferSubDataARB
// The mapping call returns null when it fails. Such a null comes from the loaded function and not
// from the stub, which never returns. A mapped buffer has to be given back with glUnmapBufferARB
// before GL draws from it.
#define glMapBufferARB zeph_glMapBufferARB
#define glUnmapBufferARB zeph_glUnmapBufferARB
#define glGetBufferParameterivARB zeph_glGetBufferParameterivARB
#define glGetBufferPointervARB zeph_glGetBufferPointervARB
// The pointers are typed, so scalar arguments convert by the usual C++ rules: an int passed to
// glVertexAttrib1fARB arrives as a float. The v forms take a pointer, and there a wrong element
// type is a compile error.
#define glVertexAttrib1dARB zeph_glVertexAttrib1dARB
#define glVertexAttrib1dvARB zeph_glVertexAttrib1dvARB
#define glVertexAttrib1fARB zeph_glVertexAttrib1fARB
#define glVertexAttrib1fvARB zeph_glVertexAttrib1fvARB
#define glVertexAttrib1sARB zeph_glVertexAttrib1sARB
#define glVertexAttrib1svARB zeph_glVertexAttrib1svARB
#define glVertexAttrib2dARB zeph_glVertexAttrib2dARB
#define glVertexAttrib2dvARB zeph_glVertexAttrib2dvARB
#define glVertexAttrib2fARB zeph_glVertexAttrib2fARB
#define glVertexAttrib2fvARB zeph_glVertexAttrib2fvARB
#define glVertexAttrib2sARB zeph_glVertexAttrib2sARB
#define glVertexAttrib2svARB zeph_glVertexAttrib2svARB
#define glVertexAttrib3dARB zeph_glVertexAttrib3dARB
#define glVertexAttrib3dvARB zeph_glVertexAttrib3dvARB
#define glVertexAttrib3fARB zeph_glVertexAttrib3fARB
#define glVertexAttrib3fvARB zeph_glVertexAttrib3fvARB
#define glVertexAttrib3sARB zeph_glVertexAttrib3sARB
#define glVertexAttrib3svARB zeph_glVertexAttrib3svARB
// The N forms scale integers to the unit range: 255 given to glVertexAttrib4NubvARB reaches the
// program as 1.0, while glVertexAttrib4ubvARB passes it on as 255.0. Both take the same parameter
// types, so swapping them compiles and shows up only in the rendered result.
#define glVertexAttrib4NbvARB zeph_glVertexAttrib4NbvARB
#define glVertexAttrib4NivARB zeph_glVertexAttrib4NivARB
#define glVertexAttrib4NsvARB zeph_glVertexAttrib4NsvARB
#define glVertexAttrib4NubARB zeph_glVertexAttrib4NubARB
#define glVertexAttrib4NubvARB zeph_glVertexAttrib4NubvARB
#define glVertexAttrib4NuivARB zeph_glVertexAttrib4NuivARB
#define glVertexAttrib4NusvARB zeph_glVertexAttrib4NusvARB
#define glVertexAttrib4bvARB zeph_glVertexAttrib4bvARB
#define glVertexAttrib4dARB zeph_glVertexAttrib4dARB
#define glVertexAttrib4dvARB zeph_glVertexAttrib4dvARB
#define glVertexAttrib4fARB zeph_glVertexAttrib4fARB
#define glVertexAttrib4fvARB zeph_glVertexAttrib4fvARB
#define glVertexAttrib4ivARB zeph_glVertexAttrib4ivARB
#define glVertexAttrib4sARB zeph_glVertexAttrib4sARB
#define glVertexAttrib4svARB zeph_glVertexAttrib4svARB
#define glVertexAttrib4ubvARB zeph_glVertexAttrib4ubvARB
#define glVertexAttrib4uivARB zeph_glVertexAttrib4uivARB
#define glVertexAttrib4usvARB zeph_glVertexAttrib4usvARB
#define glVertexAttribPointerARB zeph_glVertexAttribPointerARB
#define glEnableVertexAttribArrayARB zeph_glEnableVertexAttribArrayARB
#define glDisableVertexAttribArrayARB zeph_glDisableVertexAttribArrayARB
// Loads text into the program bound for its target, so glBindProgramARB, listed after it, has to
// be called before it. The order of rows and of these lines says nothing about the order of calls.
#define glProgramStringARB zeph_glProgramStringARB
#define glBindProgramARB zeph_glBindProgramARB
#define glDeleteProgramsARB zeph_glDeleteProgramsARB
#define glGenProgramsARB zeph_glGenProgramsARB
// Environment parameters are shared by all programs of a target, while the glProgramLocalParameter
// forms write to the bound program alone. Their signatures match, so the compiler does not catch a
// mix-up.
#define glProgramEnvParameter4dARB zeph_glProgramEnvParameter4dARB
#define glProgramEnvParameter4dvARB zeph_glProgramEnvParameter4dvARB
#define glProgramEnvParameter4fARB zeph_glProgramEnvParameter4fARB
#define glProgramEnvParameter4fvARB zeph_glProgramEnvParameter4fvARB
#define glProgramLocalParameter4dARB zeph_glProgramLocalParameter4dARB
#define glProgramLocalParameter4dvARB zeph_glProgramLocalParameter4dvARB
#define glProgramLocalParameter4fARB zeph_glProgramLocalParameter4fARB
#define glProgramLocalParameter4fvARB zeph_glProgramLocalParameter4fvARB
#define glGetProgramEnvParameterdvARB zeph_glGetProgramEnvParameterdvARB
#define glGetProgramEnvParameterfvARB zeph_glGetProgramEnvParameterfvARB
#define glGetProgramLocalParameterdvARB zeph_glGetProgramLocalParameterdvARB
#define glGetProgramLocalParameterfvARB zeph_glGetProgramLocalParameterfvARB
#define glGetProgramivARB zeph_glGetProgramivARB
#define glGetProgramStringARB zeph_glGetProgramStringARB
#define glGetVertexAttribdvARB zeph_glGetVertexAttribdvARB
#define glGetVertexAttribfvARB zeph_glGetVertexAttribfvARB
#define glGetVertexAttribivARB zeph_glGetVertexAttribivARB
#define glGetVertexAttribPointervARB zeph_glGetVertexAttribPointervARB
#define glIsProgramARB zeph_glIsProgramARB
// A location bound here takes effect when the program is next linked, so the call belongs before
// glLinkProgramARB, whose pointer is in the GL_ARB_shader_objects list. Code that uses the two
// together needs both lists loaded.
#define glBindAttribLocationARB zeph_glBindAttribLocationARB
#define glGetActiveAttribARB zeph_glGetActiveAttribARB
#define glGetAttribLocationARB zeph_glGetAttribLocationARB
#define glIsRenderbufferEXT zeph_glIsRenderbufferEXT
#define glBindRenderbufferEXT zeph_glBindRenderbufferEXT
#define glDeleteRenderbuffersEXT zeph_glDeleteRenderbuffersEXT
#define glGenRenderbuffersEXT zeph_glGenRenderbuffersEXT
#define glRenderbufferStorageEXT zeph_glRenderbufferStorageEXT
#define glGetRenderbufferParameterivEXT zeph_glGetRenderbufferParameterivEXT
#define glIsFramebufferEXT zeph_glIsFramebufferEXT
#define glBindFramebufferEXT zeph_glBindFramebufferEXT
#define glDeleteFramebuffersEXT zeph_glDeleteFramebuffersEXT
#define glGenFramebuffersEXT zeph_glGenFramebuffersEXT
// Reports through its return value whether the bound framebuffer is complete. With the pointer at
// its stub the process ends instead, so this call cannot be used to probe for the extension.
#define glCheckFramebufferStatusEXT zeph_glCheckFramebufferStatusEXT
#define glFramebufferTexture1DEXT zeph_glFramebufferTexture1DEXT
#define glFramebufferTexture2DEXT zeph_glFramebufferTexture2DEXT
#define glFramebufferTexture3DEXT zeph_glFramebufferTexture3DEXT
#define glFramebufferRenderbufferEXT zeph_glFramebufferRenderbufferEXT
#define glGetFramebufferAttachmentParameterivEXT zeph_glGetFramebufferAttachmentParameterivEXT
// Comes with the framebuffer list, so code that just makes mipmaps for a texture still depends on
// GL_EXT_framebuffer_object being loaded.
#define glGenerateMipmapEXT zeph_glGenerateMipmapEXT
// With these last two there are 177 redirects, one for each row of the nine lists: 1 + 34 + 8 + 39
// + 11 + 62 + 3 + 17 + 2. Comparing the two totals after a change is a quick way to find a
// forgotten #define.
#define glTexImage3DEXT zeph_glTexImage3DEXT
#define glTexSubImage3DEXT zeph_glTexSubImage3DEXT
