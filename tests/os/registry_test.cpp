/*
 * Tests a registry-like store of named string values under keys, backed by a QSettings file.
 * os::setRegistryFile points the store at an INI file, and an empty path returns it to the user's
 * native configuration. The fixture sets the override in SetUp and clears it in TearDown, so later
 * tests do not write to a deleted folder.
 */
#include "platform/os/registry.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The backslash form with a leading separator. The slash form read later must reach the same
// value.
const QString kRun = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

class RegistryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("registry.ini")); }
    void SetUp() override { os::setRegistryFile(file()); }
    void TearDown() override { os::setRegistryFile(QString()); }
};

TEST_F(RegistryTest, ValueRoundTripsThroughTheFile)
{
    // An absent value is reported as missing and reads as an empty string, or as the given
    // default.
    EXPECT_FALSE(os::registryValueExists(kRun, QStringLiteral("startsell")));
    EXPECT_EQ(os::readRegistryString(kRun, QStringLiteral("startsell")), QString());
    EXPECT_EQ(os::readRegistryString(kRun, QStringLiteral("startsell"), QStringLiteral("d")), QStringLiteral("d"));

    // A non-ASCII value with a space checks that the text survives the file unchanged.
    const QString program = QStringLiteral("/opt/绿色 版/brimvale");
    ASSERT_TRUE(os::writeRegistryString(kRun, QStringLiteral("startsell"), program));
    EXPECT_TRUE(os::registryValueExists(kRun, QStringLiteral("startsell")));
    EXPECT_EQ(os::readRegistryString(kRun, QStringLiteral("startsell")), program);
    // The same key written with '/' or without the leading separator.
    EXPECT_EQ(os::readRegistryString(QStringLiteral("Software/Microsoft/Windows/CurrentVersion/Run/"),
                                     QStringLiteral("startsell")),
              program);
    // Same value name under another key: values are looked up per key, not by name alone.
    EXPECT_FALSE(os::registryValueExists(QStringLiteral("Software\\Other"), QStringLiteral("startsell")));

    // Reading the INI directly shows the key path stored with '/' separators and the value name as
    // its last part.
    QSettings stored(file(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("Software/Microsoft/Windows/CurrentVersion/Run/startsell")).toString(),
              program);

    ASSERT_TRUE(os::removeRegistryValue(kRun, QStringLiteral("startsell")));
    EXPECT_FALSE(os::registryValueExists(kRun, QStringLiteral("startsell")));
    // Removing a value that is already gone still reports success.
    EXPECT_TRUE(os::removeRegistryValue(kRun, QStringLiteral("startsell")));
}

TEST_F(RegistryTest, EmptyValueExistsAndDiffersFromAbsent)
{
    const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\gxuyill");
    ASSERT_TRUE(os::writeRegistryString(key, QStringLiteral("SuperUserpass"), QString()));
    EXPECT_TRUE(os::registryValueExists(key, QStringLiteral("SuperUserpass")));
    // An empty string was stored, so that is what comes back, not the default.
    EXPECT_EQ(os::readRegistryString(key, QStringLiteral("SuperUserpass"), QStringLiteral("d")), QString());
}

TEST_F(RegistryTest, WithoutOverrideUsesTheUsersConfiguration)
{
    os::setRegistryFile(QString());
    // With no override, setPath moves the native user-scope files into the temporary folder, so
    // the test can open the file that was written.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    ASSERT_TRUE(os::writeRegistryString(QStringLiteral("Software\\Test"), QStringLiteral("v"), QStringLiteral("1")));
    QFile f(dir.filePath(QStringLiteral("Brimvale/Brimvale.conf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("v=1"));
    EXPECT_EQ(os::readRegistryString(QStringLiteral("Software\\Test"), QStringLiteral("v")), QStringLiteral("1"));
}

}  // namespace
