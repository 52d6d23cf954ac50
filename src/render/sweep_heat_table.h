#pragma once
// A sweep's heat table drawn with Qt: one figure over two varied settings,
// a cell per case coloured along viridis with its value and ±, framed where
// the requirements fail it or find it marginal, a colour bar with the unit
// beside it and the legend below.

#include "study/sweep_plot_data.h"

#include <QPainter>
#include <QSize>
#include <QString>

// The smallest size it lays out at with all its text inside.
inline constexpr QSize LeastHeatTableSize { 560, 420 };

// Paints the table into a picture of size, on white, under the name of the
// file title names (without its folder).
void PaintSweepHeatTable(
    QPainter& painter, const QSize& size, const QString& title, const SweepHeatTable& table);

// "−43.21 ± 0.87": the value to the decimals of the ±'s two significant
// digits (four significant digits without a ±).
QString HeatCellValueText(double value, double error);
QString HeatCellErrorText(double value, double error);
