/*
 * Turns result settings into ordered JSON and reads a pattern file's setting back. SettingJson and
 * ReadSettingJson are a pair: a key added to one belongs in the other, and LayerJson and ReadLayer
 * are paired the same way. Reading goes through Member and Read, which throw with the key's name.
 * The sensor file's setting is written here but has no reader beside it.
 */
#include "study/setting_json.h"

#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

Json LayerJson(const DielectricLayer& layer)
{
    return { { "thickness_mm", layer.thicknessMm }, { "er", layer.relativePermittivity } };
}

Json FingerJson(const ResultSetting& setting)
{
    const FieldSolveSetting& solve = setting.solve;
    Json finger { { "model", FingerModelText(solve.fingerModel) } };
    // The presence of "diameter_mm" is what tells ReadSettingJson a round finger from painted
    // cells, so the two forms must not be mixed.
    if (solve.fingerDisc) {
        finger["diameter_mm"] = solve.fingerDisc->diameterMm;
        if (solve.fingerDisc->centreMm)
            finger["at"] = *solve.fingerDisc->centreMm;
    } else
        finger["cells"] = setting.fingerCells;
    return finger;
}

// Checks before indexing, since operator[] on a const object must not be given an absent key. The
// result refers into the object, which must outlive it.
const Json& Member(const Json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        throw std::runtime_error(std::string("\"") + key + "\" is missing");
    return object[key];
}

template <class T> T Read(const Json& object, const char* key)
{
    const Json& value = Member(object, key);
    // An int accepts whole numbers in integer form, so 2 passes and 2.0 is refused; a double
    // accepts either form.
    const bool fits = std::is_same_v<T, std::string> ? value.is_string()
        : std::is_integral_v<T>                      ? value.is_number_integer()
                                                     : value.is_number();
    if (!fits)
        throw std::runtime_error(std::string("\"") + key + "\" has the wrong type");
    return value.get<T>();
}

DielectricLayer ReadLayer(const Json& json)
{
    return { .thicknessMm = Read<double>(json, "thickness_mm"),
        .relativePermittivity = Read<double>(json, "er") };
}

} // namespace

Json SettingJson(const ResultSetting& setting)
{
    const StackUp& s = setting.solve.stackUp;
    // An absent checksum is written as null rather than left out, because the reader requires the
    // key. Json::array keeps the single cover layer a list, which the reader requires too.
    return { { "file", setting.file },
        { "sha256", setting.sha256 ? Json(*setting.sha256) : Json(nullptr) },
        { "pitch_mm", s.pitchMm }, { "margin_mm", s.marginMm },
        { "substrate", LayerJson(s.substrate) }, { "cover", Json::array({ LayerJson(s.cover) }) },
        { "finger", FingerJson(setting) }, { "mesh_level", s.refinement },
        { "version", setting.version }, { "solver", setting.solver } };
}

Json SensorSettingJson(const SensorResultSetting& setting)
{
    Json cover = Json::array();
    for (const DielectricLayer& layer : setting.cover)
        cover.push_back(LayerJson(layer));
    Json json { { "file", setting.file },
        { "sha256", setting.sha256 ? Json(*setting.sha256) : Json(nullptr) },
        { "margin_mm", setting.marginMm }, { "substrate", LayerJson(setting.substrate) },
        { "cover", cover } };
    // Without a finger the key is there and null, while "layout" below is left out when there is
    // none.
    if (const auto& finger = setting.finger)
        json["finger"]
            = { { "diameter_mm", finger->diameterMm }, { "at", { finger->at.x, finger->at.y } },
                  { "model", FingerModelText(finger->model) }, { "hover_mm", finger->hoverMm } };
    else
        json["finger"] = nullptr;
    if (const auto& layout = setting.layout)
        json["layout"] = { { "pat", layout->path }, { "pitch_mm", layout->pitchMm },
            { "channels", layout->channels } };
    json["mesh_level"] = setting.refinement;
    json["version"] = setting.version;
    json["solver"] = setting.solver;
    return json;
}

ResultSetting ReadSettingJson(const Json& json)
{
    ResultSetting setting;
    setting.file = Read<std::string>(json, "file");
    if (!Member(json, "sha256").is_null())
        setting.sha256 = Read<std::string>(json, "sha256");
    StackUp& s = setting.solve.stackUp;
    s.pitchMm = Read<double>(json, "pitch_mm");
    s.marginMm = Read<double>(json, "margin_mm");
    s.substrate = ReadLayer(Member(json, "substrate"));
    const Json& cover = Member(json, "cover");
    // The stack-up holds a single cover layer, so a longer list could not be kept whole.
    if (!cover.is_array() || cover.size() != 1)
        throw std::runtime_error("\"cover\" must be a list of one layer");
    s.cover = ReadLayer(cover[0]);
    const Json& finger = Member(json, "finger");
    const ParsedFingerModel model = ParseFingerModel(Read<std::string>(finger, "model"));
    if (!model.problem.empty())
        throw std::runtime_error("\"model\": " + model.problem);
    setting.solve.fingerModel = model.model;
    // The Read of "model" above has already thrown if finger is not an object. With a diameter
    // "cells" is not read and fingerCells stays 0; without one "cells" is required.
    if (finger.contains("diameter_mm")) {
        setting.solve.fingerDisc
            = FingerDisc { .diameterMm = Read<double>(finger, "diameter_mm"), .centreMm = {} };
        if (finger.contains("at")) {
            const Json& at = finger["at"];
            // The shape and both types are checked before the numbers are taken, so that a wrong
            // entry is reported under its key.
            if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number())
                throw std::runtime_error("\"at\" must be [x, y] in mm");
            setting.solve.fingerDisc->centreMm
                = PlanePointMm { at[0].get<double>(), at[1].get<double>() };
        }
    } else
        setting.fingerCells = Read<int>(finger, "cells");
    s.refinement = Read<int>(json, "mesh_level");
    setting.version = Read<std::string>(json, "version");
    setting.solver = Read<std::string>(json, "solver");
    return setting;
}
