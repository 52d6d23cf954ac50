// What the form tells of its run and its pattern: "Start Cal" announces its
// start, the locking's taking and giving back, and its end with the figures
// it showed; a load announces the replaced pattern, a failed one does not.
#include "form_fixture.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <bit>
#include <cstdint>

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
    }

    static void Listen(TForm1* form, auto signal, auto slot)
    {
        QObject::connect(form, signal, form, slot);
    }

    QStringList events;
    RunReport finished;
    bool buttonEnabledAtStart = false;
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
