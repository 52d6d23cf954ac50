// The application object: the exception box and start-up under it.
#include "toolkit/application.h"
#include "toolkit/message_box.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

// Both strings are UTF-8 bytes; the test decodes them with fromUtf8 before comparing, so accented
// endings are compared as characters.
struct TextCase {
    const char* message;
    const char* shown;
};

class ExceptionBoxTextTest : public testing::TestWithParam<TextCase> { };

// Receives events and throws from its handler, as a faulty event handler.
class ThrowingObject : public QObject {
public:
    int handled = 0;
    bool event(QEvent* e) override
    {
        // Other events keep QObject's own handling; only the posted User events throw.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Counted before the throw, so a delivery that fails still shows in the total.
        ++handled;
        throw std::runtime_error("handler failed");
    }
};

class RecordingBoxes : public testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        old_ = SetExceptionBoxHandler([this](const QString& t) { shown << t; });
    }
    void TearDown() override { SetExceptionBoxHandler(old_); }
    QStringList shown;

private:
    BoxHandler old_;
};

} // namespace

TEST_P(ExceptionBoxTextTest, AppendsAFullStopOnlyAfterCharactersSortingAfterIt)
{
    EXPECT_EQ(ExceptionBoxText(QString::fromUtf8(GetParam().message)),
        QString::fromUtf8(GetParam().shown));
}

// The last character decides: '-' (0x2D) is just below '.' (0x2E), so "a-" stays as it is, while
// '/' (0x2F) is just above and "path/" becomes "path/.". An empty message has no last character
// and stays empty.
INSTANTIATE_TEST_SUITE_P(Messages, ExceptionBoxTextTest,
    testing::Values(TextCase { "Out of memory", "Out of memory." }, TextCase { "Done.", "Done." },
        TextCase { "Really!", "Really!" }, // '!' sorts before '.'
        TextCase { "in 2", "in 2." }, TextCase { "a-", "a-" }, TextCase { "path/", "path/." },
        TextCase { "", "" }, TextCase { "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9." }));

TEST_F(RecordingBoxes, ExceptionInAHandlerIsShownAndTheLoopGoesOn)
{
    ThrowingObject target;
    // postEvent takes ownership of the event, hence the plain new. Two are queued so that the
    // second shows whether delivery survives the first throw.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    ProcessMessages();

    EXPECT_EQ(target.handled, 2);
    EXPECT_EQ(shown, QStringList({ "handler failed.", "handler failed." }));
}

// Out of memory in a handler (the window's Start Cal builds its charges on
// the window's thread) reads as quorvane-calc says it, not "std::bad_alloc".
TEST_F(RecordingBoxes, OutOfMemoryInAHandlerIsSaidAsTheCommandLineSaysIt)
{
    class OutOfMemory : public QObject {
    public:
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            // Leaves event() as a bad_alloc, so the text shown cannot come from a message given
            // here.
            throw std::bad_alloc();
        }
    } target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    ProcessMessages();
    EXPECT_EQ(shown, QStringList { "out of memory." });
}

TEST_F(RecordingBoxes, ExceptionEscapingStartUpIsShownAndEndsNormally)
{
    bool afterThrow = false;
    const int code = RunGuarded([&] {
        throw std::runtime_error("cannot create the window");
        afterThrow = true;
    });
    // The exception is reported through the box alone; the exit code stays 0.
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(afterThrow);
    EXPECT_EQ(shown, QStringList { "cannot create the window." });
}
