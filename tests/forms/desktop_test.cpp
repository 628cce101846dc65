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
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    EXPECT_FALSE(forms::openDocument(dir.filePath(QStringLiteral("missing.chm"))));
    EXPECT_TRUE(catcher.urls.isEmpty());
    EXPECT_TRUE(forms::openDocument(help));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), help);
}

}  // namespace

#include "desktop_test.moc"
