/*
 * Finds the module's entry function and calls it, turning the loader's exception into false and an
 * error text.
 */
#include "study_picture_loader.h"

#include "modules/on_demand_module.h"
#include "render/study_picture_entry.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

StudyPictureEntry LoadEntry(std::string& error)
{
    try {
        // The static keeps the address after the first success; a throw leaves it uninitialised,
        // so the next call tries the load again.
        static const auto entry = reinterpret_cast<StudyPictureEntry>(
            OnDemandModuleSymbol(QUORVANE_RENDER_MODULE_NAME, StudyPictureEntryName));
        return entry;
    } catch (const std::runtime_error& failed) {
        error = failed.what();
        return nullptr;
    }
}

} // namespace

bool WriteStudyPictureThroughModule(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error)
{
    const StudyPictureEntry entry = LoadEntry(error);
    return entry != nullptr && entry(header, rows, path, error);
}
