/*
 * Writes a sensor's electrodes as DXF text in mm, with one layer for each electrode and its
 * islands as closed polylines. DxfText makes a temporary file, has WriteDrawing fill it through
 * dxflib, and returns what it reads back. Within the drawing the order of calls is the order of
 * the file: header, tables, blocks, entities, objects. The layers are thus declared in the tables
 * before the polylines refer to them by electrode name.
 */
#include "interop/dxf_writer.h"

#include "interop/bounded_read.h"
#include "interop/copper_layer.h"
#include "interop/zeroed_dxf.h"

#include <cerrno>
#include <cstring>
#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace quorvane::interop {

namespace {

// The $INSUNITS code that ParseDxf reads as 1.0 mm per unit, so coordinates are written unscaled.
constexpr int InsunitsMm = 4;
constexpr int White = 7;
constexpr std::size_t LargestFileMiB = 1024;

void WritePolyline(DL_Dxf& dxf, DL_WriterA& writer, const sensor::Polygon& outline,
    const DL_Attributes& attributes)
{
    // The count must equal the number of vertices written below. The closed flag supplies the last
    // segment, so the first point is not repeated.
    dxf.writePolyline(writer,
        DL_PolylineData(static_cast<int>(outline.size()), 0, 0, 1 /* closed */), attributes);
    for (const sensor::Point p : outline)
        dxf.writeVertex(writer, DL_VertexData(p.x, p.y, 0.0, 0.0));
    dxf.writePolylineEnd(writer);
}

// The drawing in dxflib's order of sections and tables, to `path`.
bool WriteDrawing(const sensor::Sensor& sensor, const std::string& path)
{
    const DxfHandler handler = ZeroedDxf();
    DL_Dxf& dxf = *handler;
    const std::unique_ptr<DL_WriterA> writer(dxf.out(path.c_str(), DL_Codes::AC1015));
    if (!writer)
        return false;
    DL_WriterA& w = *writer;
    dxf.writeHeader(w);
    w.dxfString(9, "$INSUNITS");
    w.dxfInt(70, InsunitsMm);
    w.dxfString(9, "$MEASUREMENT");
    w.dxfInt(70, 1); // metric
    w.sectionEnd();

    w.sectionTables();
    dxf.writeVPort(w);
    w.tableLinetypes(3);
    dxf.writeLinetype(w, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(w, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    w.tableEnd();
    // One more than the electrodes, for layer "0" written next.
    w.tableLayers(static_cast<int>(sensor.electrodes.size()) + 1);
    dxf.writeLayer(w, DL_LayerData("0", 0), DL_Attributes("", White, -1, "CONTINUOUS", 1.0));
    // Layers take the colours 1, 2, ... in turn, so that electrodes look apart.
    int colour = 0;
    // The remainder keeps colours within 1 to 6: the seventh electrode gets 1 again, and 7 stays
    // with layer "0".
    for (const sensor::Electrode& electrode : sensor.electrodes)
        dxf.writeLayer(w, DL_LayerData(electrode.name, 0),
            DL_Attributes("", colour++ % 6 + 1, -1, "CONTINUOUS", 1.0));
    w.tableEnd();
    w.tableStyle(1);
    dxf.writeStyle(w, DL_StyleData("standard", 0, 2.5, 1.0, 0.0, 0, 2.5, "txt", ""));
    w.tableEnd();
    dxf.writeView(w);
    dxf.writeUcs(w);
    w.tableAppid(1);
    dxf.writeAppid(w, "ACAD");
    w.tableEnd();
    dxf.writeDimStyle(w, 1, 1, 1, 1, 1);
    dxf.writeBlockRecord(w);
    w.tableEnd();
    w.sectionEnd();

    w.sectionBlocks();
    for (const char* block : { "*Model_Space", "*Paper_Space", "*Paper_Space0" }) {
        dxf.writeBlock(w, DL_BlockData(block, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(w, block);
    }
    w.sectionEnd();

    w.sectionEntities();
    for (const sensor::Electrode& electrode : sensor.electrodes) {
        const DL_Attributes attributes(electrode.name, 256 /* by layer */, -1, "BYLAYER", 1.0);
        for (const Island& island : ElectrodeIslands(electrode)) {
            WritePolyline(dxf, w, island.outline, attributes);
            // Nothing marks a hole as one; it is a hole by lying inside the outline on the same
            // layer, which the even-odd rule in DxfDrawing's fills turns back into one.
            for (const sensor::Polygon& hole : island.holes)
                WritePolyline(dxf, w, hole, attributes);
        }
    }
    w.sectionEnd();
    dxf.writeObjects(w);
    dxf.writeObjectsEnd(w);
    w.dxfEOF();
    w.close();
    return !w.openFailed();
}

} // namespace

Result<std::string> DxfText(const sensor::Sensor& sensor)
{
    // dxflib writes only to a named file: a private one, read back and removed.
    std::string path = (std::filesystem::temp_directory_path() / "quorvane-dxf-XXXXXX").string();
    // mkstemp creates the file and puts its real name into `path` in place. Only the name is
    // needed, as dxflib opens the file itself, so the descriptor is closed at once.
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0)
        return Problem { std::string("no temporary file for the DXF drawing: ")
            + std::strerror(errno) + "." };
    close(descriptor);
    const bool written = WriteDrawing(sensor, path);
    // Read before the file is removed, and removed before `written` is tested, so that a failed
    // write leaves no file behind either. The error code keeps a failed removal from throwing.
    auto text = ReadBoundedFile(path, LargestFileMiB);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (!written)
        return Problem { path + ": dxflib could not write the drawing." };
    return text;
}

} // namespace quorvane::interop
