#pragma once
// The small controls of the window, with the behaviour the program relies
// on: labels that size themselves to their text, a radio group whose
// selection is one 0-based item index, and push buttons that Enter clicks.

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QStyledItemDelegate>

class QAbstractButton;
class QButtonGroup;

// Arial (or its metric twin) at a character height in pixels.
QFont ArialPixels(int pixelSize);

class TLabel : public QLabel {
public:
    TLabel(QWidget* parent, int left, int top, const QString& caption, int pixelSize);
    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
};

// Enter or Return on the focused button clicks it, as Space does. Outside
// dialogs a Qt push button ignores Enter.
void ClickOnEnter(QAbstractButton* button);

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
    // Gives the keyboard focus to the group: to its checked item.
    void FocusCheckedItem();
    // Lays the items out in one column over the client area, evenly spaced
    // below the caption. Call after the group got its size and font.
    void ArrangeButtons();

private:
    QButtonGroup* buttons_;
};
