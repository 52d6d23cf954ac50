/*
 * Cuts one line through the finger-free field and then, if there is one, the touched field,
 * handing the first cut's flux per line to the second.
 */
#include "field_section/field_sections.h"

#include <utility>

FieldSections MakeFieldSections(const SolvedField& field, const SectionLine& line,
    const FieldSolveSetting& setting, std::string file)
{
    FieldSections sections;
    sections.file = std::move(file);
    sections.setting = setting;
    sections.untouched
        = MakeFieldSection(field.untouched.grid, field.untouched.potential, line, setting.stackUp);
    // Without a touched field the optional stays empty.
    if (field.touched)
        sections.touched = MakeFieldSection(field.touched->grid, field.touched->potential, line,
            setting.stackUp, sections.untouched.fluxPerLine);
    return sections;
}
