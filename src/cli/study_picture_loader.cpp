#include "study_picture_loader.h"

#include "render/study_picture_entry.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Installed, the module sits in <prefix>/lib/quorvane beside <prefix>/bin;
// in the build tree, at the path the build put it.
std::vector<std::filesystem::path> ModuleCandidates()
{
    std::vector<std::filesystem::path> candidates;
    std::error_code failed;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed)
        candidates.push_back(self.parent_path().parent_path() / QUORVANE_MODULE_SUBDIR
            / QUORVANE_RENDER_MODULE_NAME);
    candidates.emplace_back(QUORVANE_RENDER_MODULE_BUILD_PATH);
    return candidates;
}

StudyPictureEntry LoadEntry(std::string& error)
{
    static StudyPictureEntry entry = nullptr;
    static std::string loadError;
    static bool tried = false;
    if (!tried) {
        tried = true;
        for (const auto& candidate : ModuleCandidates()) {
            if (!std::filesystem::exists(candidate))
                continue;
            void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                loadError = dlerror();
                continue;
            }
            entry = reinterpret_cast<StudyPictureEntry>(dlsym(module, StudyPictureEntryName));
            if (entry != nullptr)
                break;
            loadError = candidate.string() + ": no picture entry";
        }
        if (entry == nullptr && loadError.empty())
            loadError = std::string("the picture module ") + QUORVANE_RENDER_MODULE_NAME
                + " was not found";
    }
    if (entry == nullptr)
        error = loadError;
    return entry;
}

} // namespace

bool WriteStudyPictureThroughModule(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error)
{
    const StudyPictureEntry entry = LoadEntry(error);
    return entry != nullptr && entry(header, rows, path, error);
}
