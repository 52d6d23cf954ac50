// The window by keyboard: where the focus starts, Enter on a button, and the
// focus around a calculation run.
#include "app/shell/main_window.h"
#include "app/studies/studies.h"
#include "form_fixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Gives the radio button that holds the palette's current choice, or null when none is checked, so
// callers can compare it with the focus widget.
QWidget* CheckedPaletteItem(const TForm1& form)
{
    for (auto* item : form.RadioGroup1->findChildren<QRadioButton*>())
        if (item->isChecked())
            return item;
    return nullptr;
}

TEST(Keyboard, FocusStartsOnThePaletteSoSpaceOpensNoDialog)
{
    MainWindow window(AddStudies);
    window.show();
    // Waits for activation, not mere exposure: QApplication::focusWidget() stays null until a
    // window of the program is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* palette = CheckedPaletteItem(window.Form());
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), palette);

    // Space on a radio button that is already checked leaves it checked, so the index stays 0; on
    // a push button it would click.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(window.Form().RadioGroup1->ItemIndex(), 0) << "still Cin";
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Expected number of clicked signals from one press and release of the key.
    int clicks;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnterTest : public FormTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(EnterTest, ClicksTheFocusedButtonOnce)
{
    const KeyCase& c = GetParam();
    // "Clear EF": clicking it only repaints.
    form->Button5->setFocus();
    QSignalSpy clicked(form->Button5, &QAbstractButton::clicked);
    QTest::keyClick(form->Button5, c.key, c.modifiers);
    EXPECT_EQ(clicked.count(), c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterTest,
    ::testing::Values(KeyCase { "Return", Qt::Key_Return, Qt::NoModifier, 1 },
        KeyCase { "KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 1 },
        KeyCase { "Space", Qt::Key_Space, Qt::NoModifier, 1 },
        KeyCase { "ControlReturn", Qt::Key_Return, Qt::ControlModifier, 0 },
        KeyCase { "Letter", Qt::Key_A, Qt::NoModifier, 0 }),
    [](const auto& test) { return test.param.name; });

struct FocusCase {
    const char* name;
    // A function, not a widget, because the parameters exist before SetUp makes the form.
    QWidget* (*before)(const TForm1&);
    bool paletteDuringRun; // else the focus stays where it was
};

void PrintTo(const FocusCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunFocusTest : public FormTest, public ::testing::WithParamInterface<FocusCase> { };

// A run never leaves the focus on "Skip Cal", where a Space would stop it;
// afterwards the focus is back where it was.
TEST_P(RunFocusTest, FocusWaitsOffSkipCalAndComesBack)
{
    const FocusCase& c = GetParam();
    // Without both a Cin and a Cdrv cell the run is refused with a message and never reaches its
    // figures.
    PatternGrid.At(40, 30) = Cin;
    PatternGrid.At(44, 30) = Cdrv;
    QWidget* before = c.before(*form);
    before->setFocus();
    // Asks the form, not the application: a widget remembers its focus child even while its window
    // is inactive.
    ASSERT_EQ(form->focusWidget(), before);

    QWidget* const expectedDuringRun = c.paletteDuringRun ? CheckedPaletteItem(*form) : before;
    int ticksInRun = 0;
    int ticksElsewhere = 0;
    QTimer watcher;
    // A zero interval fires whenever events are processed, so the run's own message pumps sample
    // the focus from inside the blocking click.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Ticks before or after the run say nothing about the focus during it.
        if (!Calculating)
            return;
        ++ticksInRun;
        if (form->focusWidget() != expectedDuringRun)
            ++ticksElsewhere;
    });
    watcher.start();
    // Starts the run by the key itself where Start Cal has the focus; elsewhere click() starts it
    // without moving the focus first.
    if (before == form->Button4)
        QTest::keyClick(form->Button4, Qt::Key_Return);
    else
        form->Button4->click();
    watcher.stop();

    // With no ticks, the zero in ticksElsewhere would prove nothing.
    EXPECT_GT(ticksInRun, 0) << "the run pumped messages";
    EXPECT_EQ(ticksElsewhere, 0);
    EXPECT_EQ(form->focusWidget(), before);
    EXPECT_EQ(form->Label17->Caption(), "0.00%") << "the run went to its figures";
}

// Starting from either button, the focus is expected on the palette during the run; the palette
// and the density box keep it.
INSTANTIATE_TEST_SUITE_P(Before, RunFocusTest,
    ::testing::Values(
        FocusCase { "StartCal", [](const TForm1& f) -> QWidget* { return f.Button4; }, true },
        FocusCase { "LoadPat", [](const TForm1& f) -> QWidget* { return f.Button3; }, true },
        FocusCase { "Palette", CheckedPaletteItem, false },
        FocusCase { "Density", [](const TForm1& f) -> QWidget* { return f.ComboBox1; }, false }),
    [](const auto& test) { return test.param.name; });

} // namespace
