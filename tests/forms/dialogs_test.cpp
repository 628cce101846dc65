/*
 * Exercises the forms dialog helpers in two modes. While a DialogScript object lives, messages,
 * questions and file dialogs open no window: each call is recorded as a ShownDialog, questions
 * take queued replies or file names, and an empty queue falls back to No, Cancel or an empty name.
 * An inner script takes over until it is destroyed. Without a script, RealBoxTest lets the real
 * modal boxes appear, and a polling timer reads and presses their buttons from inside the box's
 * own event loop. The last test ends the session while a box is open and checks that it, and any
 * later box, returns unanswered.
 */
#include "platform/forms/dialogs.h"
#include <QApplication>

#include "tests/common/testapp.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using forms::DialogKind;
using forms::Reply;

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApp<QApplication>();
        // Empty captions fall back to this name, as the expected shownCaption values show, so the
        // tests can compare against a fixed string.
        QCoreApplication::setApplicationName(QStringLiteral("Corrandel"));
    }
};

TEST_F(DialogsTest, ScriptRecordsEveryMessageWithItsCaption)
{
    struct Case {
        std::function<void(const QString&, const QString&)> show;
        DialogKind kind;
        const char* caption;
        const char* shownCaption;
    };
    // Each case pairs a helper with the kind it must record; an empty caption must be recorded as
    // the application name.
    const Case cases[] = {
        {[](auto& t, auto& c) { forms::showMessage(t, c); }, DialogKind::Message, "", "Corrandel"},
        {[](auto& t, auto& c) { forms::showMessage(t, c); }, DialogKind::Message, "运行", "运行"},
        {[](auto& t, auto& c) { forms::showInfo(t, c); }, DialogKind::Info, "提示", "提示"},
        {[](auto& t, auto& c) { forms::showWarning(t, c); }, DialogKind::Warning, "", "Corrandel"},
        {[](auto& t, auto& c) { forms::showError(t, c); }, DialogKind::Error, "错误", "错误"},
    };
    // Constructed before the calls, so they are recorded instead of opening real boxes; it stays
    // in force until the end of the test.
    forms::DialogScript script;
    int n = 0;
    for (const Case& c : cases)
        c.show(QStringLiteral("第%1条").arg(++n), QString::fromUtf8(c.caption));
    ASSERT_EQ(script.shown().size(), std::size(cases));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const forms::ShownDialog& d = script.shown()[i];
        EXPECT_EQ(d.kind, cases[i].kind) << i;
        EXPECT_EQ(d.caption, QString::fromUtf8(cases[i].shownCaption)) << i;
        EXPECT_EQ(d.text, QStringLiteral("第%1条").arg(i + 1)) << i;
    }
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("第1条"), QStringLiteral("第2条"), QStringLiteral("第3条"),
                                           QStringLiteral("第4条"), QStringLiteral("第5条")}));
}

TEST_F(DialogsTest, QuestionsTakeTheQueuedAnswersInOrder)
{
    forms::DialogScript script;
    // Four replies queued in order; each question takes the next one, whatever its kind.
    script.answer(Reply::Yes);
    script.answer(Reply::No);
    script.answer(Reply::Cancel);
    script.answer(Reply::No);
    EXPECT_TRUE(forms::askYesNo(QStringLiteral("您确定要删除这条记录吗？！"), QStringLiteral("提示")));
    EXPECT_FALSE(forms::askYesNo(QStringLiteral("再问一次")));
    // Cancel reaches askYesNoCancel as Cancel, while askYesNo counts a queued Cancel as No.
    EXPECT_EQ(forms::askYesNoCancel(QStringLiteral("保存吗？")), Reply::Cancel);
    EXPECT_EQ(forms::askYesNoCancel(QStringLiteral("真的？")), Reply::No);
    // Zero pending shows that each question consumed exactly one reply.
    EXPECT_EQ(script.pendingReplies(), 0);
    ASSERT_EQ(script.shown().size(), 4);
    EXPECT_EQ(script.shown()[0].kind, DialogKind::YesNo);
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("您确定要删除这条记录吗？！"));
    EXPECT_EQ(script.shown()[0].answer, QStringLiteral("yes"));
    EXPECT_EQ(script.shown()[1].caption, QStringLiteral("Corrandel"));
    EXPECT_EQ(script.shown()[2].kind, DialogKind::YesNoCancel);
    EXPECT_EQ(script.shown()[2].answer, QStringLiteral("cancel"));
    EXPECT_EQ(script.shown()[3].answer, QStringLiteral("no"));
    for (const auto& d : script.shown())
        EXPECT_TRUE(d.scripted);
}

TEST_F(DialogsTest, UnscriptedQuestionsAnswerNoOrCancelAndAreRecorded)
{
    forms::DialogScript script;
    // No replies are queued: askYesNo gives false, askYesNoCancel gives Cancel and the open dialog
    // gives an empty name, and each is still recorded with scripted false.
    EXPECT_FALSE(forms::askYesNo(QStringLiteral("删除？")));
    EXPECT_EQ(forms::askYesNoCancel(QStringLiteral("保存？")), Reply::Cancel);
    EXPECT_TRUE(forms::getOpenFileName(QStringLiteral("打开")).isEmpty());
    ASSERT_EQ(script.shown().size(), 3);
    for (const auto& d : script.shown())
        EXPECT_FALSE(d.scripted);
    EXPECT_EQ(script.shown()[0].answer, QStringLiteral("no"));
    EXPECT_EQ(script.shown()[1].answer, QStringLiteral("cancel"));
}

TEST_F(DialogsTest, CancelQueuedForAYesNoQuestionMeansNo)
{
    forms::DialogScript script;
    script.answer(Reply::Cancel);
    EXPECT_FALSE(forms::askYesNo(QStringLiteral("删除？")));
    // value(0) returns a default ShownDialog if nothing was recorded, so the check fails instead
    // of indexing out of range.
    EXPECT_EQ(script.shown().value(0).answer, QStringLiteral("no"));
}

TEST_F(DialogsTest, FileDialogsTakeQueuedNames)
{
    forms::DialogScript script;
    script.answerFile(QStringLiteral("/data/备份.db"));
    // An empty name is a queued answer too: it stands for a cancelled dialog and still marks its
    // record as scripted.
    script.answerFile(QString());
    EXPECT_EQ(forms::getSaveFileName(QStringLiteral("备份"), QStringLiteral("/data"), QStringLiteral("数据库文件 (*.db)")),
              QStringLiteral("/data/备份.db"));
    EXPECT_TRUE(forms::getOpenFileName(QStringLiteral("还原"), QStringLiteral("/data"), QStringLiteral("数据库文件 (*.db)"))
                    .isEmpty());
    ASSERT_EQ(script.shown().size(), 2);
    const auto& save = script.shown()[0];
    EXPECT_EQ(save.kind, DialogKind::SaveFile);
    EXPECT_EQ(save.caption, QStringLiteral("备份"));
    // File dialogs record their start directory in text and their filter in filter.
    EXPECT_EQ(save.text, QStringLiteral("/data"));
    EXPECT_EQ(save.filter, QStringLiteral("数据库文件 (*.db)"));
    EXPECT_TRUE(save.scripted);
    EXPECT_EQ(script.shown()[1].kind, DialogKind::OpenFile);
    EXPECT_TRUE(script.shown()[1].scripted);
    EXPECT_EQ(script.pendingFiles(), 0);
}

TEST_F(DialogsTest, UncaughtErrorsGoToTheStandardErrorBox)
{
    forms::DialogScript script;
    // The exception's what() text becomes the box text, as the texts() check below shows.
    forms::showException(std::runtime_error("磁盘已满"));
    forms::showErrorText(QStringLiteral("数据库打开出错!"));
    ASSERT_EQ(script.shown().size(), 2);
    for (const auto& d : script.shown()) {
        EXPECT_EQ(d.kind, DialogKind::ErrorBox);
        EXPECT_EQ(d.caption, QStringLiteral("Corrandel"));
    }
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("磁盘已满"), QStringLiteral("数据库打开出错!")}));
}

TEST_F(DialogsTest, InnerScriptHandsBackToTheOuterOne)
{
    forms::DialogScript outer;
    {
        // While inner exists it receives the dialogs; destroying it hands them back to outer,
        // which sees none of inner's.
        forms::DialogScript inner;
        forms::showMessage(QStringLiteral("inner"));
        EXPECT_EQ(inner.texts(), QStringList{QStringLiteral("inner")});
    }
    forms::showMessage(QStringLiteral("outer"));
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("outer")});
}

// Runs the event loop until the condition holds or five seconds have passed.
bool waitUntil(const std::function<bool()>& condition)
{
    // The condition is tested before the deadline, so one already true returns at once. Each pass
    // processes events for up to 20 ms and then sleeps 5 ms; after 5000 ms the wait gives up with
    // false.
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(5);
    }
    return true;
}

// Without a script the real modal boxes appear; a timer plays the user.
class RealBoxTest : public DialogsTest {
protected:
    // Filled by the timer in pressWhenShown while the box is open, so they can be checked after
    // the blocking call has returned.
    QStringList buttonTexts;
    Qt::TextFormat format = Qt::AutoText;
    QString caption;

    // Presses the button with the given text on the next modal message box.
    void pressWhenShown(const QString& button)
    {
        // The box's exec blocks the caller, so the press comes from this timer. It fires inside
        // the box's event loop every 10 ms until a modal QMessageBox is active; it has no parent
        // and deletes itself once it has acted.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->stop();
            timer->deleteLater();
            buttonTexts.clear();
            for (QAbstractButton* b : box->buttons())
                buttonTexts.append(b->text());
            // Sorted so the comparison does not depend on the order in which the style lays out
            // the buttons.
            buttonTexts.sort();
            format = box->textFormat();
            caption = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) {
                    b->click();
                    return;
                }
            // No button carries that text: the box is rejected so the test does not wait forever.
            box->reject();
        });
        timer->start();
    }
};

TEST_F(RealBoxTest, ButtonsCarryChineseTexts)
{
    pressWhenShown(QStringLiteral("确定"));
    forms::showMessage(QStringLiteral("<b>不是格式</b>"));
    EXPECT_EQ(buttonTexts, QStringList{QStringLiteral("确定")});
    // PlainText means the markup in the message is shown literally, not rendered.
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(caption, QStringLiteral("Corrandel"));

    pressWhenShown(QStringLiteral("否"));
    EXPECT_FALSE(forms::askYesNo(QStringLiteral("删除？"), QStringLiteral("提示")));
    EXPECT_EQ(buttonTexts, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
    EXPECT_EQ(caption, QStringLiteral("提示"));

    pressWhenShown(QStringLiteral("是"));
    EXPECT_TRUE(forms::askYesNo(QStringLiteral("删除？")));

    pressWhenShown(QStringLiteral("取消"));
    EXPECT_EQ(forms::askYesNoCancel(QStringLiteral("保存？")), Reply::Cancel);
    EXPECT_EQ(buttonTexts, (QStringList{QStringLiteral("取消"), QStringLiteral("否"), QStringLiteral("是")}));
}

TEST_F(RealBoxTest, FocusReturnsToTheWidgetThatHadIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    second->setFocus();
    // Focus changes arrive through events, so the test waits for them instead of reading hasFocus
    // at once.
    ASSERT_TRUE(waitUntil([&] { return second->hasFocus(); }));

    pressWhenShown(QStringLiteral("确定"));
    forms::showWarning(QStringLiteral("单价不能为空"), QStringLiteral("提示"));
    EXPECT_EQ(buttonTexts, QStringList{QStringLiteral("确定")});
    // The box takes focus while it is open; after it closes, focus must come back to the second
    // line edit, again only after events.
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == second; }));
}

// A window whose close asks first, as an editor with unsaved changes does.
class AskingDialog : public QDialog {
public:
    // Returning on Cancel keeps the window open, and an unanswered question returns Cancel; the
    // session test below still expects exec to end with Rejected.
    void reject() override
    {
        if (forms::askYesNoCancel(QStringLiteral("报表已修改，是否保存？")) == Reply::Cancel)
            return;
        QDialog::reject();
    }
};

// A session's end closes whatever box or modal window is open, unanswered, and
// from then on a box waits for nobody: it returns at once without a window.
TEST_F(RealBoxTest, SessionEndClosesTheOpenBoxAndNoLaterBoxWaits)
{
    const struct {
        const char* name;
        std::function<QString()> show;
        QString unanswered;
        bool box;  // one of the dialogs' own boxes (a window of a program's own runs on its own)
    } cases[] = {
        {"message", [] { forms::showError(QStringLiteral("磁盘已满")); return QStringLiteral("returned"); },
         QStringLiteral("returned"), true},
        {"question", [] { return QString::fromLatin1(forms::askYesNo(QStringLiteral("删除？")) ? "yes" : "no"); },
         QStringLiteral("no"), true},
        {"three answers",
         [] { return QString::number(int(forms::askYesNoCancel(QStringLiteral("保存？")))); },
         QString::number(int(Reply::Cancel)), true},
        {"file", [] { return forms::getOpenFileName(QStringLiteral("打开")); }, QString(), true},
        {"window asking on close",
         [] {
             AskingDialog d;
             return QString::number(d.exec());
         },
         QString::number(QDialog::Rejected), false},
    };
    // Fails the test instead of hanging it: a window nobody closed is closed.
    bool watchdogClosed = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Single-shot safety net: any modal dialog still open after 20 s is rejected and flagged, so a
    // hang shows up as a failed expectation. QMessageBox derives from QDialog, so the boxes are
    // covered too.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            watchdogClosed = true;
            d->done(QDialog::Rejected);
        }
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        watchdogClosed = false;
        QTimer endOnShow;
        // Polls every 5 ms. Once a modal widget is up, it stops itself and ends the session from
        // inside that window's event loop, which must make the blocked call return its unanswered
        // value.
        QObject::connect(&endOnShow, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget()) {
                endOnShow.stop();
                forms::setSessionEnded(true);
                forms::closeModalWindows();
            }
        });
        endOnShow.start(5);
        watchdog.start(20000);
        // show() returns only once the window is gone, and the watchdog must not have been the one
        // that closed it.
        EXPECT_EQ(c.show(), c.unanswered);
        EXPECT_FALSE(watchdogClosed);
        EXPECT_TRUE(forms::sessionEnded());

        // With the session still ended, a second call must return the same value at once.
        if (c.box) {
            bool shownAfter = false;
            QTimer spy;
            // An interval of 0 fires on every pass of any event loop, so a box that appeared even
            // briefly would be seen.
            QObject::connect(&spy, &QTimer::timeout, [&] {
                shownAfter = shownAfter || QApplication::activeModalWidget();
            });
            spy.start(0);
            watchdog.start(20000);
            EXPECT_EQ(c.show(), c.unanswered);
            EXPECT_FALSE(shownAfter);
            EXPECT_FALSE(watchdogClosed);
        }
        // Reset so that the next case opens a real box again.
        forms::setSessionEnded(false);
    }
}

}  // namespace
