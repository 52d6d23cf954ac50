#pragma once
// An image control. It either shows a Canvas that the program draws on (the
// bitmap is created on first use, of the control's size, and keeps what was
// drawn), or a picture stretched to the control with the colour of the
// picture's lower-left pixel transparent.

#include "canvas/canvas.h"

#include <QImage>
#include <QWidget>
#include <memory>

class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);
    ~TImage() override;

    Canvas& GetCanvas();
    bool HasCanvas() const { return canvas_ != nullptr; }

    void SetPicture(const QImage& picture);
    // The picture as set, for inspection.
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Canvas> canvas_;
    QRect damaged_; // changed since the last paint
    QImage picture_;
    QImage keyedPicture_; // the picture with its transparent colour keyed out
    QImage stretchedPicture_; // keyedPicture_ at the control's size
};
