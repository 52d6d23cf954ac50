#pragma once
// The fonts of the pictures written to files: a bold title and the text of
// settings, scales and legends, in pixels so that a picture looks the same
// whatever the screen's resolution.

#include <QFont>

inline QFont PictureTitleFont()
{
    QFont font;
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

inline QFont PictureTextFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}
