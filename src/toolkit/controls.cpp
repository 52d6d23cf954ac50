/*
 * Builds labels, radio groups and an Enter key filter on Qt widgets. Labels size themselves to
 * their caption. A radio group gives each button its item's index as id, which selection and
 * lookup then use, while ArrangeButtons has to be called to lay the buttons out for the group's
 * current size and font.
 */
#include "toolkit/controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRadioButton>

QFont ArialPixels(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

TLabel::TLabel(QWidget* parent, int left, int top, const QString& caption, int pixelSize)
    : QLabel(parent)
{
    // Font, margin and indent come before adjustSize, which measures the text with them.
    setFont(ArialPixels(pixelSize));
    setMargin(0);
    setIndent(0);
    move(left, top);
    setText(caption);
    adjustSize();
}

void TLabel::SetCaption(const QString& caption)
{
    // The same text again changes nothing, as with the label this one models;
    // the run sets its progress once per candidate, the same text mostly.
    if (caption == text())
        return;
    setText(caption);
    adjustSize();
}

TRadioGroup::TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items)
    : QGroupBox(caption, parent)
    , buttons_(new QButtonGroup(this))
{
    for (int i = 0; i < items.size(); ++i)
        buttons_->addButton(new QRadioButton(items[i], this), i);
}

int TRadioGroup::ItemIndex() const
{
    // Qt returns -1 when no button is checked.
    return buttons_->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // An index without a button, -1 included, leaves the selection as it is.
    if (QAbstractButton* button = buttons_->button(index))
        button->setChecked(true);
}

void TRadioGroup::FocusCheckedItem()
{
    QAbstractButton* item = buttons_->checkedButton();
    // With nothing checked the first item gets the focus but stays unchecked.
    if (!item && !buttons_->buttons().isEmpty())
        item = buttons_->buttons().first();
    if (item)
        item->setFocus(Qt::OtherFocusReason);
}

void TRadioGroup::ArrangeButtons()
{
    const QList<QAbstractButton*> items = buttons_->buttons();
    if (items.isEmpty())
        return;
    const int count = static_cast<int>(items.size());
    const int textHeight = QFontMetrics(font()).height();
    // The rows share the height left below the caption, and half of the remainder goes above them.
    // With height 107, text height 15 and 4 items, room is 87, each row is 21 high and the top
    // margin is 15 + 1 + 1 = 17, so rows start at 17, 38, 59 and 80.
    const int room = height() - textHeight - 5;
    const int itemHeight = room / count;
    const int topMargin = textHeight + 1 + (room % count) / 2;
    for (int i = 0; i < count; ++i) {
        items[i]->setFont(font());
        items[i]->setGeometry(8, topMargin + i * itemHeight, width() - 10, itemHeight);
    }
}

namespace {

class EnterClicks : public QObject {
public:
    explicit EnterClicks(QAbstractButton* button)
        : QObject(button)
        , button_(button)
    { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != button_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the keypad carries KeypadModifier, so that one is ignored; with Shift, Ctrl or
        // Alt the key passes through.
        const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
        if (!enter || others != Qt::NoModifier)
            return false;
        // One click per press: a held key does not repeat it.
        if (!key->isAutoRepeat())
            button_->click();
        return true;
    }

private:
    QAbstractButton* button_;
};

} // namespace

void ClickOnEnter(QAbstractButton* button)
{
    // The button is the filter's parent and deletes it along with itself.
    button->installEventFilter(new EnterClicks(button));
}
