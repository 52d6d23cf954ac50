// The window's figures around the form: the status bar names each figure,
// says "skipped" for a stopped run and that the labels are the previous
// layout's after a load; View > Results… lists every figure of the last
// runs with its unit, and nothing of another layout.
#include "app/form/interaction_state.h"
#include "app/form/pattern_save.h"
#include "app/shell/main_window.h"
#include "app/shell/window_status.h"
#include "app/studies/finger_scan_studies.h"
#include "app/studies/results_window.h"
#include "app/studies/stack_up_settings.h"
#include "app/studies/studies.h"
#include "physics/case_table.h"
#include "physics/solver_revision.h"
#include "study_action.h"
#include "toolkit/message_box.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <charconv>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

class RunFiguresTest : public testing::Test {
protected:
    void SetUp() override
    {
        Calculating = 0;
        oldHandler_ = SetMessageBoxHandler([this](const QString& t) { messages << t; });
        // A small box keeps a solve quick.
        StackUp stackUp;
        stackUp.marginMm = 2.0;
        ASSERT_EQ(SaveStackUp(stackUp), QString());
        window = std::make_unique<MainWindow>(AddStudies);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        results = static_cast<ResultsWindow*>(
            window->findChild<QDialog*>(QStringLiteral("resultsWindow")));
        ASSERT_NE(results, nullptr);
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

    QAction* StudyAction(const QString& text) const { return ::StudyAction(*window, text); }
    // The capacitance study's text on the status bar: the label that speaks
    // of Cm or the capacitance.
    QString CapacitanceText() const
    {
        for (QLabel* label : window->statusBar()->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("Cm "))
                || label->text().startsWith(QStringLiteral("Capacitance")))
                return label->text();
        return {};
    }
    // The lines of a section of the results, "name|value|unit|error".
    QStringList Lines(int section) const
    {
        QStringList lines;
        const std::vector<ResultSection> sections = results->Sections();
        for (const ResultLine& line : sections.at(section).lines)
            lines << QStringList { line.name, line.value, line.unit, line.error }.join(u'|');
        return lines;
    }
    void WaitForSolve() const
    {
        while (!window->Form().Button4->isEnabled())
            QTest::qWait(20);
    }

    std::unique_ptr<MainWindow> window;
    ResultsWindow* results = nullptr;
    QStringList messages;
    QTemporaryDir dir;

private:
    BoxHandler oldHandler_;
};

// What a run leaves on the status bar and in the results.
struct RunCase {
    const char* name;
    bool sense; // Cin cells present
    bool skip; // "Skip Cal" pressed while the lines are traced
    const char* status; // a pattern of the status bar's run text
    const char* firstLine; // the first line of the results' point-charge section
};

void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunCases : public RunFiguresTest, public testing::WithParamInterface<RunCase> { };

TEST_P(RunCases, StatusBarAndResultsNameTheRunsFigures)
{
    const RunCase& c = GetParam();
    TForm1& form = window->Form();
    if (!c.sense)
        for (int row = 20; row < 30; ++row)
            PatternGrid.At(32, row) = Empty;
    if (c.skip)
        QTimer::singleShot(0, &form, [&] { form.Button5->click(); });
    form.Button4->click();
    const QString status = window->Status().RunText();
    const QString expected
        = QString::fromUtf8(c.status)
              .replace(QStringLiteral("RATE"), QRegularExpression::escape(form.Label17->Caption()))
              .replace(QStringLiteral("SENS"), QRegularExpression::escape(form.Label28->Caption()))
              .replace(
                  QStringLiteral("DRIVE"), QRegularExpression::escape(form.Label29->Caption()));
    EXPECT_TRUE(QRegularExpression(expected).match(status).hasMatch())
        << status.toStdString() << " !~ " << expected.toStdString();
    // Shown whole on the bar.
    int shown = 0;
    for (const QLabel* label : window->statusBar()->findChildren<QLabel*>())
        shown += label->text() == status && label->isVisible()
            && window->statusBar()->rect().contains(label->geometry())
            && label->width() >= label->fontMetrics().horizontalAdvance(status);
    EXPECT_EQ(shown, 1);

    QString rate = form.Label17->Caption();
    rate.chop(1);
    EXPECT_EQ(
        Lines(0).first(), QString::fromUtf8(c.firstLine).replace(QStringLiteral("RATE"), rate));
    EXPECT_TRUE(Lines(0).contains(
        QStringLiteral("drive coupling|%1|relative|").arg(form.Label29->Caption())))
        << Lines(0).join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Runs, RunCases,
    testing::Values(RunCase { "named", true, false,
                        "^Rate of change RATE · sensitivity SENS · drive coupling DRIVE in "
                        "\\d+\\.\\d\\d s$",
                        "rate of change of the Cin–Cdrv capacitance|RATE|%|" },
        RunCase {
            "refused", false, false, "^Cin or Cdrv Not Found\\.$", "|Cin or Cdrv Not Found.||" },
        RunCase { "skipped", true, true, "^Run skipped \\(Skip Cal\\): its figures are no result$",
            "|skipped (Skip Cal): the figures are no result||" }),
    [](const auto& test) { return std::string(test.param.name); });

// A layout beyond the point-charge model's limit: the run's own boxes (one
// a refused pass) and labels as ever, and the status line and the results
// saying how many points it needed and that no point-charge figure was
// computed.
TEST_F(RunFiguresTest, ALayoutTooLargeForPointChargesSaysWhatItNeeded)
{
    TForm1& form = window->Form();
    for (int column = 0; column < 10; ++column)
        for (int row = 0; row < 10; ++row)
            PatternGrid.At(column, row) = Cin;
    for (int column = 20; column < 40; ++column)
        for (int row = 0; row < 50; ++row)
            PatternGrid.At(column, row) = Cdrv;
    form.Button4->click();
    EXPECT_EQ(messages,
        (QStringList { QStringLiteral("Too Much Points"), QStringLiteral("Too Much Points") }));
    EXPECT_EQ(form.Label17->Caption(), QStringLiteral("0.00%"));
    const QString status = window->Status().RunText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Too Much Points: \\d+ points with the finger, "
                                                  "100000 at most; the point-charge figures were "
                                                  "not computed$"))
                    .match(status)
                    .hasMatch())
        << status.toStdString();
    int shown = 0;
    for (const QLabel* label : window->statusBar()->findChildren<QLabel*>())
        shown += label->text() == status && label->isVisible()
            && label->width() >= label->fontMetrics().horizontalAdvance(status);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Lines(0).first(), QStringLiteral("|%1||").arg(status));
}

// The solve's figures: Cp beside Cm on the status bar, every figure with
// unit and error in the results; a load leaves nothing of them but the
// form's own labels, which keep their figures.
TEST_F(RunFiguresTest, ALoadClearsTheFiguresOfThePreviousLayout)
{
    StudyAction(QStringLiteral("Capacitance"))->setChecked(true);
    TForm1& form = window->Form();
    form.Button4->click();
    WaitForSolve();
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^Cm .* pF ± .* · Cp \\d\\.\\d{3} pF ± \\d+\\.\\d %( · error above 2 %)?$"))
                    .match(CapacitanceText())
                    .hasMatch())
        << CapacitanceText().toStdString();
    const QStringList solve = Lines(1);
    ASSERT_GE(solve.size(), 5) << solve.join(u'\n').toStdString();
    for (const QString& name :
        { QStringLiteral("Cm without the finger"), QStringLiteral("Cm with the finger"),
            QStringLiteral("ΔC (with − without)"), QStringLiteral("Cp (Cin to everything else)") })
        EXPECT_EQ(solve
                      .filter(QRegularExpression(
                          QStringLiteral("^%1\\|−?\\d\\.\\d{3}\\|pF\\|± \\d+\\.\\d %$")
                              .arg(QRegularExpression::escape(name))))
                      .size(),
            1)
            << name.toStdString() << "\n"
            << solve.join(u'\n').toStdString();
    // Beside them, the setting they were solved with.
    const StackUp solved = LoadStackUp().stackUp;
    for (const QString& line : { QStringLiteral("pitch|%1|mm|").arg(solved.pitchMm),
             QStringLiteral("margin|%1|mm|").arg(solved.marginMm),
             QStringLiteral("mesh level|%1||").arg(solved.refinement),
             QStringLiteral("finger|grounded, the layout's Finger cells||"),
             QStringLiteral("solver revision|%1||")
                 .arg(QString::fromStdString(std::string(SolverRevision))) })
        EXPECT_TRUE(solve.contains(line)) << line.toStdString() << "\n"
                                          << solve.join(u'\n').toStdString();
    // The Results window shows them, as the menu opens it.
    QAction* show = window->findChild<QAction*>(QStringLiteral("showResults"));
    ASSERT_NE(show, nullptr);
    show->trigger();
    EXPECT_TRUE(results->isVisible());
    auto* shown = results->findChild<QTreeWidget*>(QStringLiteral("resultFigures"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(
        shown->findItems(QStringLiteral("Cp (Cin to everything else)"), Qt::MatchExactly).size(),
        1);

    const QString labels
        = form.Label17->Caption() + form.Label28->Caption() + form.Label29->Caption();
    const QString path = dir.filePath(QStringLiteral("other.pat"));
    PatternGridData other;
    other.At(10, 10) = Cin;
    ASSERT_FALSE(SavePatternFile(path, other).has_value());
    ASSERT_TRUE(window->OpenFile(path));
    EXPECT_EQ(window->Status().RunText(), NotRunOnThisLayoutText());
    EXPECT_EQ(CapacitanceText(), QString());
    EXPECT_EQ(Lines(0), QStringList { QStringLiteral("|not run on this layout||") });
    EXPECT_EQ(Lines(1), QStringList { QStringLiteral("|not solved on this layout||") });
    EXPECT_TRUE(results->windowTitle().endsWith(QStringLiteral("other.pat")));
    // The form's labels keep what they showed.
    EXPECT_EQ(form.Label17->Caption() + form.Label28->Caption() + form.Label29->Caption(), labels);
}

// Results ▸ Copy gives the field solve's figures as quorvane-calc's CSV
// does, as a spreadsheet or Python's float() reads them: its columns first,
// plain ASCII at full precision in fF (ΔC/C a fraction), errors relative;
// shown rounded, they are the table's figures.
TEST_F(RunFiguresTest, CopyGivesPlainNumbersAtFullPrecision)
{
    StudyAction(QStringLiteral("Capacitance"))->setChecked(true);
    window->Form().Button4->click();
    WaitForSolve();
    const QString text = results->Text();
    // Only ASCII: no typographic minus, no ± (the file is "untitled").
    for (const QChar c : text)
        ASSERT_LT(c.unicode(), 0x80) << text.toStdString();
    QStringList copied = text.split(u'\n');
    ASSERT_EQ(copied.takeLast(), QString());
    ASSERT_EQ(copied.size(), 3) << text.toStdString(); // the point charges', the field solve's
    const QStringList header = copied[0].split(u',');
    std::vector<std::string> cli { "file" };
    for (const std::string& column : CaseColumns())
        cli.push_back(column);
    for (std::size_t k = 0; k < cli.size(); ++k)
        EXPECT_EQ(header.value(static_cast<int>(k)).toStdString(), cli[k]);
    const QStringList row = copied[2].split(u',');
    ASSERT_EQ(row.size(), header.size());
    const auto cell = [&](const char* column) { return row.value(header.indexOf(column)); };
    EXPECT_EQ(cell("kind"), QStringLiteral("field solve"));
    const std::map<QString, const char*> columns { { QStringLiteral("Cm without the finger"),
                                                       "cm0" },
        { QStringLiteral("Cm with the finger"), "cm1" },
        { QStringLiteral("ΔC (with − without)"), "delta" }, { QStringLiteral("ΔC/C"), "ratio" },
        { QStringLiteral("Cp (Cin to everything else)"), "cp" } };
    const std::vector<ResultSection> sections = results->Sections();
    const auto plainNumber = [](const QString& number, double& value) {
        const QByteArray bytes = number.toLatin1();
        const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
        return number.size() == bytes.size() && error == std::errc()
            && end == bytes.data() + bytes.size();
    };
    int figures = 0;
    for (const ResultLine& line : sections.at(1).lines) {
        if (line.unit != QStringLiteral("pF") && line.unit != QStringLiteral("%"))
            continue;
        ++figures;
        ASSERT_TRUE(columns.contains(line.name)) << line.name.toStdString();
        const bool percent = line.unit == QStringLiteral("%");
        const std::string column = columns.at(line.name);
        const QString valueCell = cell((column + (percent ? "" : "_ff")).c_str());
        const QString errorCell = cell((column + "_err_rel").c_str());
        double value = 0.0, error = 0.0;
        ASSERT_TRUE(plainNumber(valueCell, value)) << column << ": " << valueCell.toStdString();
        ASSERT_TRUE(plainNumber(errorCell, error)) << column << ": " << errorCell.toStdString();
        // Rounded as the table rounds it, the copy is the figure shown.
        QString shownValue
            = QString::number(percent ? 100.0 * value : value / 1000.0, 'f', percent ? 1 : 3);
        EXPECT_EQ(shownValue, QString(line.value).replace(QChar(0x2212), u'-'))
            << line.name.toStdString();
        EXPECT_EQ(QStringLiteral("± %1 %").arg(100.0 * error, 0, 'f', 1), line.error);
        // More digits than the three the table shows.
        EXPECT_GT(valueCell.size(), line.value.size() + 2) << valueCell.toStdString();
    }
    EXPECT_EQ(figures, 5);
}

// A linearity study's errors in mm at the stack-up's pitch and in cells;
// gone after a load.
TEST_F(RunFiguresTest, ResultsGiveTheLinearityErrorsInMm)
{
    StackUp stackUp;
    stackUp.pitchMm = 0.8;
    ASSERT_EQ(SaveStackUp(stackUp), QString());
    ASSERT_TRUE(window->OpenFile(QStringLiteral(QUORVANE_EXAMPLES_DIR "/slider.pat")));
    auto* scans = static_cast<FingerScanStudies*>(
        window->findChild<QObject*>(QStringLiteral("fingerScanStudies")));
    ASSERT_TRUE(scans->Run({ "", { ScanShape::Line, { 24, 29, 41, 29 }, 1 }, 4, {} }, true).plan);
    const QStringList lines = Lines(2);
    // The errors, then how many of the positions were done.
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("positions done|18 of 18|positions|"));
    const auto value = [&](int k) { return lines[k].section(u'|', 1, 1).toDouble(); };
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("max error|")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("|mm (0.8 mm a cell)|")));
    EXPECT_NEAR(value(0), 0.8 * value(1), 0.0011);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("|cells|")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("RMS error|")));
    EXPECT_GT(value(1), value(3));

    ASSERT_TRUE(window->OpenFile(QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat")));
    EXPECT_EQ(Lines(2), QStringList { QStringLiteral("|no study on this layout||") });
}

} // namespace
