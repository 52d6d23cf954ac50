#pragma once
// Parts of the program that only some runs need live in modules of their own,
// loaded the first time they are used, so that a run that never needs them
// never pays for loading their libraries: hypre and Open MPI for the field
// solve; Highway, whose library calibrates a timer as it loads, for the vector
// kernel; Qt for the pictures of a scan; libpng and zlib for the drawing
// area's picture. Each module exports its entry under a C name
// (QUORVANE_MODULE_ENTRY); both sides are built by this project with the same
// compiler, so plain C++ types cross the boundary unchanged.

#include <stdexcept>
#include <string>

// The address of `symbol` in the program's module `file`. The module is found
// in the program's module directory beside the running program (installed)
// or in the build tree's, loaded on the first call and kept for the life of
// the process. Throws std::runtime_error with the reason when it cannot be.
void* OnDemandModuleSymbol(const char* file, const char* symbol);

// Marks the entry a module exports.
#define QUORVANE_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

// The entries of a module that exports them as a table returned by the
// function `symbol`.
template <typename Entries>
const Entries& OnDemandModuleEntries(const char* file, const char* symbol)
{
    using EntriesFunction = const Entries* (*)();
    return *reinterpret_cast<EntriesFunction>(OnDemandModuleSymbol(file, symbol))();
}

// The function `symbol` of the module `file`, or null with the reason in
// `error`: for callers that report a module that cannot be loaded as the
// failure of what they were asked to write.
template <typename Function>
Function OnDemandModuleFunction(const char* file, const char* symbol, std::string& error)
{
    try {
        return reinterpret_cast<Function>(OnDemandModuleSymbol(file, symbol));
    } catch (const std::runtime_error& failed) {
        error = failed.what();
        return nullptr;
    }
}
