#pragma once
// The two sections a field picture shows side by side: the run's field
// without and with the finger, cut along one line, the finger's field lines
// each for the same flux as the finger-free ones so that their count
// compares.

#include "field_section/field_section.h"
#include "physics/capacitance_solve.h"

#include <optional>
#include <string>

struct FieldSections {
    std::string file; // the layout's file as given, for the title; may be empty
    FieldSolveSetting setting;
    FieldSection untouched;
    std::optional<FieldSection> touched; // absent without a finger
};

FieldSections MakeFieldSections(const SolvedField& field, const SectionLine& line,
    const FieldSolveSetting& setting, std::string file);
