#pragma once
// The window's "View" menu, shared by the features that add to it; placed
// after Edit when made before the other menus of the studies.

class MainWindow;
class QMenu;

// The menu, made by the first feature that asks for it.
QMenu* ViewMenu(MainWindow& window);
