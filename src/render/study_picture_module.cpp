// The study-picture module's entry point: WriteStudyPicture under a name
// that dlsym can find.

#include "modules/on_demand_module.h"
#include "study_picture_entry.h"
#include "study_pictures.h"

#include <type_traits>

QUORVANE_MODULE_ENTRY bool quorvane_write_study_picture(const ScanHeader& header,
    const std::vector<ScanRow>& rows, const std::string& path, std::string& error)
{
    return WriteStudyPicture(header, rows, path, error);
}

// The signature the loader casts to must stay the one defined here.
static_assert(std::is_same_v<decltype(&quorvane_write_study_picture), StudyPictureEntry>);
