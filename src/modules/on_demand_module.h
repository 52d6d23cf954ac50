#pragma once
// Parts of the program that only some runs need live in modules of their own,
// loaded the first time they are used, so that a run that never needs them
// never pays for loading their libraries: hypre and Open MPI for the field
// solve; Highway, whose library calibrates a timer as it loads, for the vector
// kernel; Qt for the pictures of a scan. Each module exports its entry under a
// C name (QUORVANE_MODULE_ENTRY); both sides are built by this project with
// the same compiler, so plain C++ types cross the boundary unchanged.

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
