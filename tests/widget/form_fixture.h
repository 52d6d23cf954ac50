#pragma once
// A fresh window for every test, shown on the (offscreen) screen, with the
// message boxes recorded instead of shown.

#include "app/form/interaction_state.h"
#include "app/form/main_form.h"
#include "app/form/window_pattern.h"
#include "toolkit/message_box.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class FormTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pixel of the drawing area, in its own coordinates.
    TColor DrawnAt(int x, int y) const { return Form1->Image1->GetCanvas().Pixel(x, y); }
    // The centre pixel of cell (column, row).
    TColor CellColour(int column, int row) const { return DrawnAt(10 * column + 5, 10 * row + 5); }

    std::unique_ptr<TForm1> form;
    QStringList messages;
    QStringList exceptions;

private:
    BoxHandler oldMessageHandler_;
    BoxHandler oldExceptionHandler_;
};
