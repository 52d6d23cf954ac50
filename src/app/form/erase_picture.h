#pragma once

#include <QImage>

// The picture of the erase overlay: 100 x 100, white, a 1-pixel maroon frame
// without its corner pixels, and the word "Erase" in black in the centre.
// White is its lower-left pixel, so white shows as transparent.
QImage MakeErasePicture();
