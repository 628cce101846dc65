/*
 * Checks two desktop helpers with a catcher object standing in for the desktop's file handler, so
 * nothing really opens. openDocument passes an existing file on as a file URL and refuses a
 * missing one. documentName builds a file name from a report title and a day.
 */
#include "platform/forms/desktop.h"
#include <QApplication>

#include "tests/common/testapp.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes the file URLs the desktop would have opened.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

TEST(OpenDocument, OpensAnExistingFileOnlyByItsFullPath)
{
    ensureTestApp<QApplication>();
    QTemporaryDir dir;
    const QString help = dir.filePath(QStringLiteral("帮助 手册.html"));
    QFile f(help);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    UrlCatcher catcher;
    // While registered, file URLs passed to QDesktopServices go to catcher.open instead of the
    // desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    EXPECT_FALSE(forms::openDocument(dir.filePath(QStringLiteral("missing.chm"))));
    EXPECT_TRUE(catcher.urls.isEmpty());
    EXPECT_TRUE(forms::openDocument(help));
    // Unset before the ASSERT below, which would return early and leave the handler registered.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), help);
}

}  // namespace

#include "desktop_test.moc"

TEST(DocumentName, TitleAndDayWithoutCharactersAFileNameCannotHold)
{
    const QDate day(2026, 3, 5);
    const struct {
        const char* title;
        const char* want;
    } cases[] = {
        {"销售出货报表", "销售出货报表2026-03-05"},
        {"  客户欠款 ", "客户欠款2026-03-05"},
        {"1/2季度:提成*?", "1_2季度_提成__2026-03-05"},
        {"两行\n标题", "两行_标题2026-03-05"},
        {"", "打印2026-03-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms::documentName(QString::fromUtf8(c.title), day, QStringLiteral("打印")), QString::fromUtf8(c.want))
            << c.title;
}
