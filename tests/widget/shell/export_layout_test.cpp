// File > Export Layout…: the pattern as PCB files at the offered pitch, in
// the format chosen in the dialog; read back by our readers, and a write that
// fails is said.
#include "interop/copper_layer.h"
#include "interop/gerber_import.h"
#include "interop_svg/svg_import.h"
#include "main_window_fixture.h"
#include "modal_answer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>
#include <map>

namespace {

class ExportLayoutTest : public MainWindowTest {
protected:
    // Through the dialog as a user answers it: the format's filter chosen and
    // a name typed.
    void Export(const QString& filterStart, const QString& path)
    {
        WhenModalOpens<QFileDialog>([filterStart, path](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Export Layout");
            for (const QString& filter : dialog->nameFilters())
                if (filter.startsWith(filterStart))
                    dialog->selectNameFilter(filter);
            TypeFileName(dialog, path);
            static_cast<QDialog*>(dialog)->accept();
        });
        window->Actions().exportLayout->trigger();
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A 3 x 2 Cin block, one Cdrv cell and a GND row of 4.
        for (int c = 10; c < 13; ++c)
            for (int r = 10; r < 12; ++r)
                PatternGrid.At(c, r) = Cin;
        PatternGrid.At(20, 20) = Cdrv;
        for (int c = 30; c < 34; ++c)
            PatternGrid.At(c, 5) = GND;
        window->OfferLayoutPitch([] { return PitchMm; });
    }

    static constexpr double PitchMm = 0.25;
    // Cells per electrode: the copper's area is this many cells of the pitch.
    const std::map<std::string, int> cells { { "Cin", 6 }, { "Cdrv", 1 }, { "GND", 4 } };
};

double Area(const std::vector<quorvane::interop::Island>& islands)
{
    double area = 0.0;
    for (const auto& island : islands)
        area += quorvane::interop::IslandArea(island);
    return area;
}

} // namespace

TEST_F(ExportLayoutTest, SvgHoldsEachElectrodeAtThePitch)
{
    Export(QStringLiteral("SVG"), PathOf(QStringLiteral("layout")));
    // The format's extension is added.
    const auto sensor
        = quorvane::interop::ImportSvg(QFile::encodeName(PathOf("layout.svg")).toStdString());
    ASSERT_TRUE(sensor) << sensor.Error().message;
    ASSERT_EQ(sensor->electrodes.size(), cells.size());
    for (const auto& electrode : sensor->electrodes) {
        ASSERT_TRUE(cells.contains(electrode.name)) << electrode.name;
        EXPECT_NEAR(Area(quorvane::interop::ElectrodeIslands(electrode)),
            cells.at(electrode.name) * PitchMm * PitchMm, 1e-9)
            << electrode.name;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("Layout exported to"));
}

// A name typed with a format's extension says the format, whatever filter
// the dialog was left at.
TEST_F(ExportLayoutTest, TheNamesExtensionChoosesTheFormat)
{
    Export(QStringLiteral("Gerber"), PathOf(QStringLiteral("typed.svg")));
    EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("typed.svg"))).isFile());
    const auto sensor
        = quorvane::interop::ImportSvg(QFile::encodeName(PathOf("typed.svg")).toStdString());
    ASSERT_TRUE(sensor) << sensor.Error().message;
    EXPECT_EQ(sensor->electrodes.size(), cells.size());
}

TEST_F(ExportLayoutTest, GerberIsAFolderOfLayers)
{
    const QString folder = PathOf(QStringLiteral("fab"));
    Export(QStringLiteral("Gerber"), folder);
    EXPECT_TRUE(QFile::exists(folder + "/layout-Edge_Cuts.gbr"));
    const auto copper = quorvane::interop::ReadGerberCopper(
        QFile::encodeName(folder + "/layout-F_Cu.gbr").toStdString());
    ASSERT_TRUE(copper) << copper.Error().message;
    ASSERT_EQ(copper->size(), cells.size());
    for (const auto& net : *copper) {
        ASSERT_TRUE(cells.contains(net.net)) << net.net;
        EXPECT_NEAR(Area(net.islands), cells.at(net.net) * PitchMm * PitchMm, 1e-9) << net.net;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(ExportLayoutTest, AFailedWriteIsSaidAndLeavesNoFile)
{
    // A file where the folder would be: nothing can be made below it.
    QFile blocker(PathOf(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Export(QStringLiteral("SVG"), PathOf(QStringLiteral("blocker/layout.svg")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith("The layout could not be exported: "))
        << messages.front().toStdString();
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("blocker/layout.svg"))));
}

TEST_F(ExportLayoutTest, AnEmptyLayoutHasNothingToExport)
{
    PatternGrid = PatternGridData {};
    Export(QStringLiteral("SVG"), PathOf(QStringLiteral("empty.svg")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(), "The layout has no copper to export.");
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("empty.svg"))));
}
