// "Save Pat" and "Load Pat" through the real file dialogs.
#include "app/form/pattern_save.h"
#include "form_fixture.h"
#include "modal_answer.h"
#include "pattern/pattern_file.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one, so callers
// compare with contents that are not empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    // The destructor closes the file and writes out what is buffered, so the bytes are on disk
    // when this function returns.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Types the full path into an open file dialog's name field and confirms,
// as pressing its Save/Open button does.
void PickAndAccept(QFileDialog* dialog, const QString& path)
{
    TypeFileName(dialog, path);
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // still virtual and runs the file dialog's own checks, such as the question before an
    // overwrite.
    static_cast<QDialog*>(dialog)->accept();
}

// Chooses path in the next file dialog, confirming an overwrite if asked.
void ChooseFile(const QString& path)
{
    // Has to be called before the click that opens the dialog, because that click does not return
    // until the dialog is closed.
    WhenModalOpens<QFileDialog>([path](QFileDialog* dialog) {
        // The answer to the overwrite question is set up before the dialog is confirmed, as the
        // question opens while accept() is still running.
        if (dialog->acceptMode() == QFileDialog::AcceptSave && QFile::exists(path))
            WhenModalOpens<QMessageBox>(
                [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        PickAndAccept(dialog, path);
    });
}

void CancelFileDialog()
{
    WhenModalOpens<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
}

// Every value distinct, rows 64-79 and values outside 0-4 included.
PatternGridData SomePattern()
{
    PatternGridData grid;
    // Every seventh cell gets a value far outside the kinds, the rest 0 to 4: i = 0 gives -5000, i
    // = 1 gives 1 and i = 7 gives -4979. The first two are the cells whose colours are checked
    // after the load.
    for (int i = 0; i < GridCells; ++i)
        grid.cells[i] = (i % 7 == 0) ? i * 3 - 5000 : i % 5;
    // The two ends of the 32-bit range, where writing or reading a number is most likely to
    // overflow.
    grid.At(0, 79) = INT32_MIN;
    grid.At(79, 79) = INT32_MAX;
    return grid;
}

class PatternFileTest : public FormTest {
protected:
    // A fresh folder for each test, removed with its contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString PathOf(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(PatternFileTest, DialogsHaveTheirTitlesFiltersAndDefaultExtension)
{
    struct Seen {
        QString title;
        QStringList filters;
        QString suffix;
        QFileDialog::AcceptMode mode;
        QFileDialog::FileMode fileMode;
    };
    std::vector<Seen> seen;
    // Notes what the dialog shows and then rejects it, so no file is touched. Each dialog needs
    // its own call of WhenModalOpens before the click.
    const auto record = [&seen](QFileDialog* d) {
        seen.push_back({ d->windowTitle(), d->nameFilters(), d->defaultSuffix(), d->acceptMode(),
            d->fileMode() });
        d->reject();
    };
    WhenModalOpens<QFileDialog>(record);
    form->Button2->click();
    WhenModalOpens<QFileDialog>(record);
    form->Button3->click();

    // An ASSERT, because the lines after it index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Save Pattern Data");
    EXPECT_EQ(seen[0].mode, QFileDialog::AcceptSave);
    EXPECT_EQ(seen[1].title, "Load Pattern Data");
    EXPECT_EQ(seen[1].mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen[1].fileMode, QFileDialog::ExistingFile);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.filters, QStringList({ "pat (*.pat)", "all files (*)" }));
        EXPECT_EQ(s.suffix, "pat");
    }
}

TEST_F(PatternFileTest, SaveWritesTheExactFileAndAddsTheExtension)
{
    PatternGrid.At(2, 0) = Cin;
    ChooseFile(PathOf("one-cin"));
    form->Button2->click();

    const QByteArray bytes = ReadAll(PathOf("one-cin.pat"));
    // 80 rows of 162 bytes: 80 cells of "0," make 160, and the line ends with two more, \r\n.
    ASSERT_EQ(bytes.size(), 80 * 162);
    // The file goes row by row, so column 2 of row 0 is the third value of the first line; 77
    // zeros complete the 80.
    QByteArray firstLine = "0,0,1,";
    for (int i = 0; i < 77; ++i)
        firstLine += "0,";
    EXPECT_EQ(bytes.left(162), firstLine + "\r\n");
    EXPECT_EQ(bytes.mid(162, 162), QByteArray("0,").repeated(80) + "\r\n");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PatternFileTest, SaveThenLoadRestoresEveryValue)
{
    const PatternGridData pattern = SomePattern();
    PatternGrid = pattern;
    ChooseFile(PathOf("all.pat"));
    form->Button2->click();
    // Overwrites the grid with one kind, so values left from before the save cannot pass for
    // loaded ones.
    PatternGrid.cells.fill(Finger);

    ChooseFile(PathOf("all.pat"));
    form->Button3->click();

    EXPECT_EQ(PatternGrid, pattern);
    // The dialog path must write the same bytes as the formatting function, with nothing added or
    // converted on the way.
    EXPECT_EQ(ReadAll(PathOf("all.pat")).toStdString(), FormatPatternFile(pattern));
    EXPECT_EQ(CellColour(0, 1), clBlue); // value 1 drawn in its kind's colour
    EXPECT_EQ(CellColour(0, 0), clWhite); // -5000 drawn white
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PatternFileTest, ShortFileSetsOnlyWhatItHoldsAndDrawsTheRest)
{
    PatternGrid.cells.fill(GND);
    QByteArray hundredCins;
    for (int i = 0; i < 100; ++i)
        hundredCins += "1,";
    WriteAll(PathOf("short.pat"), hundredCins);

    ChooseFile(PathOf("short.pat"));
    form->Button3->click();

    for (int row = 0; row < GridRows; ++row)
        for (int column = 0; column < GridColumns; ++column) {
            // 100 values fill the 80 cells of row 0 and the first 20 of row 1. The file has no
            // line breaks, so the place of a value comes from its count and not from its line.
            const bool read = row == 0 || (row == 1 && column < 20);
            ASSERT_EQ(PatternGrid.At(column, row), read ? Cin : GND) << column << "," << row;
        }
    // The cells on both sides of the point where the file ends: the loaded one and the kept one
    // are both drawn.
    EXPECT_EQ(CellColour(19, 1), clBlue);
    EXPECT_EQ(CellColour(20, 1), clGreen);
    EXPECT_EQ(CellColour(79, 63), clGreen);
}

TEST_F(PatternFileTest, CancelledDialogsChangeNothing)
{
    PatternGrid.At(5, 5) = Cdrv;
    const PatternGridData before = PatternGrid;
    CancelFileDialog();
    form->Button2->click();
    CancelFileDialog();
    form->Button3->click();

    EXPECT_EQ(PatternGrid, before);
    EXPECT_EQ(CellColour(5, 5), clWhite); // not redrawn
    // A cancelled save must not leave even an empty file behind.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PatternFileTest, FileThatCannotBeOpenedShowsFileNotFound)
{
    // The file has to exist at first, since the load dialog accepts only existing files.
    WriteAll(PathOf("gone.pat"), "1,1,1,");
    PatternGrid.At(0, 0) = GND;
    WhenModalOpens<QFileDialog>([this](QFileDialog* dialog) {
        PickAndAccept(dialog, PathOf("gone.pat"));
        // Gone between the choice and the reading.
        QFile::remove(PathOf("gone.pat"));
    });
    form->Button3->click();

    EXPECT_EQ(messages, QStringList { "File Not Found." });
    EXPECT_EQ(PatternGrid.At(0, 0), GND);
    // The file's second value was 1, so an empty cell shows that none of it reached the grid.
    EXPECT_EQ(PatternGrid.At(1, 0), Empty);
}

TEST_F(PatternFileTest, FailedSaveKeepsTheOldFileAndSaysWhy)
{
    const QString path = PathOf("kept.pat");
    WriteAll(path, "old contents");
    PatternGrid.At(1, 1) = Cdrv;
    const PatternGridData before = PatternGrid;

    // Writing stops after 100 bytes, half-way through the file.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ at its default action, going over the limit would end the process; now that it
    // is ignored, the write fails with an error that the save can report.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. A process without privileges could not raise the hard limit
    // again.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    ChooseFile(path);
    form->Button2->click();
    // The limit holds for the whole process, so it is lifted before the checks, where a failed
    // ASSERT would leave the test early.
    setrlimit(RLIMIT_FSIZE, &old);

    // The save failed part of the way through, yet the old bytes are intact, so the new contents
    // must not be written straight over the old file.
    EXPECT_EQ(ReadAll(path), "old contents");
    EXPECT_EQ(PatternGrid, before);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("The pattern could not be saved"))
        << messages[0].toStdString();
    // No half-written or temporary file may stay beside the kept one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "kept.pat" });
}

// Places a save cannot write to: the message says so, nothing else changes.
TEST_F(PatternFileTest, SaveWhereNoFileCanBeWrittenSaysWhyAndChangesNothing)
{
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        { "DirectoryInItsPlace", PathOf("taken.pat") },
        { "MissingFolder", PathOf("no/such/folder/x.pat") },
    };
    // A folder with the name of the file, so the path exists but cannot be written as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.pat"));
    PatternGrid.At(2, 2) = GND;
    const PatternGridData before = PatternGrid;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages collect over the whole test, so they are emptied for each case to count one
        // per save.
        messages.clear();
        WhenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            // The dialog itself would refuse these; the save must still be safe
            // when the place changes after the choice.
            TypeFileName(dialog, c.path);
            // Naming the base class turns off the virtual call: the dialog closes as accepted
            // without QFileDialog's own checks, which would keep it open for these paths.
            static_cast<QDialog*>(dialog)->QDialog::accept();
        });
        form->Button2->click();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("The pattern could not be saved"))
            << messages[0].toStdString();
        EXPECT_EQ(PatternGrid, before);
    }
    EXPECT_TRUE(QFileInfo(PathOf("taken.pat")).isDir());
}

// A named pipe passes the dialog as an existing file; opening it must
// neither block the window nor read anything.
TEST_F(PatternFileTest, LoadingANamedPipeShowsFileNotFound)
{
    const QString pipe = PathOf("pipe.pat");
    // An ordinary open for reading on a pipe waits until some process opens it for writing. None
    // does here, so a load that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    PatternGrid.At(0, 0) = GND;
    ChooseFile(pipe);
    form->Button3->click();

    EXPECT_EQ(messages, QStringList { "File Not Found." });
    EXPECT_EQ(PatternGrid.At(0, 0), GND);
}
