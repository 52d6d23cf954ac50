#include "app/form/main_form.h"

#include "app/form/erase_picture.h"
#include "app/form/mouse_editing.h"
#include "app/form/window_pattern.h"
#include "pattern/drawing.h"
#include "toolkit/pointer_router.h"

#include <array>

TForm1* Form1 = nullptr;

namespace {

constexpr int ClientWidth = 940;
constexpr int ClientHeight = 666;

QPushButton* MakeButton(QWidget* parent, QRect geometry, const QString& caption, int pixelSize)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    button->setFont(ArialPixels(pixelSize));
    ClickOnEnter(button);
    return button;
}

} // namespace

TForm1::TForm1()
    : TForm(ClientWidth, ClientHeight, QStringLiteral("Quorvane Ver2.3"))
{
    // The drawing routines and handlers reach the window through Form1, the
    // constructor included.
    Form1 = this;

    // 1. The layout.
    CreateComponents();
    ConnectEvents();

    // 2. The layout's place is left 270, top 230; the window opens at the
    // screen's top-left corner instead.
    move(x(), 0);
    move(0, y());

    // 3. A white drawing area. This first use of the canvas creates its
    // bitmap; the outline's visible edges are covered by the grid.
    Canvas& canvas = Image1->GetCanvas();
    canvas.SetBrushColor(clWhite);
    const std::array<TPoint, 4> area { { { 0, 0 }, { 0, 800 }, { 800, 800 }, { 800, 0 } } };
    canvas.Polygon(area);

    // 4. The grid (leaves the pen black, dotted, 1 wide).
    DrawGridLines(canvas);

    // 5. An empty pattern.
    PatternGrid.cells.fill(Empty);

    // 6. The erase overlay waits hidden and empty.
    HideEraseOverlay();

    // 7. Line density "Weak".
    ComboBox1->setCurrentIndex(2);
}

void TForm1::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // Keyboard focus starts on the palette, first in the tab order; set on
    // the first showing, as hosting the form in a window clears it.
    if (!shownBefore_) {
        shownBefore_ = true;
        RadioGroup1->FocusCheckedItem();
    }
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreateComponents()
{
    // Not inherited by any control: each sets its own font.
    QFont windowFont(QStringLiteral("MS PGothic"));
    windowFont.setPixelSize(12);
    setFont(windowFont);
    move(270, 230);

    Image1 = new TImage(this);
    Image1->setGeometry(112, 16, SurfaceWidth, SurfaceHeight);
    Image2 = new TImage(this);
    Image2->setGeometry(312, 312, 153, 113);
    Image2->SetPicture(MakeErasePicture());

    Button2 = MakeButton(this, { 8, 16, 89, 33 }, QStringLiteral("Save Pat"), 12);
    Button3 = MakeButton(this, { 8, 56, 89, 33 }, QStringLiteral("Load Pat"), 12);

    RadioGroup1 = new TRadioGroup(this, QStringLiteral("Palette"),
        { QStringLiteral("Cin(Blue)"), QStringLiteral("Cdrv(Red)"), QStringLiteral("GND(Green)"),
            QStringLiteral("Finger(Gray)") });
    RadioGroup1->setGeometry(8, 160, 97, 137);
    RadioGroup1->setFont(ArialPixels(12));
    RadioGroup1->ArrangeButtons();
    RadioGroup1->SetItemIndex(0);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(8, 336, 97, 23);
    ComboBox1->setFont(ArialPixels(12));
    ComboBox1->setItemDelegate(new FixedItemHeightDelegate(15, ComboBox1));
    ComboBox1->addItems({ QStringLiteral("very Strong"), QStringLiteral("Strong"),
        QStringLiteral("Weak"), QStringLiteral("very Weak") });

    Button4 = MakeButton(this, { 8, 368, 89, 73 }, QStringLiteral("Start Cal"), 13);
    Button5 = MakeButton(this, { 8, 448, 89, 41 }, QStringLiteral("Clear EF"), 13);

    // Tab order: palette, Save, Load, Start, Clear, density.
    setTabOrder(RadioGroup1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Button5);
    setTabOrder(Button5, ComboBox1);

    // The left-hand panel.
    Label23 = new TLabel(this, 16, 96, QStringLiteral("Progress of"), 12);
    Label24 = new TLabel(this, 16, 112, QStringLiteral("calculation"), 12);
    Label25 = new TLabel(this, 16, 128, QStringLiteral("0%"), 16);
    Label26 = new TLabel(this, 16, 304, QStringLiteral("Line of"), 12);
    Label27 = new TLabel(this, 16, 320, QStringLiteral("electric force"), 12);
    Label12 = new TLabel(this, 16, 504, QStringLiteral("Rate of change "), 12);
    Label16 = new TLabel(this, 16, 520, QStringLiteral("of Cin-Cdrv"), 12);
    Label10 = new TLabel(this, 16, 536, QStringLiteral("capacitance"), 12);
    Label17 = new TLabel(this, 16, 560, QStringLiteral("--------%"), 16);
    Label13 = new TLabel(this, 16, 592, QStringLiteral("Sensitivity"), 12);
    Label11 = new TLabel(this, 16, 608, QStringLiteral("(relative value)"), 12);
    Label28 = new TLabel(this, 16, 632, QStringLiteral("--------"), 16);
    Label29 = new TLabel(this, 80, 648, QStringLiteral("......"), 11);

    // The scales: the 100-pixel grid lines numbered in steps of 5 from the
    // centre of the 800 x 800 area.
    Label9 = new TLabel(this, 104, 0, QStringLiteral("-20"), 13);
    Label8 = new TLabel(this, 200, 0, QStringLiteral("-15"), 13);
    Label7 = new TLabel(this, 304, 0, QStringLiteral("-10"), 13);
    Label6 = new TLabel(this, 408, 0, QStringLiteral("-5"), 13);
    Label1 = new TLabel(this, 512, 0, QStringLiteral("0"), 13);
    Label2 = new TLabel(this, 600, 0, QStringLiteral("+5"), 13);
    Label3 = new TLabel(this, 696, 0, QStringLiteral("+10"), 13);
    Label4 = new TLabel(this, 792, 0, QStringLiteral("+15"), 13);
    Label5 = new TLabel(this, 896, 0, QStringLiteral("+20"), 13);
    Label22 = new TLabel(this, 912, 16, QStringLiteral("+20"), 13);
    Label21 = new TLabel(this, 912, 104, QStringLiteral("+15"), 13);
    Label20 = new TLabel(this, 912, 208, QStringLiteral("+10"), 13);
    Label19 = new TLabel(this, 912, 304, QStringLiteral("+5"), 13);
    Label18 = new TLabel(this, 912, 408, QStringLiteral("0"), 13);
    Label15 = new TLabel(this, 912, 504, QStringLiteral("-5"), 13);
    Label14 = new TLabel(this, 912, 608, QStringLiteral("-10"), 13);

    // The overlay lies above the drawing area and everything else.
    Image2->raise();

    for (TFileDialog* dialog : { &OpenDialog1, &SaveDialog1 }) {
        dialog->Filter = QStringLiteral("pat (*.pat);;all files (*)");
        dialog->DefaultExt = QStringLiteral("pat");
    }
}

void TForm1::ConnectEvents()
{
    auto* pointer = new PointerRouter(this);
    pointer->OnMouseMove(this, [this](TShiftState s, int x, int y) { FormMouseMove(s, x, y); });
    pointer->OnMouseDown(Image1,
        [this](TMouseButton b, TShiftState s, int x, int y) { Image1MouseDown(b, s, x, y); });
    pointer->OnMouseMove(Image1, [this](TShiftState s, int x, int y) { Image1MouseMove(s, x, y); });
    pointer->OnMouseUp(
        Image1, [this](TMouseButton b, TShiftState s, int x, int y) { Image1MouseUp(b, s, x, y); });
    pointer->OnMouseMove(Image2, [this](TShiftState s, int x, int y) { Image2MouseMove(s, x, y); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
}
