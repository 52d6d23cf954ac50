// A module that throws, as the field solve's does when hypre fails or memory
// runs out: loaded by static_runtime_test, which links the C++ library the
// way quorvane-calc does, while this module uses the shared one.

#include "modules/on_demand_module.h"

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

QUORVANE_MODULE_ENTRY void quorvane_test_throw(int kind, std::string& written)
{
    // Memory the caller frees: allocated by the shared library's new.
    written.assign(100, 'x');
    switch (kind) {
    case 0:
        throw std::runtime_error("the field solve did not converge");
    case 1:
        throw std::bad_alloc();
    default:
        std::vector<int>().at(3);
    }
}
