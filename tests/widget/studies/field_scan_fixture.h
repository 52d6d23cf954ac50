#pragma once
// The field-solve studies' tests: a layout that solves in a fraction of a
// second a position, its stack-up saved for the window's studies, and the
// dialogs set and confirmed as a user does.

#include "app/shell/app_settings.h"
#include "app/studies/results_window.h"
#include "app/studies/stack_up_settings.h"
#include "app/studies/study_dialog.h"
#include "modal_answer.h"
#include "scan_window_fixture.h"

#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <optional>

// One Cdrv bar above two Cin pads (two channels), the finger's row between
// them: a few thousand nodes a mesh, a position solved in a fraction of a
// second in a small box.
inline PatternGridData TwoPads()
{
    PatternGridData grid;
    for (int c = 36; c <= 43; ++c)
        grid.At(c, 20) = Cdrv;
    for (int r = 23; r <= 24; ++r)
        for (int c = 0; c < 3; ++c) {
            grid.At(36 + c, r) = Cin;
            grid.At(43 - c, r) = Cin;
        }
    return grid;
}

inline StackUp SmallBox()
{
    StackUp stackUp;
    stackUp.marginMm = 2.0;
    return stackUp;
}

// Along the finger's row: a round finger of 2 cells anchored on row 22
// covers rows 21 and 22, empty at every position.
inline constexpr CellRect FingerRow { 36, 22, 43, 22 };

class FieldScanWindowTest : public ScanWindowTest {
protected:
    void SetUp() override
    {
        AppSettings().remove(QStringLiteral("stackUp"));
        ASSERT_EQ(SaveStackUp(SmallBox()), QString());
        ScanWindowTest::SetUp();
        PatternGrid = TwoPads();
    }

    static FieldScanSettings Field() { return { .setting = { .stackUp = SmallBox() } }; }

    static ScanRequest FieldRequest(ScanShape shape, const CellRect& cells, int step)
    {
        return { "", { shape, cells, step }, 2, {}, Field() };
    }

    // Sets the dialog of the menu's study as a user does, confirms it and
    // waits for the study's end.
    WindowScanResult RunFromMenu(const QString& action, std::function<void(StudyDialog&)> set)
    {
        std::optional<WindowScanResult> result;
        QObject::connect(studies, &FingerScanStudies::scanFinished,
            [&](const WindowScanResult& scan) { result = scan; });
        WhenModalOpens<QDialog>([set](QDialog* dialog) {
            set(*static_cast<StudyDialog*>(dialog));
            dialog->accept();
        });
        Action(action)->trigger();
        while (!result)
            QTest::qWait(20);
        return *result;
    }

    // The dialog's figures, finger and step as the user sets them.
    static void Choose(StudyDialog& dialog, const char* button)
    {
        dialog.findChild<QRadioButton*>(QLatin1String(button))->click();
    }
    static void SetSpin(StudyDialog& dialog, const char* box, int value)
    {
        dialog.findChild<QSpinBox*>(QLatin1String(box))->setValue(value);
    }

    QString Summary(const StudyDialog& dialog) const
    {
        return dialog.findChild<QLabel*>(QStringLiteral("stackUpSummary"))->text();
    }

    // View > Results…'s rows as shown (the last runs on this layout, no
    // kept run picked), "figure|value|unit|error".
    QStringList ResultRows() const
    {
        QStringList rows;
        auto* tree = window->findChild<ResultsWindow*>()->findChild<QTreeWidget*>(
            QStringLiteral("resultFigures"));
        for (int k = 0; k < tree->topLevelItemCount(); ++k) {
            const QTreeWidgetItem* item = tree->topLevelItem(k);
            rows << QStringList { item->text(0), item->text(1), item->text(2), item->text(3) }.join(
                u'|');
        }
        return rows;
    }
};
