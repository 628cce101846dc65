// Shared fixture of the database tests: a fresh program folder per test, the data
// module, and small helpers to read files and tables.
#pragma once

#include "db/dataconn.h"
#include "platform/jet/jet.h"
#include "platform/os/filestart.h"
#include "platform/os/paths.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        os::setProgramFolder(dir.path());
        CreateDataModule();
    }
    void TearDown() override
    {
        os::setRewriteFaultHook(nullptr);
        setCreateHook(nullptr);
        FreeDataModule();
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString dbPath() const { return path(QStringLiteral("dbOffice.db")); }
    QString tempPath() const { return path(QStringLiteral("temp.db")); }

    static QByteArray readAll(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeAll(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    jet::Connection& db() { return Frmdataconn->adoConn; }

    // Every row of a query, one text per row ("NULL" for a NULL field).
    QStringList rows(const QString& sql, const QVariantList& params = {})
    {
        jet::Dataset q(&db());
        q.setSql(sql, params);
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c)
                cells << (q.isNull(r, c) ? QStringLiteral("NULL") : q.text(r, c));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // A new SQLite file built from statements, left as a crashed run leaves it
    // (header at the start) or marked as a clean exit leaves it.
    void buildFile(const QString& p, const QStringList& statements, bool marked = true)
    {
        {
            jet::Connection c;
            c.setDatabaseName(p);
            c.open(true);
            for (const QString& s : statements)
                c.execute(s);
        }
        if (marked) {
            ASSERT_TRUE(MarkDatabaseFile(p));
        }
    }

    QTemporaryDir dir;
};

// The exit code of a child process that a rewrite hook ended at the chosen step.
constexpr int kKilledAtStep = 77;

// A hook that ends the process before `step`, as a crash there would.
inline void killBefore(os::RewriteStep step)
{
    os::setRewriteFaultHook([step](os::RewriteStep s) {
        if (s == step)
            ::_exit(kKilledAtStep);
        return true;
    });
}

// Runs fn in a child process and gives its exit code (fn's result; 100 when it
// threw, -1 when the child did not exit normally). With `uid`, a root process
// runs the child as that user (group the same number).
inline int inChild(const std::function<int()>& fn, uid_t uid = 0)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 100;
        if (uid != 0 && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(101);
        try {
            code = fn();
        } catch (const std::exception&) {
            code = 100;
        }
        ::_exit(code);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Another process holding a lock on a file until destroyed: SQLite's exclusive
// lock (the file must be a database), or a plain fcntl lock over SQLite's lock bytes.
class LockHolder {
public:
    enum Kind { Sqlite, Fcntl };
    LockHolder(const QString& path, Kind kind)
    {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            return;
        const QByteArray file = QFile::encodeName(path);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            char ok = 'e';
            if (kind == Sqlite) {
                sqlite3* h = nullptr;
                if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                    && sqlite3_exec(h, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;",
                                    nullptr, nullptr, nullptr) == SQLITE_OK)
                    ok = 'k';
            } else {
                const int fd = ::open(file.constData(), O_RDWR);
                struct flock fl {};
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                fl.l_start = 0x40000000;
                fl.l_len = 512;
                if (fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0)
                    ok = 'k';
            }
            (void)!::write(up[1], &ok, 1);
            char c;
            (void)!::read(down[0], &c, 1);  // until the parent closes its end
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        release_ = down[1];
        char c = 0;
        locked_ = ::read(up[0], &c, 1) == 1 && c == 'k';
        ::close(up[0]);
    }
    ~LockHolder()
    {
        if (release_ >= 0)
            ::close(release_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    bool locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};
