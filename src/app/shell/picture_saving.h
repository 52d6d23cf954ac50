#pragma once
// Save Picture and Export Picture: the file dialog with PNG, SVG and PDF and
// the picture's size and resolution below it, then the picture written as
// the name's ending says; a message box says why when it cannot be.

#include "render/picture_file.h"

class QWidget;
class TFileDialog;

// dialog brings its title and keeps the folder between uses; false when
// cancelled or not written.
bool AskAndSavePicture(QWidget* parent, TFileDialog& dialog, const PictureDrawing& drawing);
