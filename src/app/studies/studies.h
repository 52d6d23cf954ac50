#pragma once
// The studies of the "Study" menu, added to a main window: the field solve
// for capacitances and the finger scans.

class MainWindow;

void AddStudies(MainWindow& window);
