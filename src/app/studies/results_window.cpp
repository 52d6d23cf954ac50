/*
 * Lists the kept runs and shows below them the layout's last figures, one picked run or two runs
 * side by side. Signals drive it: a kept run adds a row, a changed selection updates pickOrder_,
 * and the end of a run or scan or a replaced pattern leads to Refresh, which rebuilds the lower
 * tree from the present picks and then fits its columns. Picks are held as run numbers, not
 * pointers, because the vector of runs may move as it grows. Run n must stand at index n - 1 in
 * that vector and in the list, so the rows must not be sorted or removed.
 */
#include "app/studies/results_window.h"

#include "app/shell/main_window.h"
#include "app/shell/window_status.h"
#include "app/studies/capacitance_study.h"
#include "app/studies/finger_scan_studies.h"
#include "app/studies/run_comparison.h"
#include "app/studies/view_menu.h"
#include "output/atomic_file.h"
#include "toolkit/message_box.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Column 0 of each listed run carries its number under this role, so that PickChanged need not
// parse the shown text.
constexpr int NumberRole = Qt::UserRole;
// The widest a column of figures grows, in characters: a checksum or a
// file's path is cut in its middle, whole in its tooltip.
constexpr int WidestColumn = 40;

// The item is created in the tree first, since spanning has no effect on an item that belongs to
// none. FitColumns passes over spanned rows, so a long title does not widen the first column.
QTreeWidgetItem* AddHeading(QTreeWidget* tree, const QString& title)
{
    auto* heading = new QTreeWidgetItem(tree, { title });
    heading->setFirstColumnSpanned(true);
    QFont bold = heading->font(0);
    bold.setBold(true);
    heading->setFont(0, bold);
    return heading;
}

// Presents the setting's cells as a section, so that ShowSections can list them below the run's
// figures; the values are text with their unit, if any, in the key.
ResultSection SettingSection(const KeptRun& run)
{
    ResultSection section { QStringLiteral("Setting"), {} };
    for (const auto& [key, value] : run.setting)
        section.lines.push_back(
            { QString::fromStdString(key), QString::fromStdString(value), {}, {} });
    return section;
}

QString RunName(const KeptRun& run)
{
    return QStringLiteral("Run %1").arg(run.number);
}

} // namespace

// The dialog belongs to the main window and kept_ to the dialog. The trees and the label start
// without a parent and get one when the layout takes them in.
ResultsWindow::ResultsWindow(MainWindow& window, const CapacitanceStudy& capacitance,
    const FingerScanStudies& scans, const SensorFiles& sensors)
    : QDialog(&window)
    , window_(window)
    , capacitance_(capacitance)
    , scans_(scans)
    , kept_(new KeptRuns(window, capacitance, scans, sensors, this))
    , runs_(new QTreeWidget)
    , shown_(new QLabel)
    , tree_(new QTreeWidget)
{
    setObjectName(QStringLiteral("resultsWindow"));
    setWindowTitle(QStringLiteral("Results"));
    runs_->setObjectName(QStringLiteral("keptRuns"));
    runs_->setColumnCount(5);
    runs_->setHeaderLabels({ QStringLiteral("Run"), QStringLiteral("Kind"), QStringLiteral("File"),
        QStringLiteral("Ended"), QStringLiteral("Figures") });
    runs_->setRootIsDecorated(false);
    // In this mode a plain click toggles a row and leaves the others selected; the limit of two is
    // kept by PickChanged.
    runs_->setSelectionMode(QAbstractItemView::MultiSelection);
    runs_->setToolTip(QStringLiteral("Pick a run to see it, two to compare them"));
    runs_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    runs_->header()->setStretchLastSection(true);
    // Room for about seven lines of text, after which the list scrolls: a font height of 16 gives
    // 7 * 16 + 24 = 136 pixels.
    runs_->setMaximumHeight(7 * runs_->fontMetrics().height() + 24);
    tree_->setObjectName(QStringLiteral("resultFigures"));
    tree_->setRootIsDecorated(false);
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->setFocusPolicy(Qt::NoFocus);
    // No scroll bar is needed because FitColumns makes the tree at least as wide as its columns.
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_->setTextElideMode(Qt::ElideMiddle);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy->setToolTip(QStringLiteral("The picked runs (none: this layout's) as CSV"));
    connect(
        copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Text()); });
    export_ = buttons->addButton(QStringLiteral("&Export CSV…"), QDialogButtonBox::ActionRole);
    export_->setObjectName(QStringLiteral("exportCsv"));
    // There is nothing to export until AddKeptRun has added the first run and enables the button.
    export_->setEnabled(false);
    connect(export_, &QPushButton::clicked, this, &ResultsWindow::AskAndExportCsv);
    // The Close button has the reject role. Closing hides the dialog without deleting it, so runs
    // go on being collected and the picks remain.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(runs_);
    layout->addWidget(shown_);
    layout->addWidget(tree_);
    layout->addWidget(buttons);
    csvDialog_.Title = QStringLiteral("Export CSV");
    csvDialog_.Filter = QStringLiteral("CSV table (*.csv);;all files (*)");
    csvDialog_.DefaultExt = QStringLiteral("csv");

    connect(runs_, &QTreeWidget::itemSelectionChanged, this, &ResultsWindow::PickChanged);
    connect(kept_, &KeptRuns::kept, this, &ResultsWindow::AddKeptRun);
    // Each run's end, each load: the figures change.
    TForm1& form = window.Form();
    // Refreshes when the lock is released, not when it is taken, since a run that is just starting
    // has no new figures.
    connect(&form, &TForm1::runLockChanged, this, [this](bool locked) {
        if (!locked)
            Refresh();
    });
    connect(&form, &TForm1::runFinished, this, [this] { Refresh(); });
    // A study's figures are kept after its locks are undone.
    connect(&scans, &FingerScanStudies::scanFinished, this, [this] { Refresh(); });
    connect(&form, &TForm1::patternReplaced, this, [this] { Refresh(); });
    Refresh();
}

// Read from the status and the studies at each call, not from the kept runs; a study without a
// result contributes its one-line note.
std::vector<ResultSection> ResultsWindow::Sections() const
{
    return { PointChargeSection(window_.Status().LastRun()),
        FieldSolveSection(capacitance_.Figures()), LinearitySection(scans_.LastLinearity()),
        MapSection(scans_.LastMap()) };
}

// Sorts a copy, so the earlier run comes first whatever the order of picking: 5 and then 2 gives
// runs 2 and 5, while pickOrder_ keeps 5 in front as the next to let go. The pointers lead into
// the vector of runs and must not be held across the addition of another run.
std::vector<const KeptRun*> ResultsWindow::Picked() const
{
    std::vector<int> numbers = pickOrder_;
    std::sort(numbers.begin(), numbers.end());
    std::vector<const KeptRun*> picked;
    for (int number : numbers)
        picked.push_back(&kept_->Runs().at(static_cast<std::size_t>(number - 1)));
    return picked;
}

QString ResultsWindow::Text() const
{
    const std::vector<const KeptRun*> picked = Picked();
    return QString::fromStdString(KeptRunsCsv(picked.empty() ? kept_->OfThisLayout() : picked));
}

// Writes every kept run, whatever is picked, unlike Text(). The result is the reason for a
// failure, and nullopt means success.
std::optional<QString> ResultsWindow::ExportCsv(const QString& path) const
{
    std::vector<const KeptRun*> all;
    for (const KeptRun& run : kept_->Runs())
        all.push_back(&run);
    if (const auto reason
        = WriteFileAtomically(QFile::encodeName(path).toStdString(), KeptRunsCsv(all)))
        return QString::fromStdString(*reason);
    return std::nullopt;
}

void ResultsWindow::AskAndExportCsv()
{
    if (!csvDialog_.Execute(this))
        return;
    if (const auto reason = ExportCsv(csvDialog_.FileName))
        MessageBox(QStringLiteral("The runs could not be exported to %1: %2")
                       .arg(csvDialog_.FileName, *reason));
}

// The new row goes to the end of the list, which keeps run n at row n - 1. Columns 2 and 4 carry
// the full path and summary as tooltips, as the cells may cut them short.
void ResultsWindow::AddKeptRun(const KeptRun& run)
{
    auto* item = new QTreeWidgetItem(runs_,
        { QString::number(run.number), run.kind, QFileInfo(run.file).fileName(), run.ended,
            run.summary });
    item->setData(0, NumberRole, run.number);
    item->setToolTip(2, run.file);
    item->setToolTip(4, run.summary);
    runs_->scrollToItem(item);
    export_->setEnabled(true);
}

// The selection does not tell in which order rows were picked, so pickOrder_ is brought up to date
// by difference: numbers no longer selected leave it, then new ones join at its end. With 4 and 1
// picked, picking 6 makes it 4, 1, 6; run 4 is then deselected and 1 and 6 are compared.
void ResultsWindow::PickChanged()
{
    std::vector<int> selected;
    for (const QTreeWidgetItem* item : runs_->selectedItems())
        selected.push_back(item->data(0, NumberRole).toInt());
    std::erase_if(pickOrder_, [&selected](int number) {
        return std::find(selected.begin(), selected.end(), number) == selected.end();
    });
    for (int number : selected)
        if (std::find(pickOrder_.begin(), pickOrder_.end(), number) == pickOrder_.end())
            pickOrder_.push_back(number);
    // A third pick lets go of the earliest: two runs are compared.
    while (pickOrder_.size() > 2) {
        // Deselecting a row would emit itemSelectionChanged and enter PickChanged again before the
        // number has left pickOrder_.
        const QSignalBlocker blocker(runs_);
        runs_->topLevelItem(pickOrder_.front() - 1)->setSelected(false);
        pickOrder_.erase(pickOrder_.begin());
    }
    Refresh();
}

void ResultsWindow::Refresh()
{
    // The title names the layout now loaded, even while the picked runs come from other files.
    const QString file = window_.CurrentFile();
    setWindowTitle(
        QStringLiteral("Results — %1")
            .arg(file.isEmpty() ? QStringLiteral("untitled") : QFileInfo(file).fileName()));
    const std::vector<const KeptRun*> picked = Picked();
    if (picked.size() == 2) {
        shown_->setText(QStringLiteral("%1 beside %2: what differs is marked ≠")
                            .arg(RunName(*picked[0]), RunName(*picked[1])));
        ShowComparison(*picked[0], *picked[1]);
    } else if (picked.size() == 1) {
        const KeptRun& run = *picked[0];
        // One arg call with all four texts fills the places in a single pass, so a file name
        // containing "%4" is not itself replaced, as it would be in a chain of calls.
        shown_->setText(
            QStringLiteral("%1: %2 of %3, ended %4")
                .arg(RunName(run), run.kind, QFileInfo(run.file).fileName(), run.ended));
        ShowSections({ run.figures, SettingSection(run) });
    } else {
        shown_->setText(QStringLiteral("The last runs on this layout (pick a run above to see it, "
                                       "two to compare them)"));
        ShowSections(Sections());
    }
    // Comes last because it measures the rows just put into the tree.
    FitColumns();
}

void ResultsWindow::ShowSections(const std::vector<ResultSection>& sections)
{
    tree_->clear();
    tree_->setColumnCount(4);
    tree_->setHeaderLabels({ QStringLiteral("Figure"), QStringLiteral("Value"),
        QStringLiteral("Unit"), QStringLiteral("Estimated error") });
    for (const ResultSection& section : sections) {
        AddHeading(tree_, section.title);
        for (const ResultLine& line : section.lines) {
            // Notes are recognised by their empty name and span the row, so their length does not
            // count in FitColumns.
            if (line.name.isEmpty()) {
                auto* note = new QTreeWidgetItem(tree_, { QStringLiteral("   ") + line.value });
                note->setFirstColumnSpanned(true);
                continue;
            }
            auto* item
                = new QTreeWidgetItem(tree_, { line.name, line.value, line.unit, line.error });
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            item->setToolTip(1, line.value);
        }
    }
}

void ResultsWindow::ShowComparison(const KeptRun& first, const KeptRun& second)
{
    tree_->clear();
    tree_->setColumnCount(6);
    tree_->setHeaderLabels({ QString(), QStringLiteral("Figure"), QStringLiteral("Unit"),
        QStringLiteral("%1 (%2)").arg(RunName(first), first.kind),
        QStringLiteral("%1 (%2)").arg(RunName(second), second.kind),
        QStringLiteral("Difference") });
    AddHeading(tree_, QStringLiteral("Figures"));
    // The second heading is put in once, before the first setting line. This relies on CompareRuns
    // giving all figures before the settings: a figure after them would stand under "Setting".
    bool settings = false;
    const QBrush marked(QColor(255, 236, 179));
    for (const ComparedLine& line : CompareRuns(first, second)) {
        if (line.setting && !settings) {
            AddHeading(tree_, QStringLiteral("Setting"));
            settings = true;
        }
        auto* item = new QTreeWidgetItem(tree_,
            { line.differs ? QStringLiteral("≠") : QString(), line.name, line.unit, line.first,
                line.second, line.difference });
        for (int column : { 3, 4, 5 }) {
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
            item->setToolTip(column, item->text(column));
        }
        if (!line.differs)
            continue;
        // The bold font makes the text wider, which is why FitColumns measures each cell with its
        // own font.
        QFont bold = item->font(1);
        bold.setBold(true);
        for (int column = 0; column < 6; ++column) {
            item->setBackground(column, marked);
            item->setFont(column, bold);
        }
    }
}

void ResultsWindow::FitColumns()
{
    // The columns fit the figures; a heading or note spans the row and may
    // be cut.
    const int columns = tree_->columnCount();
    // Each width starts from the column's header text and grows to the widest cell, with 24 pixels
    // to spare, before the cap is applied.
    std::vector<int> widths(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        const QFontMetrics metrics(tree_->font());
        widths[static_cast<std::size_t>(column)]
            = metrics.horizontalAdvance(tree_->headerItem()->text(column)) + 24;
    }
    for (int k = 0; k < tree_->topLevelItemCount(); ++k) {
        const QTreeWidgetItem* item = tree_->topLevelItem(k);
        if (item->isFirstColumnSpanned())
            continue;
        for (int column = 0; column < columns; ++column) {
            const QFontMetrics metrics(item->font(column));
            int& width = widths[static_cast<std::size_t>(column)];
            width = std::max(width, metrics.horizontalAdvance(item->text(column)) + 24);
        }
    }
    // At an average character width of 7 pixels the cap is 40 * 7 = 280; longer text is then
    // elided.
    const int widest = WidestColumn * tree_->fontMetrics().averageCharWidth();
    for (int& width : widths)
        width = std::min(width, widest);
    int total = 0;
    for (int column = 0; column < columns; ++column) {
        tree_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
        total += widths[static_cast<std::size_t>(column)];
    }
    tree_->setMinimumWidth(total + 2 * tree_->frameWidth() + 20);
    // Tall enough for every line without scrolling, within reason.
    const int lines = tree_->topLevelItemCount();
    // Row 0 stands for the height of all rows; an empty tree has no row to ask, so the font's
    // height is used.
    const int rowHeight = lines > 0 ? tree_->sizeHintForRow(0) : tree_->fontMetrics().height();
    // With a header of 25 pixels and 30 rows of 20, the sum is 25 + 600 + 24 = 649, so the minimum
    // stays at 640 and the rest scrolls.
    tree_->setMinimumHeight(
        std::min(640, tree_->header()->sizeHint().height() + lines * rowHeight + 24));
    // Takes effect on the minimum sizes set above, so it must follow them.
    adjustSize();
}

// The dialog is created at once and not at the first use of the menu, because its KeptRuns
// collects the runs from then on.
void ResultsWindow::AddTo(MainWindow& window, const CapacitanceStudy& capacitance,
    const FingerScanStudies& scans, const SensorFiles& sensors)
{
    auto* results = new ResultsWindow(window, capacitance, scans, sensors);
    // The View menu's first entry.
    QMenu* view = ViewMenu(window);
    auto* show = new QAction(QStringLiteral("&Results…"), view);
    // In an empty menu value(0) gives a null action, and insertAction then appends the entry.
    view->insertAction(view->actions().value(0), show);
    // With results as the context the connection ends with the dialog. Raising and activating
    // bring it forward when it is already open behind another window.
    QObject::connect(show, &QAction::triggered, results, [results] {
        results->show();
        results->raise();
        results->activateWindow();
    });
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    show->setObjectName(QStringLiteral("showResults"));
}
