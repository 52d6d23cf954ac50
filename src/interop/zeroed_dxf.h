#pragma once
// dxflib's reader and writer (DL_Dxf) on zeroed memory. Its constructor
// leaves members unset that it reads before a drawing sets them: valgrind
// shows jumps on them in DL_Dxf::processDXFGroup, and DL_Dxf::writeDimStyle
// writes one as a handle. Read on whatever the heap or stack held, one
// drawing could come out as another ("an outline that does not close" on
// layer "0", seen now and then in the tests) and one sensor's DXF file
// differed from the next's. Zeroed, every read and every file is the same.

#include <dxflib/dl_dxf.h>
#include <memory>

namespace quorvane::interop {

using DxfHandler = std::unique_ptr<DL_Dxf, void (*)(DL_Dxf*)>;

DxfHandler ZeroedDxf();

} // namespace quorvane::interop
