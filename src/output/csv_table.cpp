/*
 * Passes over the rows twice: first to fix the header and each column's index, then to fill cells
 * by that index.
 */
#include "output/csv_table.h"

#include "output/csv_line.h"

#include <map>

std::string CsvTable(const std::vector<CsvCells>& rows)
{
    std::vector<std::string> header;
    std::map<std::string, std::size_t> columnOf;
    for (const CsvCells& row : rows)
        for (const auto& cell : row)
            if (columnOf.emplace(cell.first, header.size()).second)
                header.push_back(cell.first);
    std::string table = CsvLine(header);
    for (const CsvCells& row : rows) {
        std::vector<std::string> cells(header.size());
        // A column named twice in one row keeps its last text.
        for (const auto& [column, text] : row)
            cells[columnOf.at(column)] = text;
        table += CsvLine(cells);
    }
    return table;
}
