// Errors of the runtime: the pending error and the handler.
#include "platform/cg/RuntimeState.h"

// Last: the X11 headers define macros (Bool, None) that clash with the translator's names.
#include <GL/gl.h>

namespace {

// The pending error is kept per thread, while the handler and its data are shared by the whole
// process.
thread_local CGerror t_Error = CG_NO_ERROR;
CGerrorHandlerFunc g_Handler = nullptr;
void* g_HandlerData = nullptr;

}  // namespace

namespace CgRuntime {

Registry& registry() {
  // Built on the first call, so it does not depend on the order in which static objects of other
  // source files are set up.
  static Registry r;
  return r;
}

// `context` may be null when the error belongs to none. The error is stored before the handler
// runs, so a handler can already fetch it with cgGetError, which also clears it. A later error
// replaces one that was not fetched.
void raise(_CGcontext* context, CGerror error) {
  t_Error = error;
  if (g_Handler) g_Handler(reinterpret_cast<CGcontext>(context), error, g_HandlerData);
}

void setListing(_CGcontext* context, const std::string& listing) {
  // Replaces the previous listing; without a context the text is dropped.
  if (context) context->listing = listing;
}

// Any current context, a window's (GLX) or a surfaceless one (EGL): without one the
// dispatch answers every query with nothing.
bool haveGL() { return glGetString(GL_VERSION) != nullptr; }

}  // namespace CgRuntime

extern "C" {

// A null handler turns the callbacks off; errors are still stored for cgGetError.
void cgSetErrorHandler(CGerrorHandlerFunc handler, void* data) {
  g_Handler = handler;
  g_HandlerData = data;
}

CGerrorHandlerFunc cgGetErrorHandler(void** data) {
  if (data) *data = g_HandlerData;
  return g_Handler;
}

CGerror cgGetError(void) {
  // Reading resets the error, so a second call in a row returns CG_NO_ERROR.
  CGerror e = t_Error;
  t_Error = CG_NO_ERROR;
  return e;
}

const char* cgGetErrorString(CGerror error) {
  switch (error) {
    case CG_NO_ERROR: return "No error has occurred.";
    case CG_COMPILER_ERROR: return "The compile returned an error.";
    case CG_INVALID_PARAMETER_ERROR: return "The parameter used is invalid.";
    case CG_INVALID_PROFILE_ERROR: return "The profile is not supported.";
    case CG_PROGRAM_LOAD_ERROR: return "The program could not load.";
    case CG_PROGRAM_BIND_ERROR: return "The program could not bind.";
    case CG_PROGRAM_NOT_LOADED_ERROR:
      return "The program must be loaded before this operation may be used.";
    case CG_INVALID_VALUE_TYPE_ERROR: return "An invalid parameter value type was given.";
    case CG_NOT_MATRIX_PARAM_ERROR: return "The parameter is not of matrix type.";
    case CG_INVALID_ENUMERANT_ERROR: return "The enumerant parameter has an invalid value.";
    case CG_FILE_READ_ERROR: return "The file could not be read.";
    case CG_INVALID_CONTEXT_HANDLE_ERROR: return "Invalid context handle.";
    case CG_INVALID_PROGRAM_HANDLE_ERROR: return "Invalid program handle.";
    case CG_INVALID_PARAM_HANDLE_ERROR: return "Invalid parameter handle.";
    case CG_UNKNOWN_PROFILE_ERROR: return "The specified profile is unknown.";
    case CG_OUT_OF_ARRAY_BOUNDS_ERROR: return "The index is out of the array's bounds.";
    case CG_INVALID_EFFECT_HANDLE_ERROR: return "Invalid effect handle.";
    case CG_INVALID_TECHNIQUE_HANDLE_ERROR: return "Invalid technique handle.";
    case CG_INVALID_PASS_HANDLE_ERROR: return "Invalid pass handle.";
    case CG_NOT_SAMPLER_PARAM_ERROR: return "The parameter is not a sampler.";
    case CG_INVALID_POINTER_ERROR: return "A null pointer was passed.";
    case CG_PROGRAM_LINK_ERROR: return "The vertex and fragment programs could not be linked.";
  }
  // Reached by values that match no case, such as an arbitrary integer cast to CGerror.
  return "Unknown error.";
}

// An unknown context gives null without raising an error, and so does an empty listing. The
// returned text belongs to the context and is valid only until its listing changes or it is
// destroyed.
const char* cgGetLastListing(CGcontext context) {
  if (!context || !CgRuntime::registry().contexts.count(context)) return nullptr;
  return context->listing.empty() ? nullptr : context->listing.c_str();
}

}  // extern "C"
