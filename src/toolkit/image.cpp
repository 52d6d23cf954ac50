#include "toolkit/image.h"

#include <QPaintEvent>
#include <QPainter>
#include <utility>

namespace {

// Nearest-neighbour stretch that maps the first and last pixel of each axis
// onto the first and last pixel of the target, so a picture's frame stays
// whole at every size instead of falling between the sampled pixels.
int SourceIndex(int target, int targetLength, int sourceLength)
{
    if (targetLength <= 1)
        return 0;
    return static_cast<int>(
        (static_cast<long long>(target) * (sourceLength - 1) * 2 + (targetLength - 1))
        / (2 * static_cast<long long>(targetLength - 1)));
}

QImage StretchEdgeToEdge(const QImage& source, QSize size)
{
    QImage target(size, source.format());
    for (int y = 0; y < size.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(
            source.constScanLine(SourceIndex(y, size.height(), source.height())));
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[SourceIndex(x, size.width(), source.width())];
    }
    return target;
}

} // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{ }

TImage::~TImage() = default;

Canvas& TImage::GetCanvas()
{
    if (!canvas_) {
        canvas_ = std::make_unique<Canvas>(width(), height());
        // Only what the operations changed is repainted. The changes are
        // gathered into one bounding rectangle: a region of the hundreds of
        // small rectangles one grid redraw makes costs more to maintain than
        // the pixels cost to paint.
        // A change inside what is already waiting to be painted needs no
        // new request: most of a cell's outline lies inside its fill.
        canvas_->SetDamageListener([this](const PixelRect& r) {
            const QRect changed(r.left, r.top, r.right - r.left, r.bottom - r.top);
            if (damaged_.contains(changed))
                return;
            damaged_ |= changed;
            update(damaged_);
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
    stretchedPicture_ = QImage();
    update();
}

void TImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (canvas_) {
        // Wraps the canvas's pixels without copying them.
        const QImage bits(reinterpret_cast<const uchar*>(std::as_const(*canvas_).Bits()),
            canvas_->Width(), canvas_->Height(), canvas_->BytesPerLine(), QImage::Format_RGB32);
        const QRect dirty = event->rect();
        painter.drawImage(dirty, bits, dirty);
        damaged_ = QRect();
    } else if (!keyedPicture_.isNull() && !size().isEmpty()) {
        if (stretchedPicture_.size() != size())
            stretchedPicture_ = StretchEdgeToEdge(keyedPicture_, size());
        painter.drawImage(0, 0, stretchedPicture_);
    }
}
