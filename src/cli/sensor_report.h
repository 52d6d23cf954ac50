#pragma once
// quorvane-calc's output of a sensor's field solve: the "capacitance" member
// of the file's JSON line and its lines of text, per electrode and per
// drive-sense pair, each figure with its unit and estimated error.

#include "decision_report.h"
#include "sensor/sensor.h"
#include "sensor_solve/pair_figures.h"
#include "sensor_solve/sensor_solve.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using quorvane::sensor::FirstSense;
using quorvane::sensor::PairBands;
using quorvane::sensor::PairName;

// The figures of the pairs as decided, in the order of figures.pairs.
using PairDecisions = std::vector<DecidedCase>;

// The layout's keys for the first sense electrode and the first drive one
// ("cm_ff": [Cm0, Cm1], "delta_ff", "ratio", "cp_ff", "error" {"cm",
// "delta", "cp", "warning"}; the pair's null without a drive electrode),
// then "electrodes" {NAME: {"role", "layer", "cp_ff", "cp1_ff",
// "delta_cp_ff", "error" {"cp", "cp1", "delta_cp"}}}, "pairs" [{"drive",
// "sense", "cm_ff", "delta_ff", "ratio", "error" {"cm", "delta"}, and with
// the decisions "snr", "requirements"}], with the matrix "matrix" {"names",
// "maxwell_ff", "mutual_ff", "to_box_ff"}, "warnings", "nodes",
// "iterations", "seconds", "mesh" and "levels".
nlohmann::ordered_json SensorCapacitanceJson(const quorvane::sensor::SensorFigures& figures,
    const PairDecisions& decided, const DecisionOptions& options);

// One line per sense electrode (Cp) and per pair (Cm), the decisions' lines
// of each pair, the solves, the warnings and, with showMesh, the mesh; the
// matrix when it was solved.
std::string SensorCapacitanceText(const quorvane::sensor::SensorFigures& figures,
    const PairDecisions& decided, const DecisionOptions& options, bool showMesh);

// The sensor in a line: its electrodes with their roles (and the bottom
// layer's), and the finger.
std::string SensorText(const quorvane::sensor::Sensor& sensor);

// The whole file's judgement from its pairs': the worst verdict, the
// requirements any pair failed and, of the others, any it left marginal.
Judgement FileJudgement(const PairDecisions& decided);
