// Painting and erasing cells with the mouse.
#include "app/main_form.h"

void TForm1::FormMouseMove(TShiftState, int, int)
{ }
void TForm1::Image1MouseDown(TMouseButton, TShiftState, int, int)
{ }
void TForm1::Image1MouseMove(TShiftState, int, int)
{ }
void TForm1::Image1MouseUp(TMouseButton, TShiftState, int, int)
{ }
void TForm1::Image2MouseMove(TShiftState, int, int)
{ }
