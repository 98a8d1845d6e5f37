/*
 * Stands in for a real cleaner with plain fields in place of disk work. The setters go through one
 * helper that emits changed() when a value differs, while the requests only add to public counters
 * and lists that a test reads afterwards. The one request that alters the state is chooseHome(),
 * which can grant write access.
 */
#pragma once

#include "Screens/Safety/CleanupService.h"

#include <QStringList>

// A cleaner for tests and gallery pages: its state is set in code, and it records what it was
// asked to do. Measuring changes nothing; the Home dialog answers `chooseAnswer`.
class FakeCleanupService final : public CleanupService {
    Q_OBJECT
public:
    // One request to trash(): the paths in the order given, and the key passed along with them.
    struct TrashCall {
        QStringList paths;
        QString key;
    };

    using CleanupService::CleanupService;

    QList<CleanupItem> items() const override { return m_items; }
    bool isMeasuring() const override { return m_measuring; }
    QSet<QString> busy() const override { return m_busy; }
    qint64 freedTotal() const override { return m_freed; }
    bool hasWriteAccess() const override { return m_write; }
    bool hasReadAccess() const override { return m_read; }

    void setItems(QList<CleanupItem> items) { set(m_items, std::move(items)); }
    void setMeasuring(bool value) { set(m_measuring, value); }
    void setBusy(QSet<QString> value) { set(m_busy, std::move(value)); }
    void setFreedTotal(qint64 value) { set(m_freed, value); }
    void setWriteAccess(bool value) { set(m_write, value); }
    void setReadAccess(bool value) { set(m_read, value); }

    // A true answer goes through the setter, so changed() is emitted if access was not there yet.
    // A false answer leaves access granted earlier in place.
    QCoro::Task<bool> chooseHome() override
    {
        ++chooseCalls;
        if (chooseAnswer)
            setWriteAccess(true);
        co_return chooseAnswer;
    }
    QCoro::Task<> measure() override
    {
        ++measureCalls;
        co_return;
    }
    // Only the call is recorded: items, busy keys and the freed total stay as they were, so a test
    // that needs them to move must set them itself.
    QCoro::Task<> trash(QList<CleanupFile> files, QString key) override
    {
        TrashCall call{{}, key};
        for (const CleanupFile &file : files)
            call.paths.append(file.path());
        trashCalls.append(call);
        co_return;
    }
    void reveal(const CleanupItem &item) override { revealed.append(item.id); }
    void revealFile(const QString &path) override { revealedFiles.append(path); }

    // Set directly and without a signal, unlike the state behind the setters.
    bool chooseAnswer = false;
    int chooseCalls = 0;
    int measureCalls = 0;
    QList<TrashCall> trashCalls;
    QStringList revealed;
    QStringList revealedFiles;

private:
    // Both parameters deduce the same T, so a value must have exactly the field's type. Setting an
    // equal value is silent, which lets tests count real changes.
    template <typename T>
    void set(T &field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        Q_EMIT changed();
    }

    QList<CleanupItem> m_items;
    bool m_measuring = false;
    QSet<QString> m_busy;
    qint64 m_freed = 0;
    bool m_write = false;
    bool m_read = false;
};
