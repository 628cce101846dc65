// The program's settings file and the rule by which every window writes it.
#pragma once

#include <QString>

#include "platform/os/inifile.h"

// Full path of filename.ini in the program folder.
QString SettingsPath();

// Writes [Sys] keys by the write-when-changed rule. Whether the settings file
// exists is asked once, when the writer is made: while it exists, a key is
// written only when the value read with the writer's default differs from the new
// one (so a value equal to that default is not written for an absent key); while
// it did not exist, every key of this writer is written. The write functions
// return false when the file cannot be written; errorReason() then says why
// the first of them failed.
class SysWriter {
public:
    SysWriter();
    bool fileExisted() const { return existed_; }
    bool writeString(const QString& key, const QString& value, const QString& readDefault);
    bool writeInteger(const QString& key, int value, int readDefault);
    bool writeBool(const QString& key, bool value, bool readDefault);
    const QString& errorReason() const { return reason_; }

private:
    bool written(bool ok);

    os::IniFile ini_;
    bool existed_;
    QString reason_;
};

// The caption key as the timer and the tab switches write it: read with the
// caption itself as default.
bool WriteCaption(const QString& caption);

// One key, one writer.
bool WriteSysString(const QString& key, const QString& value, const QString& readDefault);
bool WriteSysInteger(const QString& key, int value, int readDefault);
bool WriteSysBool(const QString& key, bool value, bool readDefault);

QString ReadSysString(const QString& key, const QString& def);
int ReadSysInteger(const QString& key, int def);
bool ReadSysBool(const QString& key, bool def);

// A [Sys] key with the default its readers use.
template <typename T>
struct SysKey {
    const char* name;
    T def;
    QString key() const { return QString::fromLatin1(name); }
};

namespace sys {

// 0 = start with the session, 1 = do not. The main window's creation reads it
// with 1, the system settings window with 0.
inline constexpr SysKey<int> RBKJZDYXSOFTAtStart{"RBKJZDYXSOFT", 1};
inline constexpr SysKey<int> RBKJZDYXSOFTInWindow{"RBKJZDYXSOFT", 0};
// The main window's caption; read with an empty default by the creation and with
// the caption itself by the timer and the tab switches.
inline constexpr const char* filename = "filename";
// Print header: unit name, telephone, address; read with the edit's own text.
inline constexpr const char* top1 = "top1";
inline constexpr const char* top2 = "top2";
inline constexpr const char* top3 = "top3";
// Default record range of the purchase / sales list: 0 全部记录, 1 今日记录,
// 2 本月记录, 3 本年记录.
inline constexpr SysKey<int> CGJHJL{"CGJHJL", 0};
inline constexpr SysKey<int> XSCHJL{"XSCHJL", 0};
// Monthly and daily sales statistics: chart mode and the amounts shown.
inline constexpr SysKey<int> XSFS{"XSFS", 0};
inline constexpr SysKey<bool> XSNR1{"XSNR1", true};
inline constexpr SysKey<bool> XSNR2{"XSNR2", false};
inline constexpr SysKey<bool> XSNR3{"XSNR3", false};
inline constexpr SysKey<int> DAYXSFS{"DAYXSFS", 0};
inline constexpr SysKey<bool> DAYXSNR1{"DAYXSNR1", true};
inline constexpr SysKey<bool> DAYXSNR2{"DAYXSNR2", false};
inline constexpr SysKey<bool> DAYXSNR3{"DAYXSNR3", false};
// Stock alarm on, its threshold; product profit shows the sales cost columns.
inline constexpr SysKey<bool> kcbj{"kcbj", true};
inline constexpr SysKey<const char*> kcsl{"kcsl", "1"};
inline constexpr SysKey<bool> XSCB{"XSCB", false};
// Commission base, rate and period type.
inline constexpr SysKey<int> RBYGTC{"RBYGTC", 0};
inline constexpr SysKey<const char*> EdYGTCBL{"EdYGTCBL", "0.05"};
inline constexpr SysKey<int> RBYGTCSJD{"RBYGTCSJD", 1};

}  // namespace sys

int ReadSys(const SysKey<int>& k);
bool ReadSys(const SysKey<bool>& k);
QString ReadSys(const SysKey<const char*>& k);
// The rule with the key's own default as the value compared against.
bool WriteSys(const SysKey<int>& k, int value);
bool WriteSys(const SysKey<bool>& k, bool value);
bool WriteSys(const SysKey<const char*>& k, const QString& value);

// Start with the session: the autostart entry that runs the program file.
bool SetStartWithSession(bool on);

// The master sign-in password; a setting whose default is the shop's old value.
// The stored text is a salted hash (os::hashPassword), or a clear text an owner
// wrote in, until the next start.
QString MasterPassword();
// At the start: a clear master password in the settings file is replaced by its
// salted hash, so the clear text is on disk only until then. An empty value (off)
// and an absent key (the default) stay as they are. False when the file could
// not be written (the clear value then stays and still signs in).
bool HashMasterPassword();
// The address of the news page; empty means no request.
QString NewsPageAddress();
