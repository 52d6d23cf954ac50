/*
 * Flattens the JSON of a setting into named cells by walking it depth first, so the cells follow
 * the order of SettingJson and a key added there becomes a cell here.
 */
#include "study/setting_cells.h"

#include "base/shown_number.h"

#include <string_view>

namespace {

using Json = nlohmann::ordered_json;

void AddCells(CsvCells& cells, const std::string& path, const Json& value)
{
    // The top level has an empty path, so its keys get no leading dot.
    const auto inner = [&path](std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    };
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            AddCells(cells, inner(key), member);
    } else if (value.is_array()) {
        // Entry 0 of "cover" becomes "cover.1"; an empty list gives no cell.
        for (std::size_t k = 0; k < value.size(); ++k)
            AddCells(cells, inner(std::to_string(k + 1)), value[k]);
    } else if (value.is_string()) {
        cells.emplace_back(path, value.get<std::string>());
    } else if (value.is_number_float()) {
        cells.emplace_back(path, quorvane::ShownNumber(value.get<double>()));
    } else if (value.is_null()) {
        cells.emplace_back(path, std::string());
    } else {
        // Integers and booleans as JSON writes them.
        cells.emplace_back(path, value.dump());
    }
}

} // namespace

CsvCells SettingCells(const ResultSetting& setting)
{
    CsvCells cells;
    AddCells(cells, "", SettingJson(setting));
    return cells;
}
