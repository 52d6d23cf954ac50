#pragma once
// A CSV table of rows whose cells are named by their columns, for rows that
// do not all have the same columns (runs of different kinds): the header
// is every column in the order the rows first name them, a row's cell is
// under its column and a column the row has not an empty cell. Lines as
// CsvLine writes them.

#include <string>
#include <utility>
#include <vector>

using CsvCells = std::vector<std::pair<std::string, std::string>>;

std::string CsvTable(const std::vector<CsvCells>& rows);
