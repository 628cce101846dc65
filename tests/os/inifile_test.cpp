/*
 * Tests os::IniFile, which reads and writes INI files in the way of the Windows profile functions.
 * Sections and keys match without regard to case, values are trimmed, the first of two equal keys
 * wins, and comment lines are skipped. Each test works on filename.ini in its own QTemporaryDir,
 * using put to write raw bytes and contents to read them back. Parameterized suites cover string,
 * integer and bool reads, writes that change one line and keep line ends, the byte order mark and
 * comments, GB18030 decoding with a UTF-8 rewrite, and the keeping of mode, owner and symlinks.
 * The remaining tests check that nothing is cached between calls, that no scratch file is left,
 * that writing into a missing folder fails, and how keys are deleted and sections erased.
 */
#include "platform/os/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "tests/common/otheruser.h"

// Texts as a Chinese Windows editor writes them (GBK).
#define GBK_SHOP_SETTINGS "\xb1\xbe\xb5\xea\xc9\xe8\xd6\xc3"                      // 本店设置
#define GBK_EAST_SHOP "\xb6\xab\xb7\xbd\xd0\xa1\xb5\xea"                          // 东方小店
#define GBK_EAST_TRADING "\xb6\xab\xb7\xbd\xc9\xcc\xc3\xb3\xd3\xd0\xcf\xde\xb9\xab\xcb\xbe"  // 东方商贸有限公司
// Two adjacent literals keep the digits "2619" out of the preceding \x escape, which would
// otherwise take every following hex digit into one escape.
#define GBK_PASSWORD "\xbf\xda\xc1\xee" "2619"                                       // 口令2619

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Every test uses the same file name, but inside its own temporary directory, so tests never
    // share a file.
    QString path() const { return dir.filePath(QStringLiteral("filename.ini")); }

    void put(const QByteArray& content)
    {
        QFile f(path());
        // A fatal assertion in this void helper ends only put itself; the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray contents() const
    {
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll();
    }
};

// One row of the readString table: the raw file bytes, the section and key looked up, the default,
// and the expected result.
struct ReadCase {
    const char* name;
    const char* file;  // nullptr: no file
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
};

// Makes gtest print the case name on failure, rather than the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniReadString : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadString, ReadsLikeTheProfileFunctions)
{
    const ReadCase& c = GetParam();
    // Without a file, readString is run on a path that does not exist, and the default is
    // expected.
    if (c.file)
        put(c.file);
    os::IniFile ini(path());
    EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.def)),
              QString::fromUtf8(c.expected));
}

// The name generator uses each case's name, so names must be unique identifiers. The cases show
// that a present but empty value beats the default, that quotes and later equals signs stay in the
// value, and that a key belongs only to the section above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadString,
    ::testing::Values(
        ReadCase{"MissingFile", nullptr, "Sys", "top1", "dflt", "dflt"},
        ReadCase{"SectionAndKeyWithoutCase", "[Sys]\nCGJHJL=3\n", "sYS", "cgjhjl", "0", "3"},
        ReadCase{"BlanksTrimmed", "[Sys]\n  top1 =  张三商店  \n", "Sys", "top1", "", "张三商店"},
        ReadCase{"EmptyValueIsNotDefault", "[Sys]\ntop1=\n", "Sys", "top1", "x", ""},
        ReadCase{"CommentIsNoKey", "[Sys]\n;top1=x\n", "Sys", "top1", "d", "d"},
        ReadCase{"KeyOfOtherSection", "[dx]\ntop1=a\n[Sys]\nb=1\n", "Sys", "top1", "d", "d"},
        ReadCase{"KeyBeforeAnySection", "top1=a\n[Sys]\n", "Sys", "top1", "d", "d"},
        ReadCase{"EqualsInValue", "[Sys]\nurl=a=b=c\n", "Sys", "url", "", "a=b=c"},
        ReadCase{"QuotesKept", "[Sys]\ntop1=\"abc\"\n", "Sys", "top1", "", "\"abc\""},
        ReadCase{"FirstOfTwoKeys", "[Sys]\nk=1\nk=2\n", "Sys", "k", "", "1"},
        ReadCase{"WindowsLineEnds", "[Sys]\r\nk=v\r\n", "Sys", "k", "", "v"},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[Sys]\nk=v\n", "Sys", "k", "", "v"},
        ReadCase{"BlanksInSectionLine", "  [ Sys ]  \nk=v\n", "Sys", "k", "", "v"},
        ReadCase{"ChineseKeyAndSection", "[短信]\n公司=宏达\n", "短信", "公司", "", "宏达"}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the readInteger table; the key's text is put under [Sys] as n.
struct IntCase {
    const char* value;  // nullptr: key absent
    int def;
    int expected;
};

void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << (c.value ? "value '" + std::string(c.value) + "'" : std::string("absent"));
}

class IniReadInteger : public IniFileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IniReadInteger, TakesNumbersAndFallsBackOnJunk)
{
    const IntCase& c = GetParam();
    // With no value, the section exists but has no n, so the default must come back.
    put(c.value ? QByteArray("[Sys]\nn=") + c.value + "\n" : QByteArray("[Sys]\n"));
    EXPECT_EQ(os::IniFile(path()).readInteger(QStringLiteral("Sys"), QStringLiteral("n"), c.def), c.expected);
}

// Signs and surrounding blanks are accepted, and 0x1F gives 31 and $10 gives 16. Trailing junk, a
// fraction, an empty value, a lone sign, or 99999999999, which exceeds the int range, all give the
// default.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadInteger,
                         ::testing::Values(IntCase{"12", 0, 12}, IntCase{"-5", 0, -5}, IntCase{"+4", 0, 4},
                                           IntCase{" 7 ", 0, 7}, IntCase{"abc", 9, 9}, IntCase{"12abc", 9, 9},
                                           IntCase{"1.5", 9, 9}, IntCase{"", 9, 9}, IntCase{"-", 9, 9},
                                           IntCase{"0x1F", 0, 31}, IntCase{"$10", 0, 16},
                                           IntCase{"99999999999", 9, 9}, IntCase{nullptr, 1, 1}));

struct BoolCase {
    const char* value;
    bool def;
    bool expected;
};

void PrintTo(const BoolCase& c, std::ostream* os)
{
    *os << (c.value ? "value '" + std::string(c.value) + "'" : std::string("absent"))
        << (c.def ? " default true" : " default false");
}

class IniReadBool : public IniFileTest, public ::testing::WithParamInterface<BoolCase> {};

// readBool is expected to read the value as an integer, where any nonzero number is true. A text
// that is not a number, such as "true", gives the default, so the result depends on def.
TEST_P(IniReadBool, NonZeroIntegerIsTrue)
{
    const BoolCase& c = GetParam();
    put(c.value ? QByteArray("[Sys]\nb=") + c.value + "\n" : QByteArray("[Sys]\n"));
    EXPECT_EQ(os::IniFile(path()).readBool(QStringLiteral("Sys"), QStringLiteral("b"), c.def), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniReadBool,
                         ::testing::Values(BoolCase{"1", false, true}, BoolCase{"0", true, false},
                                           BoolCase{"-1", false, true}, BoolCase{"2", false, true},
                                           BoolCase{"true", false, false}, BoolCase{"true", true, true},
                                           BoolCase{nullptr, true, true}, BoolCase{nullptr, false, false}));

// One row of the write table: the file before the write, the key and value written, and the exact
// bytes expected afterwards.
struct WriteCase {
    const char* name;
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWrite : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyTheOneLine)
{
    const WriteCase& c = GetParam();
    if (c.before)
        put(c.before);
    os::IniFile ini(path());
    ASSERT_TRUE(ini.writeString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value)));
    EXPECT_EQ(contents(), QByteArray(c.after));
    // Compared with the trimmed value, because reads trim blanks around values.
    EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("?")),
              QString::fromUtf8(c.value).trimmed());
}

// An existing key keeps its spelling in the file but loses the blanks around "=". A new key goes
// after the last line of its section, before the blank separator. A new section is appended after
// a blank line, and a missing final line end is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"FirstWriteCreatesFile", nullptr, "Sys", "top1", "张三", "[Sys]\ntop1=张三\n"},
        WriteCase{"ExistingKeyOtherCase", "[sys]\n; note\nTOP1 = old\nother=1\n", "Sys", "top1", "new",
                  "[sys]\n; note\nTOP1=new\nother=1\n"},
        WriteCase{"NewKeyStaysInItsSection", "[Sys]\na=1\n\n[dx]\nb=2\n", "SYS", "c", "3",
                  "[Sys]\na=1\nc=3\n\n[dx]\nb=2\n"},
        WriteCase{"NewSectionAppended", "; settings\n[Sys]\na=1\n", "dx", "Edt_EntName", "宏达",
                  "; settings\n[Sys]\na=1\n\n[dx]\nEdt_EntName=宏达\n"},
        WriteCase{"EmptyValue", "[Sys]\ntop1=x\n", "Sys", "top1", "", "[Sys]\ntop1=\n"},
        WriteCase{"WindowsLineEndsKept", "[Sys]\r\na=1\r\n", "Sys", "a", "2", "[Sys]\r\na=2\r\n"},
        WriteCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[Sys]\na=1\n", "Sys", "a", "2", "\xEF\xBB\xBF[Sys]\na=2\n"},
        WriteCase{"NoFinalLineEnd", "[Sys]\na=1", "Sys", "b", "2", "[Sys]\na=1\nb=2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodingCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* reads;
    const char* after;  // after writing [Sys] a=1; nullptr: the write is refused and the file stays
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class IniEncoding : public IniFileTest, public ::testing::WithParamInterface<EncodingCase> {};

// A file that is not UTF-8 is read in GB18030 and rewritten as UTF-8, every line
// kept; bytes neither reads are never replaced by a rewrite.
TEST_P(IniEncoding, ReadsGbkAndRewritesAsUtf8)
{
    const EncodingCase& c = GetParam();
    put(c.before);
    os::IniFile ini(path());
    EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.reads));
    // writeString must return false exactly when the case expects the write to be refused.
    EXPECT_EQ(ini.writeString(QStringLiteral("Sys"), QStringLiteral("a"), QStringLiteral("1")), c.after != nullptr);
    // A refused write must leave the original bytes untouched.
    EXPECT_EQ(contents(), QByteArray(c.after ? c.after : c.before));
    // Reading after the write gives the same value, whether the file was converted or left alone.
    EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.reads));
}

// The last three cases contain bytes that do not decode in full, or a byte order mark ahead of
// text that is not UTF-8. Reading still works in these cases, but the rewrite is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEncoding,
    ::testing::Values(
        EncodingCase{"Utf8File", "; 本店设置\n[Sys]\nTitle=东方小店\n", "Sys", "Title", "东方小店",
                     "; 本店设置\n[Sys]\nTitle=东方小店\na=1\n"},
        EncodingCase{"GbkFile", "[Sys]\r\nTitle=" GBK_EAST_SHOP "\r\n", "Sys", "Title", "东方小店",
                     "[Sys]\r\nTitle=东方小店\r\na=1\r\n"},
        EncodingCase{"GbkFileWithCommentsAndBothSections",
                     "; " GBK_SHOP_SETTINGS "\n[Sys]\nTitle=" GBK_EAST_SHOP "\nMasterPassword=" GBK_PASSWORD
                     "\n\n[dx]\n; " GBK_EAST_TRADING "\nEdt_EntName=" GBK_EAST_TRADING "\n",
                     "dx", "Edt_EntName", "东方商贸有限公司",
                     "; 本店设置\n[Sys]\nTitle=东方小店\nMasterPassword=口令2619\na=1\n\n[dx]\n; 东方商贸有限公司\n"
                     "Edt_EntName=东方商贸有限公司\n"},
        EncodingCase{"UndecodableByteRefused", "[Sys]\nTitle=" GBK_EAST_SHOP "\n; \xff\n", "Sys", "Title",
                     "东方小店", nullptr},
        EncodingCase{"CutOffLastCharacterRefused", "[Sys]\nTitle=" GBK_EAST_SHOP "\n;\xb6", "Sys", "Title",
                     "东方小店", nullptr},
        EncodingCase{"ByteOrderMarkWithGbkRefused", "\xEF\xBB\xBF[Sys]\nTitle=" GBK_EAST_SHOP "\nk=v\n", "Sys",
                     "k", "v", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// One rewrite case: the permission bits set on the file, and whether IniFile is given the symlink
// or the file itself.
struct ModeCase {
    const char* name;
    mode_t mode;
    bool throughLink;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class IniRewriteKeeps : public IniFileTest, public ::testing::WithParamInterface<ModeCase> {};

// The tests run as root, who may write any file and give it to its owner.
TEST_P(IniRewriteKeeps, ModeAndOwner)
{
    const ModeCase& c = GetParam();
    put("[Sys]\na=1\n");
    const QByteArray file = QFile::encodeName(path());
    // The file is given uid and gid 65534 before the write, so a rewrite that left the file with
    // another owner would show up in the stat below.
    ASSERT_EQ(::chown(file.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(file.constData(), c.mode), 0);
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    // The symlink lets the throughLink case write through it to the target.
    ASSERT_TRUE(QFile::link(path(), link));

    os::IniFile ini(c.throughLink ? link : path());
    ASSERT_TRUE(ini.writeString(QStringLiteral("Sys"), QStringLiteral("a"), QStringLiteral("2")));
    EXPECT_EQ(contents(), QByteArray("[Sys]\na=2\n"));
    struct stat st {};
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    // The 07777 mask keeps the permission and special bits and drops the file-type bits of
    // st_mode.
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    // The link must still be a symlink and not a regular file that replaced it.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

INSTANTIATE_TEST_SUITE_P(Cases, IniRewriteKeeps,
                         ::testing::Values(ModeCase{"Mode640", 0640, false}, ModeCase{"ReadOnly444", 0444, false},
                                           ModeCase{"Mode640ThroughLink", 0640, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file this account may write but not read would lose every other line.
TEST_F(IniFileTest, FileThatCannotBeReadIsNotRewritten)
{
    put("[Sys]\na=1\nb=2\n");
    // Mode 0222 makes the file writable but not readable.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0222), 0);
    {
        // other exists only inside this block, and contents() reads the file after the block ends.
        ReadOnlyForUs other(dir.path(), {});
        ASSERT_TRUE(other.active());
        os::IniFile ini(path());
        // An unreadable file reads like a missing key, so the default comes back.
        EXPECT_EQ(ini.readString(QStringLiteral("Sys"), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
        // Rewriting from an unreadable file would drop b=2, so the write must fail.
        EXPECT_FALSE(ini.writeString(QStringLiteral("Sys"), QStringLiteral("a"), QStringLiteral("9")));
    }
    EXPECT_EQ(contents(), QByteArray("[Sys]\na=1\nb=2\n"));
}

TEST_F(IniFileTest, TypedWritesUseDecimalText)
{
    os::IniFile ini(path());
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("Sys"), QStringLiteral("CGJHJL"), 3));
    ASSERT_TRUE(ini.writeBool(QStringLiteral("Sys"), QStringLiteral("kcbj"), false));
    ASSERT_TRUE(ini.writeBool(QStringLiteral("Sys"), QStringLiteral("XSCB"), true));
    // Integers are written in decimal, and bools as 0 or 1.
    EXPECT_EQ(contents(), QByteArray("[Sys]\nCGJHJL=3\nkcbj=0\nXSCB=1\n"));
}

TEST_F(IniFileTest, EveryCallGoesToTheFile)
{
    os::IniFile a(path());
    os::IniFile b(path());
    ASSERT_TRUE(a.writeString(QStringLiteral("Sys"), QStringLiteral("top1"), QStringLiteral("one")));
    EXPECT_EQ(b.readString(QStringLiteral("Sys"), QStringLiteral("top1")), QStringLiteral("one"));
    // The file is changed behind both objects' backs, between their calls.
    put("[Sys]\ntop1=edited\n");
    EXPECT_EQ(a.readString(QStringLiteral("Sys"), QStringLiteral("top1")), QStringLiteral("edited"));
    ASSERT_TRUE(b.writeString(QStringLiteral("Sys"), QStringLiteral("top2"), QStringLiteral("two")));
    // b's write must be based on the edited file, so top1 keeps "edited" while top2 is added.
    EXPECT_EQ(a.readString(QStringLiteral("Sys"), QStringLiteral("top1")), QStringLiteral("edited"));
    EXPECT_EQ(a.readString(QStringLiteral("Sys"), QStringLiteral("top2")), QStringLiteral("two"));
}

TEST_F(IniFileTest, WriteLeavesNoScratchFileBehind)
{
    put("[Sys]\na=1\n");
    os::IniFile ini(path());
    ASSERT_TRUE(ini.writeString(QStringLiteral("Sys"), QStringLiteral("a"), QStringLiteral("2")));
    // Hidden is included, so a leftover scratch file whose name starts with a dot would also be
    // listed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filename.ini")});
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails)
{
    // The parent folder does not exist, so the write fails and no file is created; the read
    // returns the default.
    os::IniFile ini(dir.filePath(QStringLiteral("nope/filename.ini")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("Sys"), QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_EQ(ini.readString(QStringLiteral("Sys"), QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, ExistenceAndKeyList)
{
    // The commented-out key and the blank line stay within Sys, so B still belongs to it, while
    // [dx] has no keys.
    put("[Sys]\nA=1\n;c=3\n\nB=2\n[dx]\n");
    os::IniFile ini(path());
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("sys")));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("DX")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("other")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("Sys"), QStringLiteral("b")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Sys"), QStringLiteral("c")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("dx"), QStringLiteral("A")));
    // Keys come back in file order and with the spelling used in the file.
    EXPECT_EQ(ini.readSection(QStringLiteral("SYS")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(ini.readSection(QStringLiteral("dx")).isEmpty());
    EXPECT_FALSE(os::IniFile(dir.filePath(QStringLiteral("none.ini"))).sectionExists(QStringLiteral("Sys")));
}

TEST_F(IniFileTest, DeleteKeyAndEraseSectionKeepTheRest)
{
    put("; head\n[Sys]\na=1\nb=2\n\n[dx]\nc=3\n; dx note\n\n[Last]\nd=4\n");
    os::IniFile ini(path());
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("SYS"), QStringLiteral("A")));
    EXPECT_EQ(contents(), QByteArray("; head\n[Sys]\nb=2\n\n[dx]\nc=3\n; dx note\n\n[Last]\nd=4\n"));
    // Erasing a section removes its header, keys, comments and the blank line that follows, up to
    // the next header.
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("Dx")));
    EXPECT_EQ(contents(), QByteArray("; head\n[Sys]\nb=2\n\n[Last]\nd=4\n"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("dx")));
    // Deleting a key or erasing a section that is not there succeeds and leaves the file
    // unchanged.
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("Sys"), QStringLiteral("missing")));
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("missing")));
    EXPECT_EQ(contents(), QByteArray("; head\n[Sys]\nb=2\n\n[Last]\nd=4\n"));
    // Erasing the last section also removes the blank line that separated it from the section
    // before.
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("last")));
    EXPECT_EQ(contents(), QByteArray("; head\n[Sys]\nb=2\n"));
}

}  // namespace
