#pragma once

#include <QByteArray>
#include <QString>

// Whether the user's account has a password that PAM could check. An account made without
// one (or with its password locked) fails every attempt, and the user must hear why, not
// "wrong password". The account database tells its own user through `passwd -S`, a setuid
// program: "P" a usable password, "NP" none, "L" locked.
namespace AccountPassword {

enum class Status { usable, none, locked, unknown };

// The status in `passwd -S`'s line for `login`; unknown for another account or another form.
Status parseStatus(const QByteArray &output, const QString &login);

// `passwd -S` for the user who runs the program, in the C locale, without a shell; unknown when
// it cannot say within two seconds. Blocks: call it off the main thread.
Status readStatus(const QString &login);

} // namespace AccountPassword
