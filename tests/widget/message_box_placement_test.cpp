// Where a message box opens: over the program, never lost in the middle of
// the screen while the user works in another program.
#include "form_fixture.h"
#include "modal_answer.h"

#include <QMessageBox>
#include <QScreen>
#include <QTest>

namespace {

TEST_F(FormTest, BoxShownWhileNoWindowIsActiveIsCentredOnTheMainWindow)
{
    // The user is in another program.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    const BoxHandler recording = SetMessageBoxHandler({});

    QWidget* parent = nullptr;
    QPoint boxCentre;
    WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
        parent = box->parentWidget();
        boxCentre = box->frameGeometry().center();
        box->accept();
    });
    MessageBox(QStringLiteral("File Not Found."));
    SetMessageBoxHandler(recording);

    EXPECT_EQ(parent, form->window());
    const QPoint windowCentre = form->window()->frameGeometry().center();
    // Centred to the pixel, give or take the rounding of half sizes.
    EXPECT_LE((boxCentre - windowCentre).manhattanLength(), 2)
        << boxCentre.x() << "," << boxCentre.y() << " vs " << windowCentre.x() << ","
        << windowCentre.y();
    const QPoint screenCentre = form->screen()->availableGeometry().center();
    ASSERT_GT((windowCentre - screenCentre).manhattanLength(), 20)
        << "the window's centre must differ from the screen's for this test to tell them apart";
}

} // namespace
