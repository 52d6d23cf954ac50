#include "modules/on_demand_module.h"

#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Installed, the modules sit in <prefix>/lib/quorvane beside <prefix>/bin; in
// the build tree, in the directory the build put them in.
std::vector<std::filesystem::path> Candidates(const char* file)
{
    std::vector<std::filesystem::path> candidates;
    std::error_code failed;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed)
        candidates.push_back(self.parent_path().parent_path() / QUORVANE_MODULE_SUBDIR / file);
    candidates.push_back(std::filesystem::path(QUORVANE_MODULE_BUILD_DIR) / file);
    return candidates;
}

} // namespace

void* OnDemandModuleSymbol(const char* file, const char* symbol)
{
    std::string reason = std::string("the module ") + file + " was not found";
    for (const auto& candidate : Candidates(file)) {
        std::error_code failed;
        if (!std::filesystem::exists(candidate, failed))
            continue;
        // Never closed: its functions serve until the process ends, and the
        // field solve's MPI shuts down at exit from inside its module.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            reason = dlerror();
            continue;
        }
        if (void* address = dlsym(module, symbol))
            return address;
        reason = candidate.string() + " lacks " + symbol;
    }
    throw std::runtime_error(reason);
}
