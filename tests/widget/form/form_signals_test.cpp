// What the form tells of its run and its pattern: "Start Cal" announces its
// start, the locking's taking and giving back, and its end with the figures
// it showed; a load announces the replaced pattern, a failed one does not;
// the "Clear EF" button tells which of its two jobs it did.
#include "form_fixture.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <bit>
#include <cstdint>
#include <ostream>

namespace {

class FormSignalsTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        Listen(form.get(), &TForm1::runStarted, [this] {
            events << QStringLiteral("started");
            buttonEnabledAtStart = form->Button4->isEnabled();
        });
        Listen(form.get(), &TForm1::runLockChanged, [this](bool locked) {
            events << (locked ? QStringLiteral("locked") : QStringLiteral("unlocked"));
        });
        Listen(form.get(), &TForm1::runFinished, [this](const RunReport& report) {
            events << QStringLiteral("finished");
            finished = report;
        });
        Listen(form.get(), &TForm1::patternReplaced,
            [this](const QString& path) { events << QStringLiteral("replaced ") + path; });
        // What a listener finds when it is told.
        Listen(form.get(), &TForm1::skipRequested, [this] {
            events << QStringLiteral("skip");
            calculatingWhenTold = Calculating;
            captionWhenTold = form->Button5->text();
        });
        Listen(form.get(), &TForm1::fieldLinesCleared, [this] {
            events << QStringLiteral("cleared");
            cellWhenTold = CellColour(3, 4);
        });
    }

    static void Listen(TForm1* form, auto signal, auto slot)
    {
        QObject::connect(form, signal, form, slot);
    }

    QStringList events;
    RunReport finished;
    bool buttonEnabledAtStart = false;
    int calculatingWhenTold = -1;
    QString captionWhenTold;
    TColor cellWhenTold = clBlack;
};

TEST_F(FormSignalsTest, StartCalTellsItsStartLockingAndEndWithTheFiguresShown)
{
    PatternGrid.At(40, 30) = Cin;
    PatternGrid.At(44, 30) = Cdrv;
    PatternGrid.At(42, 27) = Finger;

    form->Button4->click();

    EXPECT_EQ(events, QStringList({ "started", "locked", "unlocked", "finished" }));
    // Told before the run changes anything.
    EXPECT_TRUE(buttonEnabledAtStart);
    EXPECT_FALSE(form->Busy());
    // The figures that reached the labels, to the bit.
    EXPECT_EQ(finished.figures.label17, form->Label17->Caption().toStdString());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(finished.figures.rateOfChange),
        std::bit_cast<std::uint64_t>(form->LastRun.figures.rateOfChange));
    EXPECT_NE(finished.figures.rateOfChange, 0.0);
}

TEST_F(FormSignalsTest, ARefusedRunStillEndsAndGivesTheLockingBack)
{
    // No Cin and no Cdrv: the run says so and ends.
    form->Button4->click();

    EXPECT_EQ(messages, QStringList({ "Cin or Cdrv Not Found." }));
    EXPECT_EQ(events, QStringList({ "started", "locked", "unlocked", "finished" }));
}

// The button says "Skip Cal" while a run or a study holds the flag and
// "Clear EF" otherwise; a press by the mouse and the window's own press on
// closing tell the same.
struct ButtonFivePress {
    const char* name;
    bool calculating;
    bool byMouse;
    QStringList told;
};

void PrintTo(const ButtonFivePress& c, std::ostream* os)
{
    *os << c.name;
}

class ButtonFivePressTest : public FormSignalsTest,
                            public testing::WithParamInterface<ButtonFivePress> { };

TEST_P(ButtonFivePressTest, TellsWhichOfItsJobsItDidOnceItIsDone)
{
    const ButtonFivePress& c = GetParam();
    PatternGrid.At(3, 4) = Cin; // not drawn yet: only a repaint shows it
    if (c.calculating) {
        Calculating = 1;
        form->Button5->setText(QStringLiteral("Skip Cal"));
    }

    if (c.byMouse)
        QTest::mouseClick(form->Button5, Qt::LeftButton);
    else
        form->Button5Click();

    EXPECT_EQ(events, c.told);
    EXPECT_EQ(Calculating, 0);
    EXPECT_EQ(form->Button5->text(), QStringLiteral("Clear EF"));
    if (c.calculating) {
        // A listener that asks the form finds the run already told to stop.
        EXPECT_EQ(calculatingWhenTold, 0);
        EXPECT_EQ(captionWhenTold, QStringLiteral("Clear EF"));
        EXPECT_EQ(CellColour(3, 4), clWhite) << "a skip repaints nothing";
    } else {
        // Told once the lines are gone and the pattern is drawn again.
        EXPECT_EQ(cellWhenTold, clBlue);
    }
}

INSTANTIATE_TEST_SUITE_P(FormSignals, ButtonFivePressTest,
    testing::Values(ButtonFivePress { "ClearByMouse", false, true, { "cleared" } },
        ButtonFivePress { "ClearOnClose", false, false, { "cleared" } },
        ButtonFivePress { "SkipByMouse", true, true, { "skip" } },
        ButtonFivePress { "SkipOnClose", true, false, { "skip" } }),
    [](const testing::TestParamInfo<ButtonFivePress>& test) {
        return std::string(test.param.name);
    });

TEST_F(FormSignalsTest, SkipCalDuringStartCalIsToldBetweenItsStartAndItsEnd)
{
    PatternGrid.At(40, 30) = Cin;
    PatternGrid.At(44, 30) = Cdrv;
    PatternGrid.At(42, 27) = Finger;
    // At the run's first pump, when it holds the flag.
    QTimer::singleShot(0, form.get(), [this] { form->Button5->click(); });

    form->Button4->click();

    EXPECT_EQ(events, QStringList({ "started", "locked", "skip", "unlocked", "finished" }));
    EXPECT_EQ(calculatingWhenTold, 0);
    // Afterwards the same button clears the lines.
    events.clear();
    form->Button5->click();
    EXPECT_EQ(events, QStringList({ "cleared" }));
}

TEST_F(FormSignalsTest, OnlyALoadThatReadTheFileReplacesThePattern)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing.pat"));
    EXPECT_FALSE(form->LoadPatternFrom(missing));
    EXPECT_TRUE(events.isEmpty());

    const QString example = QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat");
    EXPECT_TRUE(form->LoadPatternFrom(example));
    EXPECT_EQ(events, QStringList({ "replaced " + example }));
}

} // namespace
