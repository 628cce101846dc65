// The user rows without any window: each right in its own column, passwords
// hashed and kept, renames, deletes all or none, and the sign-in look-ups.
#include "platform/jet/jet.h"
#include "platform/os/password.h"
#include "shell/userstore.h"
#include "tests/common/shopdb_fixture.h"

namespace {

// Passed as the last argument to every addUser and modifyUser call in this file, so all rows here
// are written with the same count.
constexpr int kIterations = 1000;

// The static helpers read the userinfo table straight through db(), so each test checks what the
// store actually wrote and not only what its own readers report back.
class UserStore : public ShopDbTest {
protected:
    // Only id, name and password are set; rights stay as UserRecord default-constructs them, and
    // the flag test expects that to store "0" in every right column.
    static users::UserRecord user(const QString& id, const QString& name, const QString& password)
    {
        users::UserRecord u;
        u.userId = id;
        u.name = name;
        u.password = password;
        return u;
    }
    static QString stored(const QString& id, const QString& column)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select %1 from userinfo where userId=?").arg(column), {id});
        q.open();
        return q.isEmpty() ? QStringLiteral("<none>") : q.field(0).asString();
    }
    // Each row becomes "userId/userName", such as "a'c/改名", in the order the dataset yields them,
    // so the tests check both which rows exist and their order.
    static QStringList listed(const query::SqlPart& statement)
    {
        const auto ds = open(statement);
        QStringList ids;
        for (ds->first(); !ds->eof(); ds->next())
            ids << ds->fieldByName(QStringLiteral("userId")).asString() + QLatin1Char('/') +
                       ds->fieldByName(QStringLiteral("userName")).asString();
        return ids;
    }
};

// member is a pointer to a bool member of UserRights, applied with .* so that one loop can set,
// clear or compare any listed flag by its table entry.
struct FlagCase {
    const char* column;
    bool UserRights::*member;
};
// Each column name is the same as its member's name, and the flag test also uses the column name
// as the userId of the row it writes.
const FlagCase kFlags[] = {
    {"rkright", &UserRights::rkright},         {"ckright", &UserRights::ckright},
    {"kcright", &UserRights::kcright},         {"splrright", &UserRights::splrright},
    {"SZright", &UserRights::SZright},         {"yhright", &UserRights::yhright},
    {"khglright", &UserRights::khglright},     {"statright", &UserRights::statright},
    {"Sjbfright", &UserRights::Sjbfright},     {"Sjhyright", &UserRights::Sjhyright},
    {"Zxsjright", &UserRights::Zxsjright},     {"Noeditright", &UserRights::Noeditright},
    {"Nockqtyhright", &UserRights::Nockqtyhright}, {"NoHKright", &UserRights::NoHKright},
    {"ggyhright", &UserRights::ggyhright},
};

// Only the members listed in kFlags are compared; the first one that differs returns false.
bool same(const UserRights& a, const UserRights& b)
{
    for (const FlagCase& f : kFlags)
        if (a.*f.member != b.*f.member)
            return false;
    return true;
}

TEST_F(UserStore, EachFlagIsWrittenToItsOwnColumnAndReadBackByAddAndModify)
{
    for (const FlagCase& f : kFlags) {
        SCOPED_TRACE(f.column);
        const QString id = QString::fromLatin1(f.column);
        // The id is the column name, so each pass writes its own row and no add collides with an
        // earlier one.
        users::UserRecord u = user(id, QStringLiteral("员工"), QStringLiteral("pw"));
        u.rights.*f.member = true;
        users::addUser(db(), u, kIterations);
        // The entries are compared by address, so only f's own column must read "-1" (the stored
        // form of true) and every other column must read "0".
        for (const FlagCase& g : kFlags)
            EXPECT_EQ(stored(id, QString::fromLatin1(g.column)), &g == &f ? QStringLiteral("-1") : QStringLiteral("0"))
                << g.column;
        // findUser must bring each column back into the member it was written from; a swapped pair
        // of columns would fail same() here.
        std::optional<users::SignedInUser> found = users::findUser(db(), id);
        ASSERT_TRUE(found);
        EXPECT_TRUE(same(found->rights, u.rights));

        // A modify that turns this flag off and every other on.
        users::UserRecord flipped = u;
        // &g != &f makes every member true except f's, the inverse of the record just added.
        for (const FlagCase& g : kFlags)
            flipped.rights.*g.member = &g != &f;
        users::modifyUser(db(), id, flipped, kIterations);
        found = users::findUser(db(), id);
        ASSERT_TRUE(found);
        EXPECT_TRUE(same(found->rights, flipped.rights));
        // The id equals f's column name, so this reads f's own column, which the modify has just
        // turned off.
        EXPECT_EQ(stored(id, id), QStringLiteral("0"));
    }
}

TEST_F(UserStore, PasswordsAreStoredHashedAndAnEmptyOneOnModifyKeepsTheOld)
{
    users::addUser(db(), user(QStringLiteral("amy"), QStringLiteral("艾米"), QStringLiteral("s3cret")), kIterations);
    // An empty password is still written as a hash, as the loop below checks for both rows.
    users::addUser(db(), user(QStringLiteral("ben"), QStringLiteral("本"), QString()), kIterations);
    for (const char* id : {"amy", "ben"}) {
        const QString hash = stored(QString::fromLatin1(id), QStringLiteral("userPass"));
        EXPECT_TRUE(os::isPasswordHash(hash)) << id << ": " << hash.toStdString();
    }
    EXPECT_TRUE(users::passwordMatches(db(), QStringLiteral("amy"), QStringLiteral("s3cret")));
    // A password set to "s3cret" is not matched by an empty guess.
    EXPECT_FALSE(users::passwordMatches(db(), QStringLiteral("amy"), QString()));
    // The empty password matches only an empty guess, not a real one.
    EXPECT_TRUE(users::passwordMatches(db(), QStringLiteral("ben"), QString()));
    EXPECT_FALSE(users::passwordMatches(db(), QStringLiteral("ben"), QStringLiteral("s3cret")));

    // The hash is captured so the next modify, which passes an empty password, can be shown to
    // leave userPass byte for byte while it still writes the new name.
    const QString before = stored(QStringLiteral("amy"), QStringLiteral("userPass"));
    users::modifyUser(db(), QStringLiteral("amy"), user(QStringLiteral("amy"), QStringLiteral("艾米二"), QString()),
                      kIterations);
    EXPECT_EQ(stored(QStringLiteral("amy"), QStringLiteral("userPass")), before);
    EXPECT_EQ(stored(QStringLiteral("amy"), QStringLiteral("userName")), QStringLiteral("艾米二"));

    // A non-empty password on modify replaces the old one, so the old one stops matching.
    users::modifyUser(db(), QStringLiteral("amy"),
                      user(QStringLiteral("amy"), QStringLiteral("艾米"), QStringLiteral("new")), kIterations);
    EXPECT_FALSE(users::passwordMatches(db(), QStringLiteral("amy"), QStringLiteral("s3cret")));
    EXPECT_TRUE(users::passwordMatches(db(), QStringLiteral("amy"), QStringLiteral("new")));
}

TEST_F(UserStore, ModifyRenamesOnlyItsRowAndFailsWithoutWritingWhenTheRowIsGone)
{
    // "a'b" holds a single quote, which the rename and the list below must carry through
    // unchanged.
    for (const char* id : {"a'b", "cat", "dog"})
        users::addUser(db(), user(QString::fromUtf8(id), QString::fromUtf8(id), QStringLiteral("pw")), kIterations);

    // The second argument is the current id and the record carries the new id "a'c" and name; its
    // empty password keeps "pw", as the check after the list shows.
    users::modifyUser(db(), QStringLiteral("a'b"), user(QStringLiteral("a'c"), QStringLiteral("改名"), QString()),
                      kIterations);
    EXPECT_EQ(listed(users::userListSql()),
              (QStringList{QStringLiteral("a'c/改名"), QStringLiteral("cat/cat"), QStringLiteral("dog/dog")}));
    EXPECT_TRUE(users::passwordMatches(db(), QStringLiteral("a'c"), QStringLiteral("pw")));

    // There is no row "gone", so the modify throws; in the second call "CAT" differs from the
    // existing "cat" only in case and still counts as taken.
    EXPECT_THROW(users::modifyUser(db(), QStringLiteral("gone"),
                                   user(QStringLiteral("cat"), QStringLiteral("x"), QString()), kIterations),
                 jet::Error);
    // A rename onto a name that is taken changes nothing either.
    EXPECT_THROW(users::modifyUser(db(), QStringLiteral("dog"),
                                   user(QStringLiteral("CAT"), QStringLiteral("x"), QString()), kIterations),
                 jet::Error);
    EXPECT_EQ(listed(users::userListSql()),
              (QStringList{QStringLiteral("a'c/改名"), QStringLiteral("cat/cat"), QStringLiteral("dog/dog")}));
    // Neither throw may leave a transaction open on the connection.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(UserStore, DeleteRemovesExactlyTheNamedRowsOrNoneWhenOneFails)
{
    for (const char* id : {"u1", "u2", "u3", "u4"})
        users::addUser(db(), user(QString::fromUtf8(id), QString::fromUtf8(id), QString()), kIterations);
    // "U3" removes u3 regardless of case, and "nobody" matches no row without making the call
    // throw.
    users::deleteUsers(db(), {QStringLiteral("u1"), QStringLiteral("U3"), QStringLiteral("nobody")});
    EXPECT_EQ(listed(users::userListSql()), (QStringList{QStringLiteral("u2/u2"), QStringLiteral("u4/u4")}));

    // A delete that fails part way puts back the rows it had reached.
    db().execute(QStringLiteral("create trigger refuse_u4 before delete on userinfo when old.userId='u4' "
                                "begin select raise(abort, 'kept'); end"));
    // The trigger aborts only on u4; u2 comes first in the list, yet it must still be there
    // afterwards.
    EXPECT_THROW(users::deleteUsers(db(), {QStringLiteral("u2"), QStringLiteral("u4")}), jet::Error);
    EXPECT_EQ(listed(users::userListSql()), (QStringList{QStringLiteral("u2/u2"), QStringLiteral("u4/u4")}));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(UserStore, SignInLookUpsFindTheStoredRowWhateverTheCase)
{
    // On an empty table userIds is empty and findUser returns an empty optional.
    EXPECT_TRUE(users::userIds(db()).isEmpty());
    EXPECT_FALSE(users::findUser(db(), QStringLiteral("zoe")));
    users::UserRecord zoe = user(QStringLiteral("Zoe"), QStringLiteral("佐伊"), QStringLiteral("pw"));
    // Two flags are set so the look-up below has rights to carry back.
    zoe.rights.ckright = zoe.rights.NoHKright = true;
    users::addUser(db(), user(QStringLiteral("yan"), QStringLiteral("燕"), QString()), kIterations);
    users::addUser(db(), zoe, kIterations);
    users::addUser(db(), user(QStringLiteral("amy"), QStringLiteral("艾米"), QString()), kIterations);

    // The expected list follows the order of the adds, not alphabetical order, and keeps the
    // stored spelling "Zoe".
    EXPECT_EQ(users::userIds(db()), (QStringList{QStringLiteral("yan"), QStringLiteral("Zoe"), QStringLiteral("amy")}));
    // "zOE" finds the row, and the result holds the stored id "Zoe", not the spelling that was
    // asked for.
    const std::optional<users::SignedInUser> found = users::findUser(db(), QStringLiteral("zOE"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->userId, QStringLiteral("Zoe"));
    EXPECT_EQ(found->name, QStringLiteral("佐伊"));
    EXPECT_TRUE(same(found->rights, zoe.rights));
    EXPECT_EQ(listed(users::userByIdSql(QStringLiteral("ZOE"))), QStringList{QStringLiteral("Zoe/佐伊")});
    // The id is bound as a value, so the quote and "--" in it match no row rather than changing
    // the query.
    EXPECT_TRUE(listed(users::userByIdSql(QStringLiteral("zoe'--"))).isEmpty());
    EXPECT_TRUE(users::passwordMatches(db(), QStringLiteral("ZOE"), QStringLiteral("pw")));
    // An unknown id never matches, even with an empty guess.
    EXPECT_FALSE(users::passwordMatches(db(), QStringLiteral("nobody"), QString()));
}

TEST_F(UserStore, AnOlderClearPasswordMatchesOnceAndIsThenStoredHashed)
{
    // The row is written directly with a clear-text password, bypassing addUser.
    db().execute(QStringLiteral("insert into userinfo (userId, userPass, userName) values ('Bob','old','鲍勃')"));
    // The clear text is compared case-sensitively, and a failed try leaves the stored text as it
    // was.
    EXPECT_FALSE(users::passwordMatches(db(), QStringLiteral("bob"), QStringLiteral("OLD")));
    EXPECT_EQ(stored(QStringLiteral("Bob"), QStringLiteral("userPass")), QStringLiteral("old"));

    // A correct match on clear text replaces it with a hash of the same password.
    EXPECT_TRUE(users::passwordMatches(db(), QStringLiteral("bob"), QStringLiteral("old")));
    const QString hash = stored(QStringLiteral("Bob"), QStringLiteral("userPass"));
    EXPECT_TRUE(os::isPasswordHash(hash));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("old"), hash));
    // The id is matched regardless of case while the password stays case-sensitive after the
    // rewrite.
    EXPECT_TRUE(users::passwordMatches(db(), QStringLiteral("Bob"), QStringLiteral("old")));
    EXPECT_FALSE(users::passwordMatches(db(), QStringLiteral("Bob"), QStringLiteral("OLD")));
}

}  // namespace
