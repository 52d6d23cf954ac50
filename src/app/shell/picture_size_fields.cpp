/*
 * Turns three spin boxes into the PictureOptions that the dialog's caller reads afterwards. Each
 * change ends in Keep, which rewrites the shared options from the boxes. A flag records whether
 * the size still follows the resolution, and it holds until width or height is changed by hand.
 */
#include "app/shell/picture_size_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cmath>

// Rounding up keeps a partly covered pixel: 301 wide at one and a half times ScreenDpi is 451.5,
// so 452.
QSize OwnSizeAt(const QSize& own, int dpi)
{
    const double resolution = static_cast<double>(dpi) / ScreenDpi;
    return QSize(static_cast<int>(std::ceil(own.width() * resolution)),
        static_cast<int>(std::ceil(own.height() * resolution)));
}

PictureOptions ChosenPictureOptions(const QSize& own, const QSize& chosen, int dpi)
{
    PictureOptions options;
    options.dpi = dpi;
    // For an own size of 400 × 300 at twice ScreenDpi, 800 × 600 leaves width and height at their
    // defaults, while 800 × 500 sets both.
    if (chosen != OwnSizeAt(own, dpi)) {
        options.width = chosen.width();
        options.height = chosen.height();
    }
    return options;
}

namespace {

QSpinBox* NewField(
    QWidget* parent, const char* name, int least, int most, int value, const QString& tip)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setRange(least, most);
    field->setValue(value);
    field->setToolTip(tip);
    return field;
}

} // namespace

PictureSizeFields::PictureSizeFields(const QSize& own, std::shared_ptr<PictureOptions> chosen)
    : own_(own)
    , chosen_(std::move(chosen))
{
    setObjectName(QStringLiteral("pictureSize"));
    const QString sizeTip
        = QStringLiteral("The picture's size in pixels; its own is %1 × %2 at %3 dpi")
              .arg(own.width())
              .arg(own.height())
              .arg(ScreenDpi);
    width_
        = NewField(this, "pictureWidth", LeastPictureSide, MostPictureSide, own.width(), sizeTip);
    height_
        = NewField(this, "pictureHeight", LeastPictureSide, MostPictureSide, own.height(), sizeTip);
    dpi_ = NewField(this, "pictureDpi", LeastDpi, MostDpi, ScreenDpi,
        QStringLiteral("The resolution written into the file: the printed size is the "
                       "pixels divided by it"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Size:"), this));
    row->addWidget(width_);
    row->addWidget(new QLabel(QStringLiteral("×"), this));
    row->addWidget(height_);
    row->addWidget(new QLabel(QStringLiteral("px at"), this));
    row->addWidget(dpi_);
    row->addWidget(new QLabel(QStringLiteral("dpi"), this));
    row->addStretch();
    // Connected only after the boxes hold their opening values, so that filling them does not
    // count as a size typed in.
    connect(dpi_, &QSpinBox::valueChanged, this, &PictureSizeFields::ResolutionChanged);
    for (QSpinBox* side : { width_, height_ })
        connect(side, &QSpinBox::valueChanged, this, [this] {
            following_ = false;
            Keep();
        });
    // Fills the options even if no field is ever touched.
    Keep();
}

void PictureSizeFields::ResolutionChanged()
{
    if (following_) {
        const QSize size = OwnSizeAt(own_, dpi_->value());
        // Unblocked, setValue would run the handler that clears following_, and the size would
        // stop following after one change of resolution. The blocked boxes do not call Keep
        // either, hence the call below.
        const QSignalBlocker blockWidth(width_), blockHeight(height_);
        width_->setValue(size.width());
        height_->setValue(size.height());
    }
    Keep();
}

void PictureSizeFields::Keep()
{
    *chosen_ = ChosenPictureOptions(own_, QSize(width_->value(), height_->value()), dpi_->value());
}
