#include "app/form/erase_picture.h"

#include "toolkit/controls.h"

#include <QPainter>

namespace {

constexpr int Side = 100;
// Where the ink of the word starts: columns 33-65, rows 45-53.
constexpr QPoint WordInkTopLeft { 33, 45 };

// The word drawn without anti-aliasing, so only pure black pixels are set
// (grey edge pixels would not be keyed out and would show over the drawing).
QImage RenderWord()
{
    QImage word(Side, Side, QImage::Format_RGB32);
    word.fill(Qt::white);
    QFont font = ArialPixels(12);
    // 12 pixels high gives the word's 9 rows; stretched to 112 % its ink is
    // 33 columns wide (29 unstretched), the width the picture asks for.
    font.setStretch(112);
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&word);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, QStringLiteral("Erase"));
    return word;
}

QRect InkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

QImage MakeErasePicture()
{
    QImage picture(Side, Side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QRgb maroon = qRgb(128, 0, 0);
    for (int i = 1; i < Side - 1; ++i) {
        picture.setPixel(i, 0, maroon);
        picture.setPixel(i, Side - 1, maroon);
        picture.setPixel(0, i, maroon);
        picture.setPixel(Side - 1, i, maroon);
    }
    const QImage word = RenderWord();
    const QRect ink = InkBounds(word);
    if (!ink.isEmpty()) {
        QPainter painter(&picture);
        painter.drawImage(WordInkTopLeft, word, ink);
    }
    return picture;
}
