#pragma once
// The small controls of the window, with the behaviour the program relies
// on: labels that size themselves to their text, and a radio group whose
// selection is one 0-based item index.

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QStyledItemDelegate>

class QButtonGroup;

// Arial (or its metric twin) at a character height in pixels.
QFont ArialPixels(int pixelSize);

class TLabel : public QLabel {
public:
    TLabel(QWidget* parent, int left, int top, const QString& caption, int pixelSize);
    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
};

// Gives every item of a drop-down list the same height in pixels.
class FixedItemHeightDelegate : public QStyledItemDelegate {
public:
    FixedItemHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent)
        , height_(height)
    { }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return { QStyledItemDelegate::sizeHint(option, index).width(), height_ };
    }

private:
    int height_;
};

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    // Lays the items out in one column over the client area, evenly spaced
    // below the caption. Call after the group got its size and font.
    void ArrangeButtons();

private:
    QButtonGroup* buttons_;
};
