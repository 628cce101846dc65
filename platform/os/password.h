// Salted password hashes (PBKDF2 with SHA-256). The text form carries its own
// iteration count, salt and hash: "pbkdf2-sha256$<iterations>$<salt>$<hash>",
// salt and hash in base64.
#pragma once

#include <QString>

namespace os {

constexpr int kDefaultPasswordIterations = 100000;

QString hashPassword(const QString& plain, int iterations = kDefaultPasswordIterations);
// True when stored is a hash made by hashPassword and plain matches it.
bool verifyPassword(const QString& plain, const QString& stored);
// True when stored has the hash form; anything else is an older clear password.
bool isPasswordHash(const QString& stored);

}  // namespace os
