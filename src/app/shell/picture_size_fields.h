#pragma once
// A picture's size and resolution as fields below Save Picture's and Export
// Picture's file dialog: width and height in pixels, opening on the
// picture's own size, and its resolution in dots per inch. While the size is
// left as it opened it follows the resolution (the picture's own layout drawn
// with more pixels); a size typed in is the picture's, laid out to fill it.

#include "render/picture_options.h"

#include <QSize>
#include <QWidget>
#include <memory>

class QSpinBox;

// What the fields give: the picture's own layout at dpi when the size is the
// own size at that resolution, else the size chosen at dpi.
PictureOptions ChosenPictureOptions(const QSize& own, const QSize& chosen, int dpi);

// The own size at a resolution: own pixels at ScreenDpi, rounded up as the
// files are.
QSize OwnSizeAt(const QSize& own, int dpi);

class PictureSizeFields : public QWidget {
public:
    // chosen is kept up to date as the fields change, so that it outlives
    // the dialog they are shown in.
    PictureSizeFields(const QSize& own, std::shared_ptr<PictureOptions> chosen);

private:
    void ResolutionChanged();
    void Keep();
    QSize own_;
    std::shared_ptr<PictureOptions> chosen_;
    QSpinBox* width_;
    QSpinBox* height_;
    QSpinBox* dpi_;
    bool following_ = true; // the size is the own one at the resolution
};
