#pragma once
// The window's "Study" menu, shared by the studies that add to it.

class MainWindow;
class QMenu;

// The menu, made by the first study that asks for it.
QMenu* StudyMenu(MainWindow& window);
