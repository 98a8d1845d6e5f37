#pragma once

#include "Screens/Safety/CleanupService.h"

#include <QPointer>

class DiskCleaner;
class FileManager;
class LeakScanner;
class UserDefaults;

// The cleanup sheet's cleaner in the application and the UI test host: DiskCleaner, the file
// manager for single files, and the leak scanner's read grant, which without a scanner is
// read from the setting the scanner keeps it in.
class DiskCleanupService final : public CleanupService {
    Q_OBJECT
public:
    // The collaborators must outlive the service; `scanner` may be none.
    DiskCleanupService(DiskCleaner &cleaner, FileManager &fileManager, UserDefaults &defaults, LeakScanner *scanner,
                       QObject *parent = nullptr);

    QList<CleanupItem> items() const override;
    bool isMeasuring() const override;
    QSet<QString> busy() const override;
    qint64 freedTotal() const override;
    bool hasWriteAccess() const override;
    bool hasReadAccess() const override;

    QCoro::Task<bool> chooseHome() override;
    QCoro::Task<> measure() override;
    QCoro::Task<> trash(QList<CleanupFile> files, QString key) override;
    void reveal(const CleanupItem &item) override;
    void revealFile(const QString &path) override;

private:
    DiskCleaner &m_cleaner;
    FileManager &m_fileManager;
    UserDefaults &m_defaults;
    QPointer<LeakScanner> m_scanner;
};
