// Files the test account cannot write. The tests run as root, who writes any
// file; a shop owner's account does not write a read-only one. While it lives
// the process is another user (real and effective uid 65534; the saved uid
// stays root, to come back), the folder is open to every user and the given
// paths are read-only.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

class ReadOnlyForUs {
public:
    ReadOnlyForUs(const QString& folder, const QStringList& paths)
    {
        keep(folder, 0777);
        for (const QString& p : paths) {
            struct stat st {};
            if (::stat(QFile::encodeName(p).constData(), &st) == 0)
                keep(p, S_ISDIR(st.st_mode) ? 0555 : 0444);
        }
        ok_ = ::setresuid(65534, 65534, 0) == 0;
    }
    ~ReadOnlyForUs()
    {
        if (ok_) {
            [[maybe_unused]] const int rc = ::setresuid(0, 0, 0);
        }
        for (auto it = modes_.rbegin(); it != modes_.rend(); ++it)
            ::chmod(QFile::encodeName(it->first).constData(), it->second);
    }
    ReadOnlyForUs(const ReadOnlyForUs&) = delete;
    ReadOnlyForUs& operator=(const ReadOnlyForUs&) = delete;

    // False when the switch of user failed: the test cannot show anything.
    bool active() const { return ok_; }

private:
    void keep(const QString& path, mode_t mode)
    {
        struct stat st {};
        const QByteArray local = QFile::encodeName(path);
        if (::stat(local.constData(), &st) != 0)
            return;
        modes_.emplace_back(path, st.st_mode & 07777);
        ::chmod(local.constData(), mode);
    }

    std::vector<std::pair<QString, mode_t>> modes_;
    bool ok_ = false;
};
