/*
 * Builds a DL_Dxf inside a zeroed calloc block; the deleter must destroy it before freeing that
 * block.
 */
#include "interop/zeroed_dxf.h"

#include <cstdlib>
#include <new>

namespace quorvane::interop {

DxfHandler ZeroedDxf()
{
    void* memory = std::calloc(1, sizeof(DL_Dxf));
    if (!memory)
        throw std::bad_alloc();
    return { new (memory) DL_Dxf, [](DL_Dxf* dxf) {
                dxf->~DL_Dxf();
                std::free(dxf);
            } };
}

} // namespace quorvane::interop
