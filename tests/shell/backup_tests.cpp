/*
 * Drives the backup and restore menu entries of a signed-in main window through a scripted dialog
 * host, then checks both the database files on disk and the messages shown. Each helper first
 * clears the script, then queues the file answer (and, for a restore, the Yes/No reply), then
 * triggers the menu entry by name, so the dialogs recorded for one action start at index 0. The
 * tests cover a full round trip, a declined restore, a backup whose head carries the marker,
 * unusable restore files, backup targets that cannot be written, repair of a damaged database, and
 * the rights each entry needs.
 */
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "nav_fixture.h"
#include "platform/jet/jet.h"

namespace {

// Reads every userId from `c` in ascending order; an empty table gives an empty list. It takes the
// connection as a parameter so it can read either the live database or a kept copy opened
// separately.
QStringList userIds(jet::Connection& c)
{
    jet::Dataset ds(&c);
    ds.setSql(QStringLiteral("select userId from userinfo order by userId"));
    ds.open();
    QStringList ids;
    for (ds.first(); !ds.eof(); ds.next())
        ids << ds.fieldByName(QStringLiteral("userId")).asString();
    return ids;
}

class Backup : public NavTest {
protected:
    // Builds a path inside the fixture's directory `dir`, where the tests put their backups and
    // picked files.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QStringList keptCopies() const
    {
        // A restore keeps the previous database under a name matching dbOffice.db.bak-* in the
        // same directory; only regular files are counted.
        return QDir(dir.path()).entryList({QStringLiteral("dbOffice.db.bak-*")}, QDir::Files);
    }
    void removeUser(const QString& id)
    {
        // Deletes through the live connection with a bound parameter, so no page or message is
        // involved.
        Frmdataconn->adoConn.execute(QStringLiteral("delete from userinfo where userId=?"), {id});
    }
    // Backs up to `file` through the menu entry; true on the success message.
    bool backupTo(const QString& file)
    {
        // Clearing first drops earlier answers and recorded dialogs, so messages() afterwards
        // holds only what this backup showed.
        script->clear();
        script->answerFile(file);
        use("NSJBF");
        // Any extra or different message, such as a failure text, makes the result false.
        return messages() == QStringList{QStringLiteral("数据备份成功！")};
    }
    void restoreFrom(const QString& file, forms::Reply confirm = forms::Reply::Yes)
    {
        script->clear();
        script->answerFile(file);
        // Answers are consumed in dialog order: the open-file dialog takes `file`, then the Yes/No
        // question takes `confirm`.
        script->answer(confirm);
        use("NSJHY");
    }
    // A plain SQLite file with the given tables.
    static void makeDatabase(const QString& file, const QStringList& tables)
    {
        // Each name in `tables` becomes a table with one integer column. The connection is closed
        // before returning, so the file is not held open when a restore reads it.
        jet::Connection c;
        c.setDatabaseName(file);
        c.open(true);
        for (const QString& t : tables)
            c.execute(QStringLiteral("create table %1 (id integer)").arg(t));
        c.close();
    }
};

TEST_F(Backup, RestoreBringsBackTheDataOfTheBackup)
{
    signIn(QStringLiteral("超级用户"));
    addUser(QStringLiteral("keep"), QStringLiteral("p"), QStringLiteral("甲"));
    ASSERT_TRUE(backupTo(path("saved")));  // the suffix is added
    EXPECT_EQ(script->shown()[0].kind, forms::DialogKind::SaveFile);
    EXPECT_EQ(script->shown()[0].filter, QStringLiteral("数据库文件 (*.db)"));
    EXPECT_TRUE(readAll(path("saved.db")).startsWith(JetHeaderStart));

    addUser(QStringLiteral("later"), QStringLiteral("p"), QStringLiteral("乙"));
    removeUser(QStringLiteral("keep"));
    restoreFrom(path("saved.db"));
    // The three dialogs are the file chooser, the confirmation and the result message; the result
    // message also names the kept copy, which is checked further down.
    ASSERT_EQ(script->shown().size(), 3);
    EXPECT_EQ(script->shown()[0].kind, forms::DialogKind::OpenFile);
    EXPECT_EQ(script->shown()[1].kind, forms::DialogKind::YesNo);
    EXPECT_TRUE(script->shown()[2].text.startsWith(QStringLiteral("数据还原成功！")));
    EXPECT_TRUE(script->shown()[2].text.contains(QStringLiteral("请重新登录")));

    // The program has ended: the database is closed and carries its marker.
    EXPECT_FALSE(Frmdataconn->adoConn.connected());
    // After the restore the database file starts with DatabaseFileMarker instead of the plain
    // header, and it is reopened before its users are read.
    EXPECT_TRUE(readAll(DatabaseFilePath()).startsWith(DatabaseFileMarker));
    OpenDatabase();
    // Only keep is left, as at backup time: later, added after the backup, is gone, and the
    // removed keep is back.
    EXPECT_EQ(userIds(Frmdataconn->adoConn), QStringList{QStringLiteral("keep")});

    // What was there before the restore is kept beside the database.
    const QStringList kept = keptCopies();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(script->shown()[2].text.contains(kept[0]));
    // The kept copy holds the state just before the restore, so it has later and no keep.
    jet::Connection before;
    before.setDatabaseName(dir.filePath(kept[0]));
    before.open();
    EXPECT_EQ(userIds(before), QStringList{QStringLiteral("later")});
}

TEST_F(Backup, RestoreNotConfirmedChangesNothing)
{
    signIn(QStringLiteral("超级用户"));
    addUser(QStringLiteral("keep"), QStringLiteral("p"), QStringLiteral("甲"));
    ASSERT_TRUE(backupTo(path("saved.db")));
    addUser(QStringLiteral("later"), QStringLiteral("p"), QStringLiteral("乙"));

    // With No, only the chooser and the question appear, the connection stays open, and nothing is
    // replaced or kept.
    restoreFrom(path("saved.db"), forms::Reply::No);
    ASSERT_EQ(script->shown().size(), 2);
    EXPECT_EQ(script->shown()[1].kind, forms::DialogKind::YesNo);
    EXPECT_TRUE(Frmdataconn->adoConn.connected());
    EXPECT_EQ(userIds(Frmdataconn->adoConn), (QStringList{QStringLiteral("keep"), QStringLiteral("later")}));
    EXPECT_TRUE(keptCopies().isEmpty());
}

TEST_F(Backup, MarkedFileIsReadThroughACopyAndLeftAsItWas)
{
    signIn(QStringLiteral("超级用户"));
    addUser(QStringLiteral("keep"), QStringLiteral("p"), QStringLiteral("甲"));
    ASSERT_TRUE(backupTo(path("saved.db")));
    addUser(QStringLiteral("later"), QStringLiteral("p"), QStringLiteral("乙"));

    // A shop database as it lies between runs.
    QByteArray bytes = readAll(path("saved.db"));
    // Overwriting the first DatabaseFileMarker.size() bytes in place keeps the file length and the
    // rest of the content.
    bytes.replace(0, DatabaseFileMarker.size(), DatabaseFileMarker);
    writeAll(path("saved.db"), bytes);

    restoreFrom(path("saved.db"));
    ASSERT_EQ(script->shown().size(), 3);
    EXPECT_TRUE(script->shown()[2].text.startsWith(QStringLiteral("数据还原成功！"))) << script->shown()[2].text.toStdString();
    // The restore must read the picked file without writing to it, so its bytes, marker included,
    // are exactly as written above.
    EXPECT_EQ(readAll(path("saved.db")), bytes);
    OpenDatabase();
    EXPECT_EQ(userIds(Frmdataconn->adoConn), QStringList{QStringLiteral("keep")});
}

TEST_F(Backup, BadRestoreFileChangesNothingAndSaysWhy)
{
    signIn(QStringLiteral("超级用户"));
    addUser(QStringLiteral("keep"), QStringLiteral("p"), QStringLiteral("甲"));

    // 8192 bytes of a fixed pattern, each value between 0 and 250, so the file is the same on
    // every run; damaged.db puts the valid header in front of the same bytes.
    QByteArray noise(8192, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    writeAll(path("noise.db"), noise);
    writeAll(path("damaged.db"), JetHeaderStart + noise);
    makeDatabase(path("other.db"), {QStringLiteral("t")});
    makeDatabase(path("partial.db"), {QStringLiteral("userinfo"), QStringLiteral("YPCK")});

    struct Case {
        QString file;
        const char* reason;
    };
    // For each file, the failure message must begin with 数据还原失败： followed by the reason. The files
    // are: noise only, a header followed by noise, a database with none of the needed tables, one
    // missing only ypRk, a path with no file, and the live database itself.
    const Case cases[] = {
        {path("noise.db"), "所选文件不是数据库文件"},
        {path("damaged.db"), "所选文件不是可用的数据库文件"},
        {path("other.db"), "所选文件不是本程序的数据库文件（缺少表：userinfo、ypck、ypRk）"},
        {path("partial.db"), "所选文件不是本程序的数据库文件（缺少表：ypRk）"},
        {path("missing.db"), "所选文件不存在"},
        {DatabaseFilePath(), "所选文件就是正在使用的数据库文件"},
    };
    for (const Case& c : cases) {
        // Read before the restore so the file can be compared afterwards; the file picked must
        // stay byte for byte as it was.
        const QByteArray picked = readAll(c.file);
        restoreFrom(c.file);
        ASSERT_EQ(script->shown().size(), 3) << c.reason;
        const QString text = script->shown()[2].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("数据还原失败：") + QString::fromUtf8(c.reason))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("当前数据没有改变。"))) << text.toStdString();
        EXPECT_TRUE(Frmdataconn->adoConn.connected()) << c.reason;
        EXPECT_EQ(userIds(Frmdataconn->adoConn), QStringList{QStringLiteral("keep")}) << c.reason;
        // The live database is left out of the byte check; its content is checked through the
        // users above.
        if (c.file != DatabaseFilePath()) {
            EXPECT_EQ(readAll(c.file), picked) << c.reason;
        }
    }
    // None of the failed cases leaves a kept copy behind.
    EXPECT_TRUE(keptCopies().isEmpty());
}

TEST_F(Backup, BackupThatCannotBeWrittenIsReported)
{
    signIn(QStringLiteral("超级用户"));
    const QByteArray current = readAll(DatabaseFilePath());
    // The folder does not exist, so the message carries the SQLite error text and no file is
    // created.
    EXPECT_FALSE(backupTo(path("no-such-folder/saved.db")));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("数据备份失败：无法打开或创建数据库文件（unable to open database file）")});
    EXPECT_FALSE(QFile::exists(path("no-such-folder/saved.db")));

    EXPECT_FALSE(backupTo(DatabaseFilePath()));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("数据备份失败：不能把备份写到正在使用的数据库文件上")});
    EXPECT_EQ(readAll(DatabaseFilePath()), current);
}

// A page of the shop's file is damaged: the start says so and writes nothing more,
// the super user still signs in, and a backup put back makes the shop whole.
TEST_F(Backup, ADamagedDatabaseIsPutRightFromABackup)
{
    signIn(QStringLiteral("超级用户"));
    addUser(QStringLiteral("keep"), QStringLiteral("p"), QStringLiteral("甲"));
    jet::Connection& db = Frmdataconn->adoConn;
    db.execute(QStringLiteral("insert into ypck (商品名称,出库数量) values ('笔',1)"));
    ASSERT_TRUE(backupTo(path("saved.db")));
    jet::Dataset q(&db);
    // rootpage is the 1-based page number at which the ypck table starts in the file.
    q.setSql(QStringLiteral("select rootpage from sqlite_master where name='ypck'"));
    q.open();
    const int page = int(q.field(0).asInteger());
    q.close();
    // The main window and login form are closed and the data module freed, so the file is no
    // longer open while its bytes are changed.
    delete Frm_shopmanage;
    frmjxclogin->FormClose();
    delete frmjxclogin;
    FreeDataModule();

    QByteArray damaged = readAll(DatabaseFilePath());
    ASSERT_GT(page, 1);
    // With 4096-byte pages, page p starts at (p - 1) * 4096; for page 3 that is byte 8192, and
    // that whole page becomes 0x55 bytes. The assertion above keeps page 1, which holds the file
    // header, intact.
    damaged.replace((page - 1) * 4096, 4096, QByteArray(4096, '\x55'));
    writeAll(DatabaseFilePath(), damaged);

    script->clear();
    // Starting again finds the damage and shows the single message below, which names the file and
    // points to 数据还原.
    login();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("数据库文件“%1”已损坏（database disk image is malformed）。\n"
                                                     "为保护其中的数据，程序不再向它写入任何内容。"
                                                     "请登录后用“数据管理”菜单中的“数据还原”从备份恢复。")
                                          .arg(DatabaseFilePath())});
    ASSERT_TRUE(frmjxclogin->databaseReady());
    // The user box is still filled from the damaged file.
    EXPECT_EQ(frmjxclogin->Com_user->count(), 2);
    script->clear();
    // Signing in with entry 0 and an empty password must open the main window and show nothing.
    frmjxclogin->Com_user->setCurrentIndex(0);
    QTest::keyClick(frmjxclogin->Edit_Password, Qt::Key_Return);
    ASSERT_NE(Frm_shopmanage, nullptr);
    EXPECT_EQ(messages(), QStringList{});
    // Everything after the first 16 bytes must match the damaged bytes, so neither the start nor
    // the sign-in wrote to the damaged file.
    EXPECT_EQ(readAll(DatabaseFilePath()).mid(16), damaged.mid(16));

    restoreFrom(path("saved.db"));
    ASSERT_EQ(messages().size(), 2) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages()[1].startsWith(QStringLiteral("数据还原成功！"))) << messages()[1].toStdString();
    // Freeing the module and starting the database again reads the restored file as a new run
    // would.
    FreeDataModule();
    StartDatabase();
    EXPECT_EQ(userIds(Frmdataconn->adoConn), QStringList{QStringLiteral("keep")});
    jet::Dataset sales(&Frmdataconn->adoConn);
    sales.setSql(QStringLiteral("select 商品名称 from ypck"));
    sales.open();
    EXPECT_EQ(sales.recordCount(), 1);
    // No damage is recorded after the restart, and a write is then made to a table the test did
    // not touch before.
    EXPECT_TRUE(DatabaseDamage().isEmpty());
    Frmdataconn->adoConn.execute(QStringLiteral("insert into hkjl (bz) values ('after')"));
}

TEST_F(Backup, BackupAndRestoreNeedTheirRights)
{
    // These rights leave out Sjbfright and Sjhyright, so both entries must be refused.
    signInWith({QStringLiteral("rkright"), QStringLiteral("ckright"), QStringLiteral("yhright"),
                QStringLiteral("Zxsjright")});
    for (const char* entry : {"NSJBF", "NSJHY"}) {
        script->clear();
        script->answerFile(path("saved.db"));
        use(entry);
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral("对不起，您无此权限")});
        EXPECT_EQ(script->shown()[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(script->pendingFiles(), 1);  // no file dialog was opened
        QString unused;
        // Takes the queued file that was never used, so it cannot answer a later dialog.
        script->takeFile(&unused);
    }
    EXPECT_FALSE(QFile::exists(path("saved.db")));
    delete Frm_shopmanage;

    // A user with only the two data rights can both back up and restore.
    signInWith({QStringLiteral("Sjbfright"), QStringLiteral("Sjhyright")});
    EXPECT_TRUE(backupTo(path("saved.db")));
    restoreFrom(path("saved.db"));
    EXPECT_TRUE(messages().value(1).startsWith(QStringLiteral("数据还原成功！")));
}

}  // namespace
