// View > Results… keeps every run since the window opened, each with its
// whole setting: the list grows with each run and keeps them over a load,
// two runs picked stand side by side with what differs marked (and nothing
// marked between two runs of the same setting), and Export CSV writes every
// kept run as Python's csv module and float() read it back, to the bit.
#include "app/form/interaction_state.h"
#include "app/shell/main_window.h"
#include "app/shell/window_status.h"
#include "app/studies/capacitance_study.h"
#include "app/studies/finger_scan_studies.h"
#include "app/studies/results_window.h"
#include "app/studies/stack_up_settings.h"
#include "app/studies/studies.h"
#include "pattern/pattern_grid.h"
#include "physics/case_table.h"
#include "shell_run.h"
#include "study_action.h"
#include "toolkit/message_box.h"

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

class KeptResultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        Calculating = 0;
        oldHandler_ = SetMessageBoxHandler([this](const QString& t) { messages << t; });
        ASSERT_TRUE(dir.isValid());
        // A small box keeps a solve quick.
        SaveCover(1.0);
        window = std::make_unique<MainWindow>(AddStudies);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        results = static_cast<ResultsWindow*>(
            window->findChild<QDialog*>(QStringLiteral("resultsWindow")));
        ASSERT_NE(results, nullptr);
        runs = results->findChild<QTreeWidget*>(QStringLiteral("keptRuns"));
        shown = results->findChild<QTreeWidget*>(QStringLiteral("resultFigures"));
        ASSERT_NE(runs, nullptr);
        ASSERT_NE(shown, nullptr);
        PatternGrid.cells.fill(Empty);
        for (int row = 20; row < 30; ++row) {
            PatternGrid.At(30, row) = Cdrv;
            PatternGrid.At(32, row) = Cin;
            PatternGrid.At(31, row) = Finger;
        }
    }
    void TearDown() override
    {
        window.reset();
        SetMessageBoxHandler(oldHandler_);
        PatternGrid = {};
    }

    static void SaveCover(double thicknessMm)
    {
        StackUp stackUp;
        stackUp.marginMm = 2.0;
        stackUp.cover.thicknessMm = thicknessMm;
        ASSERT_EQ(SaveStackUp(stackUp), QString());
    }
    void Capacitance(bool on) const
    {
        StudyAction(*window, QStringLiteral("Capacitance"))->setChecked(on);
    }
    // "Start Cal", and the field solve after it when Capacitance is on.
    void Run() const
    {
        window->Form().Button4->click();
        while (!window->Form().Button4->isEnabled())
            QTest::qWait(20);
    }
    std::vector<QString> Kinds() const
    {
        std::vector<QString> kinds;
        for (const KeptRun& run : results->Kept().Runs())
            kinds.push_back(run.kind);
        return kinds;
    }
    // Picks the runs of these numbers in the list, as a user clicks them.
    void Pick(std::initializer_list<int> numbers) const
    {
        runs->clearSelection();
        for (int number : numbers)
            runs->topLevelItem(number - 1)->setSelected(true);
    }
    // The compared lines shown, by name: whether marked, and the cells.
    std::map<QString, std::pair<bool, QStringList>> Compared() const
    {
        std::map<QString, std::pair<bool, QStringList>> lines;
        for (int k = 0; k < shown->topLevelItemCount(); ++k) {
            const QTreeWidgetItem* item = shown->topLevelItem(k);
            if (item->isFirstColumnSpanned())
                continue;
            QStringList cells;
            for (int column = 0; column < shown->columnCount(); ++column)
                cells << item->text(column);
            lines[item->text(1)] = { item->text(0) == QStringLiteral("≠"), cells };
        }
        return lines;
    }

    std::unique_ptr<MainWindow> window;
    ResultsWindow* results = nullptr;
    QTreeWidget* runs = nullptr;
    QTreeWidget* shown = nullptr;
    QStringList messages;
    QTemporaryDir dir;

private:
    BoxHandler oldHandler_;
};

bool IsAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Point-charge runs, field solves and a linearity study each stay, in the
// order they ended, with their setting; a load keeps them and starts the
// layout's own list afresh.
TEST_F(KeptResultsTest, EveryRunIsKeptWithItsSetting)
{
    Run();
    Capacitance(true);
    Run();
    const std::vector<QString> afterRuns { QStringLiteral("point charges"),
        QStringLiteral("point charges"), QStringLiteral("field solve") };
    EXPECT_EQ(Kinds(), afterRuns);
    EXPECT_EQ(runs->topLevelItemCount(), 3);

    const KeptRun& solve = results->Kept().Runs().at(2);
    EXPECT_EQ(solve.number, 3);
    EXPECT_EQ(solve.file, QStringLiteral("untitled"));
    std::map<std::string, std::string> setting(solve.setting.begin(), solve.setting.end());
    EXPECT_EQ(setting["margin_mm"], "2");
    EXPECT_EQ(setting["cover.1.thickness_mm"], "1");
    EXPECT_EQ(setting["finger.cells"], "10");
    EXPECT_EQ(setting["sha256"], ""); // an untitled layout has no file's bytes
    for (const char* key : { "pitch_mm", "substrate.er", "mesh_level", "version", "solver" })
        EXPECT_TRUE(setting.contains(key)) << key;
    // Picked, a run shows its own figures and setting.
    Pick({ 3 });
    EXPECT_EQ(shown->findItems(QStringLiteral("cover.1.thickness_mm"), Qt::MatchExactly).size(), 1);
    EXPECT_EQ(shown->findItems(QStringLiteral("Cm with the finger"), Qt::MatchExactly).size(), 1);

    // Another layout: the runs stay; a study on it is kept after them, with
    // its file's checksum (nothing changed since the load).
    const QString slider = QStringLiteral(QUORVANE_EXAMPLES_DIR "/slider.pat");
    ASSERT_TRUE(window->OpenFile(slider));
    EXPECT_TRUE(results->Kept().OfThisLayout().empty());
    Capacitance(false);
    auto* scans = static_cast<FingerScanStudies*>(
        window->findChild<QObject*>(QStringLiteral("fingerScanStudies")));
    ASSERT_TRUE(scans->Run({ "", { ScanShape::Line, { 24, 29, 41, 29 }, 1 }, 4, {} }, true).plan);
    ASSERT_EQ(results->Kept().Runs().size(), 4u);
    const KeptRun& study = results->Kept().Runs().back();
    EXPECT_EQ(study.kind, QStringLiteral("slider linearity"));
    EXPECT_EQ(study.file, slider);
    std::map<std::string, std::string> cells(study.cells.begin(), study.cells.end());
    EXPECT_EQ(cells["positions_done"], "18");
    EXPECT_FALSE(cells["max_error_mm"].empty());
    EXPECT_EQ(cells["sha256"].size(), 64u);
    EXPECT_EQ(results->Kept().OfThisLayout().size(), 1u);
    EXPECT_EQ(runs->topLevelItemCount(), 4);
}

// Two runs of one setting: nothing marked. A thicker cover: the cover's
// thickness and the figures it moves marked, the rest of the setting not.
TEST_F(KeptResultsTest, TwoRunsSideBySideMarkWhatDiffers)
{
    Capacitance(true);
    Run();
    Run();
    SaveCover(2.0);
    Run();
    ASSERT_EQ(Kinds().size(), 6u);
    ASSERT_EQ(Kinds()[5], QStringLiteral("field solve"));

    Pick({ 2, 4 });
    std::map<QString, std::pair<bool, QStringList>> same = Compared();
    ASSERT_TRUE(same.contains(QStringLiteral("Cm without the finger")));
    ASSERT_TRUE(same.contains(QStringLiteral("cover.1.thickness_mm")));
    for (const auto& [name, line] : same)
        EXPECT_FALSE(line.first) << name.toStdString() << ": "
                                 << line.second.join(u'|').toStdString();
    // Equal figures differ by nothing, within their ±.
    EXPECT_TRUE(same[QStringLiteral("Cm without the finger")].second[5].startsWith(
        QStringLiteral("0 fF ± ")))
        << same[QStringLiteral("Cm without the finger")].second[5].toStdString();

    Pick({ 2, 6 });
    ASSERT_EQ(results->Picked().size(), 2u);
    std::map<QString, std::pair<bool, QStringList>> other = Compared();
    EXPECT_TRUE(other[QStringLiteral("cover.1.thickness_mm")].first);
    EXPECT_EQ(other[QStringLiteral("cover.1.thickness_mm")].second.mid(3, 2),
        (QStringList { QStringLiteral("1"), QStringLiteral("2") }));
    for (const char* key : { "file", "pitch_mm", "margin_mm", "cover.1.er",
             "substrate.thickness_mm", "finger.model", "mesh_level", "solver" })
        EXPECT_FALSE(other[QString::fromLatin1(key)].first) << key;
    // The thicker cover takes ΔC well beyond the two solves' ±; the
    // difference is the second's figure less the first's, in fF.
    const auto& delta = other[QStringLiteral("ΔC (with − without)")];
    EXPECT_TRUE(delta.first) << delta.second.join(u'|').toStdString();
    const auto femtofarads = [&](int number) {
        for (const auto& [column, cell] : results->Kept().Runs().at(number - 1).cells)
            if (column == "delta_ff")
                return std::strtod(cell.c_str(), nullptr);
        return 0.0;
    };
    const double difference = femtofarads(6) - femtofarads(2);
    EXPECT_TRUE(delta.second[5].startsWith(QString::number(difference, 'g', 4)
                                               .replace(u'-', QChar(0x2212))
                                               .prepend(difference > 0 ? "+" : "")
        + QStringLiteral(" fF ± ")))
        << delta.second[5].toStdString();

    // A third pick lets go of the earliest: still two side by side.
    runs->topLevelItem(4)->setSelected(true);
    ASSERT_EQ(results->Picked().size(), 2u);
    EXPECT_EQ(results->Picked()[0]->number, 5);
    EXPECT_EQ(results->Picked()[1]->number, 6);
    // Copy gives the two picked, as CSV in ASCII.
    const QString copied = results->Text();
    EXPECT_TRUE(IsAscii(copied)) << copied.toStdString();
    EXPECT_EQ(copied.count(u'\n'), 3) << copied.toStdString();
}

// Python's csv module and float() read every number of the exported table
// back, to the bits the runs computed; quorvane-calc's columns come first.
std::vector<std::map<std::string, std::string>> ReadWithPython(
    const std::filesystem::path& csv, const std::filesystem::path& scratch)
{
    const std::filesystem::path script = scratch / "read_csv.py";
    std::ofstream(script) << "import csv, sys\n"
                             "with open(sys.argv[1], newline='') as f:\n"
                             "    for row in csv.DictReader(f):\n"
                             "        for key, cell in row.items():\n"
                             "            try:\n"
                             "                print(key, repr(float(cell)))\n"
                             "            except ValueError:\n"
                             "                print(key, 'text:' + cell)\n"
                             "        print('--')\n";
    const ShellRun run = RunShell(
        "/usr/bin/python3 '" + script.string() + "' '" + csv.string() + "'", scratch / "python");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::map<std::string, std::string>> rows(1);
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "--") {
            rows.emplace_back();
            continue;
        }
        const auto space = line.find(' ');
        rows.back()[line.substr(0, space)] = line.substr(space + 1);
    }
    rows.pop_back();
    return rows;
}

void ExpectSameDouble(const std::string& python, double expected, const std::string& column)
{
    ASSERT_EQ(python.rfind("text:", 0), std::string::npos) << column << ": " << python;
    const double read = std::strtod(python.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0)
        << column << ": Python read " << python << ", the run computed " << expected;
}

TEST_F(KeptResultsTest, ExportedCsvReadsBackThroughPython)
{
    Capacitance(true);
    Run();
    const RunReport pointCharges = window->Form().LastRun;
    const auto* capacitance = window->findChild<CapacitanceStudy*>();
    ASSERT_NE(capacitance, nullptr);
    const std::optional<CapacitanceFigures> solved = capacitance->Figures();
    ASSERT_TRUE(solved.has_value());
    Capacitance(false);
    Run();

    const std::filesystem::path scratch = dir.path().toStdString();
    const std::filesystem::path csv = scratch / "runs.csv";
    ASSERT_EQ(results->ExportCsv(QString::fromStdString(csv.string())), std::nullopt);
    std::ifstream file(csv);
    std::string header;
    std::getline(file, header);
    std::string cli = "file";
    for (const std::string& column : CaseColumns())
        cli += "," + column;
    EXPECT_EQ(header.rfind(cli + ",", 0), 0u) << header;

    const auto rows = ReadWithPython(csv, scratch);
    ASSERT_EQ(rows.size(), 3u);
    // Text where a text is written, a number everywhere else.
    const std::set<std::string> texts { "file", "kind", "ended", "verdict", "skipped", "sha256",
        "finger.model", "version", "solver" };
    for (const auto& row : rows)
        for (const auto& [column, cell] : row)
            if (!texts.contains(column) && cell != "text:") {
                EXPECT_EQ(cell.rfind("text:", 0), std::string::npos) << column << ": " << cell;
            }
    for (int k : { 0, 2 }) {
        const auto& row = rows[static_cast<std::size_t>(k)];
        EXPECT_EQ(row.at("kind"), "text:point charges");
        ExpectSameDouble(row.at("rate_of_change_pct"), pointCharges.figures.rateOfChange, "rate");
        ExpectSameDouble(row.at("sensitivity"), pointCharges.figures.sensitivity, "sensitivity");
        ExpectSameDouble(
            row.at("drive_coupling"), pointCharges.figures.driveCoupling, "drive_coupling");
        ExpectSameDouble(row.at("pass_result.2"), pointCharges.passResult[1], "pass_result.2");
        EXPECT_EQ(row.at("cm0_ff"), "text:");
    }
    const auto& solve = rows[1];
    EXPECT_EQ(solve.at("kind"), "text:field solve");
    ExpectSameDouble(solve.at("cm0_ff"), solved->cm0, "cm0_ff");
    ExpectSameDouble(solve.at("cm0_err_rel"), solved->cm0Error.relative, "cm0_err_rel");
    ExpectSameDouble(solve.at("delta_ff"), *solved->delta, "delta_ff");
    ExpectSameDouble(solve.at("ratio"), *solved->ratio, "ratio");
    ExpectSameDouble(solve.at("cp_ff"), solved->cp, "cp_ff");
    ExpectSameDouble(solve.at("margin_mm"), 2.0, "margin_mm");
    EXPECT_EQ(solve.at("rate_of_change_pct"), "text:");
    // Copy with nothing picked gives this layout's runs, in ASCII.
    const QString copied = results->Text();
    EXPECT_TRUE(IsAscii(copied)) << copied.toStdString();
    EXPECT_EQ(copied.count(u'\n'), 4);

    // A folder that is not there: the reason, and nothing written.
    const auto failure = results->ExportCsv(dir.filePath(QStringLiteral("missing/runs.csv")));
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
}

} // namespace
