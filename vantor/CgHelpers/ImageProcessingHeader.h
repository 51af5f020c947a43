#pragma once

namespace Vantor {
namespace CgHelpers {

// The header text of image-processing effects: the macros
// CG_IMAGE_PROCESSING_SHADER_HEADER (uniforms Viewport, DestRegionCoord,
// DestRegionSize, InvDestRegionSize and the vertex program vs_image_processing) and
// CG_IMAGE_PROCESSING_SHADER_FOOTER (technique t_main running ps_main).
extern const char* const kImageProcessingHeader;

}  // namespace CgHelpers
}  // namespace Vantor
