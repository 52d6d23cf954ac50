#pragma once
// One line of a CSV file as spreadsheets and Python's csv module read it:
// cells separated by commas, a cell holding a comma, a quote or a line break
// quoted (its quotes doubled), the line ended by "\n".

#include <string>
#include <vector>

std::string CsvLine(const std::vector<std::string>& cells);
