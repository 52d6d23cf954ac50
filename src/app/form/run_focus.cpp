/*
 * Moves focus to the palette on construction if a button about to be disabled holds it, and
 * restores it on destruction.
 */
#include "app/form/run_focus.h"

#include "app/form/main_form.h"

RunFocus::RunFocus(TForm1& form)
    : form_(&form)
    , before_(form.focusWidget())
{
    const QWidget* focus = before_.data();
    if (focus == form.Button2 || focus == form.Button3 || focus == form.Button4)
        form.RadioGroup1->FocusCheckedItem();
}

RunFocus::~RunFocus()
{
    // Null once the form is deleted.
    if (!form_)
        return;
    if (before_ && before_->isEnabled() && before_->isVisible())
        before_->setFocus(Qt::OtherFocusReason);
    else
        form_->RadioGroup1->FocusCheckedItem();
}
