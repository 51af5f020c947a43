#pragma once
// The shading-language runtime: the Cg calls Quiltmap makes, served by the project's
// own Cg-to-GLSL translator. Types and enum values are this project's own; the
// profile ids FP20, FP30, FP40 and ARBFP1 keep the values the system tests for.
//
// Handles are opaque pointers; a null or destroyed handle passed to any call is an
// error (code + handler), never a crash. Every failing call sets the error that
// cgGetError returns and then calls the installed error handler on the calling
// thread; the handler may throw, and the exception leaves the failing call.

extern "C" {

typedef struct _CGcontext* CGcontext;
typedef struct _CGprogram* CGprogram;
typedef struct _CGparameter* CGparameter;
typedef struct _CGeffect* CGeffect;
typedef struct _CGtechnique* CGtechnique;
typedef struct _CGpass* CGpass;
typedef int CGbool;

#define CG_FALSE 0
#define CG_TRUE 1

typedef enum {
  CG_NO_ERROR = 0,
  CG_COMPILER_ERROR = 1,
  CG_INVALID_PARAMETER_ERROR = 2,
  CG_INVALID_PROFILE_ERROR = 3,
  CG_PROGRAM_LOAD_ERROR = 4,
  CG_PROGRAM_BIND_ERROR = 5,
  CG_PROGRAM_NOT_LOADED_ERROR = 6,
  CG_INVALID_VALUE_TYPE_ERROR = 8,
  CG_NOT_MATRIX_PARAM_ERROR = 9,
  CG_INVALID_ENUMERANT_ERROR = 10,
  CG_FILE_READ_ERROR = 12,
  CG_INVALID_CONTEXT_HANDLE_ERROR = 16,
  CG_INVALID_PROGRAM_HANDLE_ERROR = 17,
  CG_INVALID_PARAM_HANDLE_ERROR = 18,
  CG_UNKNOWN_PROFILE_ERROR = 19,
  CG_OUT_OF_ARRAY_BOUNDS_ERROR = 24,
  CG_INVALID_EFFECT_HANDLE_ERROR = 31,
  CG_INVALID_TECHNIQUE_HANDLE_ERROR = 32,
  CG_INVALID_PASS_HANDLE_ERROR = 33,
  CG_NOT_SAMPLER_PARAM_ERROR = 34,
  CG_INVALID_POINTER_ERROR = 35,
  CG_PROGRAM_LINK_ERROR = 36
} CGerror;

typedef enum {
  CG_PROFILE_UNKNOWN = 6145,
  CG_PROFILE_VP20 = 6146,
  CG_PROFILE_FP20 = 6147,
  CG_PROFILE_VP30 = 6148,
  CG_PROFILE_FP30 = 6149,
  CG_PROFILE_ARBVP1 = 6150,
  CG_PROFILE_FP40 = 6151,
  CG_PROFILE_ARBFP1 = 7000,
  CG_PROFILE_VP40 = 7001,
  CG_PROFILE_GLSLV = 7007,
  CG_PROFILE_GLSLF = 7008,
  CG_PROFILE_GP4VP = 7010,
  CG_PROFILE_GP4FP = 7011
} CGprofile;

typedef enum { CG_SOURCE = 4112, CG_OBJECT = 4113 } CGenum;

// The kinds a parameter may have (cgGetParameterType).
typedef enum {
  CG_UNKNOWN_TYPE = 0,
  CG_FLOAT = 1045,
  CG_INT = 1093,
  CG_BOOL = 1114,
  CG_FLOAT_VECTOR = 1046,
  CG_FLOAT_MATRIX = 1047,
  CG_INT_VECTOR = 1094,
  CG_BOOL_VECTOR = 1115,
  CG_ARRAY = 2,
  CG_SAMPLER1D = 1065,
  CG_SAMPLER2D = 1066,
  CG_SAMPLER3D = 1067,
  CG_SAMPLERRECT = 1068,
  CG_SAMPLERCUBE = 1069
} CGtype;

// Called on the failing call's thread before it returns, with the context the call
// concerned (may be null), the error code and the pointer given to cgSetErrorHandler.
typedef void (*CGerrorHandlerFunc)(CGcontext context, CGerror error, void* data);

// ---- Context and errors ----

// A new context; owned by the caller, released with cgDestroyContext (which also
// releases its programs and effects). Needs no GL context.
CGcontext cgCreateContext(void);
void cgDestroyContext(CGcontext context);
CGbool cgIsContext(CGcontext context);

// Installs the process-wide error handler (null removes it); `data` is passed back.
void cgSetErrorHandler(CGerrorHandlerFunc handler, void* data);
CGerrorHandlerFunc cgGetErrorHandler(void** data);

// The pending error of the calling thread, cleared by the call (CG_NO_ERROR if none).
CGerror cgGetError(void);
// A static text naming the error; never null.
const char* cgGetErrorString(CGerror error);
// The last compiler listing of the context ("file(line) : error: text" per line),
// or null when the last compilation gave no message. Valid until the next compile.
const char* cgGetLastListing(CGcontext context);

// ---- Profiles ----

// The profile of a name ("fp40", "glslf", ...), CG_PROFILE_UNKNOWN if not known.
CGprofile cgGetProfile(const char* name);
// The name of a profile, or null for an unknown id.
const char* cgGetProfileString(CGprofile profile);

// ---- Programs ----

// Compiles `source` (program_type CG_SOURCE; CG_OBJECT is refused) for `profile`
// with entry point `entry` (null means "main") and the null-terminated argument list
// `args` (may be null). Returns null on failure (error CG_COMPILER_ERROR and listing).
// The program belongs to the context. No GL context is needed until cgGLLoadProgram.
CGprogram cgCreateProgram(CGcontext context, CGenum program_type, const char* source,
                          CGprofile profile, const char* entry, const char** args);
// As cgCreateProgram with the text of `file` (CG_FILE_READ_ERROR if unreadable);
// #include is resolved relative to the file.
CGprogram cgCreateProgramFromFile(CGcontext context, CGenum program_type, const char* file,
                                  CGprofile profile, const char* entry, const char** args);
void cgDestroyProgram(CGprogram program);
CGbool cgIsProgram(CGprogram program);
CGprofile cgGetProgramProfile(CGprogram program);
// The generated GLSL (CG_COMPILED_PROGRAM) or the Cg source (CG_PROGRAM_SOURCE).
typedef enum { CG_PROGRAM_SOURCE = 4106, CG_COMPILED_PROGRAM = 4107 } CGprogramString;
const char* cgGetProgramString(CGprogram program, CGprogramString which);

// ---- Parameters ----

// The uniform parameter `name` (Cg name, not the GLSL one) of the program, or null.
CGparameter cgGetNamedParameter(CGprogram program, const char* name);
CGparameter cgGetFirstParameter(CGprogram program);
CGparameter cgGetNextParameter(CGparameter parameter);
const char* cgGetParameterName(CGparameter parameter);
CGtype cgGetParameterType(CGparameter parameter);
// Rows and columns of a numeric parameter (a scalar is 1 x 1, a float3 is 1 x 3).
int cgGetParameterRows(CGparameter parameter);
int cgGetParameterColumns(CGparameter parameter);
// Number of array elements, 0 for a parameter that is not an array.
int cgGetArraySize(CGparameter parameter);

// Set the first components of a numeric parameter; the others keep their value.
// Values live in the runtime and reach every GL program that uses the parameter.
void cgSetParameter1f(CGparameter parameter, float x);
void cgSetParameter2f(CGparameter parameter, float x, float y);
void cgSetParameter3f(CGparameter parameter, float x, float y, float z);
void cgSetParameter4f(CGparameter parameter, float x, float y, float z, float w);
void cgSetParameter1i(CGparameter parameter, int x);
// Row-major (fr) or column-major (fc) values of a matrix parameter, rows x columns.
void cgSetMatrixParameterfr(CGparameter parameter, const float* values);
void cgSetMatrixParameterfc(CGparameter parameter, const float* values);
// Copies up to `count` values (row-major, arrays element after element) into
// `values`; returns the number written.
int cgGetParameterValuefr(CGparameter parameter, int count, float* values);

// ---- Effects ----

// Compiles an effect from `source` with the null-terminated argument list `args`.
// Null on failure (CG_COMPILER_ERROR, listing). Owned by the context.
CGeffect cgCreateEffect(CGcontext context, const char* source, const char** args);
CGeffect cgCreateEffectFromFile(CGcontext context, const char* file, const char** args);
void cgDestroyEffect(CGeffect effect);
CGbool cgIsEffect(CGeffect effect);
CGtechnique cgGetFirstTechnique(CGeffect effect);
CGtechnique cgGetNextTechnique(CGtechnique technique);
// Null when the effect has no technique of that name (no error is raised).
CGtechnique cgGetNamedTechnique(CGeffect effect, const char* name);
const char* cgGetTechniqueName(CGtechnique technique);
// Compiles and links the GLSL of every pass (needs a current GL context); CG_FALSE
// when one fails (the driver's messages go to the listing).
CGbool cgValidateTechnique(CGtechnique technique);
CGbool cgIsTechniqueValidated(CGtechnique technique);
CGpass cgGetFirstPass(CGtechnique technique);
CGpass cgGetNextPass(CGpass pass);
CGpass cgGetNamedPass(CGtechnique technique, const char* name);
const char* cgGetPassName(CGpass pass);
// Binds the pass's programs, its texture parameters and its render states (the
// previous GL values are remembered); cgResetPassState puts those values back and
// returns to the programs bound with cgGLBindProgram.
void cgSetPassState(CGpass pass);
void cgResetPassState(CGpass pass);
// A global (uniform) parameter of the effect, or null.
CGparameter cgGetNamedEffectParameter(CGeffect effect, const char* name);
CGparameter cgGetFirstEffectParameter(CGeffect effect);

// Applies the sampler_state block of the sampler parameter to the texture set for it
// with cgGLSetTextureParameter (filters and wrap modes).
void cgSetSamplerState(CGparameter parameter);

}  // extern "C"
