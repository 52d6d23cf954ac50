// A result's "setting": read back to the same bits, in the sensor file's key
// names, and a change of one value changes one key and no other.

#include "study/setting_json.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The valid setting every test here starts from. It is built afresh for each variation, so one
// change never carries over into the next. Its stack-up is left at the defaults.
ResultSetting Typical()
{
    return { .file = "examples/button_ring.pat",
        .sha256 = "15c1f02a99d34002b3a197252ce330ef818daf78bc2779e2f187bf4f93e3c668",
        .solve = {},
        .fingerCells = 5,
        .version = "2.3",
        .solver = std::string(SolverRevision) };
}

// Each variation of the typical setting and the one key it changes.
struct Variation {
    const char* name;
    // Has to leave a value different from the one in Typical: with "5" cells set to 5 again, for
    // example, no key would differ and the one-key test would fail.
    std::function<void(ResultSetting&)> change;
    // The top-level key of the record, also when the value lies deeper: a new substrate
    // permittivity counts as a change of "substrate".
    const char* key;
};

// One list serves both the read-back test and the one-key test, built on the first call and kept.
// A new value in the setting is covered by the two only once it has an entry here.
const std::vector<Variation>& Variations()
{
    static const std::vector<Variation> variations {
        { "OtherFile", [](ResultSetting& s) { s.file = "slider.pat"; }, "file" },
        { "Stream", [](ResultSetting& s) { s.sha256.reset(); }, "sha256" },
        { "Pitch", [](ResultSetting& s) { s.solve.stackUp.pitchMm = 0.1 + 0.2; }, "pitch_mm" },
        { "Margin", [](ResultSetting& s) { s.solve.stackUp.marginMm = 2.0; }, "margin_mm" },
        { "SubstrateEr",
            [](ResultSetting& s) { s.solve.stackUp.substrate.relativePermittivity = 3.9; },
            "substrate" },
        { "Cover",
            [](ResultSetting& s) {
                s.solve.stackUp.cover = { 1e-3, 7.0 };
            },
            "cover" },
        { "BodyFinger",
            [](ResultSetting& s) {
                s.solve.fingerModel = { FingerModel::Kind::Body, 150.0 };
            },
            "finger" },
        { "RoundFinger",
            [](ResultSetting& s) {
                s.solve.fingerDisc = FingerDisc { .diameterMm = 8.5, .centreMm = {} };
                // Disc and cell count change together, yet both are written inside "finger", so
                // this is still a change of one key.
                s.fingerCells = 0;
            },
            "finger" },
        { "RoundFingerPlaced",
            [](ResultSetting& s) {
                // The placed centre adds a nested pair of numbers, one of which needs all 17
                // digits to read back to the same bits.
                s.solve.fingerDisc = FingerDisc { .diameterMm = 9.0,
                    .centreMm = PlanePointMm { 20.25, 0.1 + 0.2 } };
                s.fingerCells = 0;
            },
            "finger" },
        { "FingerCells", [](ResultSetting& s) { s.fingerCells = 21; }, "finger" },
        { "MeshLevel", [](ResultSetting& s) { s.solve.stackUp.refinement = 3; }, "mesh_level" },
        { "Version", [](ResultSetting& s) { s.version = "2.4"; }, "version" },
        { "Solver", [](ResultSetting& s) { s.solver = "2026-12-31.2"; }, "solver" },
    };
    return variations;
}

TEST(SettingJson, KeysAreTheSensorFilesInOneOrder)
{
    const Json json = SettingJson(Typical());
    std::vector<std::string> keys;
    // An ordered_json gives its items in the order they were inserted, so comparing the vectors
    // checks the order of the keys as well as their names.
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> { "file", "sha256", "pitch_mm", "margin_mm", "substrate", "cover",
            "finger", "mesh_level", "version", "solver" }));
    // Typical sets no stack-up, so these numbers pin the defaults. The cover is a list even though
    // it holds a single layer.
    EXPECT_EQ(json["substrate"], Json({ { "thickness_mm", 1.6 }, { "er", 4.4 } }));
    EXPECT_EQ(json["cover"], Json::array({ Json({ { "thickness_mm", 1.0 }, { "er", 3.0 } }) }));
    EXPECT_EQ(json["finger"], Json({ { "model", "grounded" }, { "cells", 5 } }));
}

// Written as quorvane-calc writes a line (shortest round-trip doubles) and
// read back: the same setting, to the bit.
TEST(SettingJson, ReadsBackEveryVariationToTheSameValues)
{
    for (const Variation& variation : Variations()) {
        SCOPED_TRACE(variation.name);
        ResultSetting setting = Typical();
        variation.change(setting);
        // The trip goes through text on purpose: handing the Json object straight to the reader
        // would never print or parse a double.
        const Json read = Json::parse(SettingJson(setting).dump());
        EXPECT_EQ(ReadSettingJson(read), setting);
    }
}

TEST(SettingJson, OneChangedValueChangesItsKeyAlone)
{
    const Json typical = SettingJson(Typical());
    for (const Variation& variation : Variations()) {
        SCOPED_TRACE(variation.name);
        ResultSetting setting = Typical();
        variation.change(setting);
        const Json changed = SettingJson(setting);
        std::set<std::string> differing;
        // Walks the typical record's keys, and at() throws if one has gone, so an unset hash must
        // still be written under "sha256". A key that was added would go unseen here; the
        // comparison of sizes below catches it.
        for (const auto& [key, value] : typical.items())
            if (changed.at(key) != value)
                differing.insert(key);
        EXPECT_EQ(differing, std::set<std::string> { variation.key });
        EXPECT_EQ(changed.size(), typical.size());
    }
}

TEST(SettingJson, AMissingOrWrongKeyIsNamed)
{
    struct Case {
        const char* name;
        // Applied to the JSON of a valid setting, so the edit is the only thing wrong with the
        // record.
        std::function<void(Json&)> edit;
        const char* says;
    };
    for (const Case& c : {
             Case { "NoFile", [](Json& j) { j.erase("file"); }, "\"file\" is missing" },
             Case { "PitchAsText", [](Json& j) { j["pitch_mm"] = "0.5"; },
                 "\"pitch_mm\" has the wrong type" },
             Case { "NoCover", [](Json& j) { j["cover"] = Json::array(); },
                 "\"cover\" must be a list of one layer" },
             Case { "CoverWithoutEr", [](Json& j) { j["cover"][0].erase("er"); },
                 "\"er\" is missing" },
             Case { "WetFinger", [](Json& j) { j["finger"]["model"] = "wet"; }, "\"model\": " },
             Case { "FingerAtOneNumber",
                 [](Json& j) {
                     // Replaces the whole finger, cell count included, with a round one whose
                     // centre has one coordinate instead of two.
                     j["finger"]
                         = { { "model", "grounded" }, { "diameter_mm", 9 }, { "at", { 20 } } };
                 },
                 "\"at\" must be [x, y] in mm" },
             Case { "HalfAMeshLevel", [](Json& j) { j["mesh_level"] = 1.5; },
                 "\"mesh_level\" has the wrong type" },
         }) {
        SCOPED_TRACE(c.name);
        Json json = SettingJson(Typical());
        c.edit(json);
        // Only a std::runtime_error counts as a refusal. The JSON library's own exceptions do not
        // derive from it, so one that got out of ReadSettingJson would fail the test instead of
        // passing as a message.
        try {
            ReadSettingJson(json);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

} // namespace
