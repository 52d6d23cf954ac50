#include "toolkit/image.h"

#include <QPaintEvent>
#include <QPainter>

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{ }

TImage::~TImage() = default;

Canvas& TImage::GetCanvas()
{
    if (!canvas_) {
        canvas_ = std::make_unique<Canvas>(width(), height());
        // Only what an operation changed is repainted.
        canvas_->SetDamageListener([this](const PixelRect& r) {
            update(r.left, r.top, r.right - r.left, r.bottom - r.top);
        });
    }
    return *canvas_;
}

void TImage::SetPicture(const QImage& picture)
{
    picture_ = picture;
    keyedPicture_ = picture.convertToFormat(QImage::Format_ARGB32);
    if (!keyedPicture_.isNull()) {
        const QRgb transparent = keyedPicture_.pixel(0, keyedPicture_.height() - 1);
        for (int y = 0; y < keyedPicture_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(keyedPicture_.scanLine(y));
            for (int x = 0; x < keyedPicture_.width(); ++x) {
                if (line[x] == transparent)
                    line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    update();
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (canvas_) {
        // Wraps the canvas's pixels without copying them.
        const QImage bits(reinterpret_cast<const uchar*>(canvas_->Bits()), canvas_->Width(),
            canvas_->Height(), canvas_->BytesPerLine(), QImage::Format_RGB32);
        const QRect dirty = event->rect();
        painter.drawImage(dirty, bits, dirty);
    } else if (!keyedPicture_.isNull()) {
        painter.drawImage(rect(), keyedPicture_);
    }
}
