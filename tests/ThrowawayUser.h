#pragma once

#include <QProcess>
#include <QString>

#include <pwd.h>
#include <unistd.h>

// A uid no account of this machine uses, made into a throwaway account when useradd exists.
struct ThrowawayUser {
    QString name = QStringLiteral("rovudova-t%1").arg(::getpid());
    uid_t uid = 0;
    gid_t gid = 0;
    bool created = false;

    bool make()
    {
        if (::geteuid() != 0)
            return false;
        created = QProcess::execute(QStringLiteral("useradd"),
                                    {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                     QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), name})
                  == 0;
        if (const passwd *pw = created ? ::getpwnam(qPrintable(name)) : nullptr) {
            uid = pw->pw_uid;
            gid = pw->pw_gid;
            return true;
        }
        // No useradd: any unused id serves the kernel just as well.
        for (uid_t candidate = 61000; candidate < 62000; ++candidate) {
            if (!::getpwuid(candidate)) {
                uid = gid = candidate;
                return true;
            }
        }
        return false;
    }
    ~ThrowawayUser()
    {
        if (created)
            QProcess::execute(QStringLiteral("userdel"), {name});
    }
};
