#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QVariant>

#include <optional>

// The settings store: one JSON file (settings.json in the config folder) that keeps the type
// of every value (bool, int, double, text, date, data, list, dictionary), so a reader can
// tell a stored text "60" from the number 60. Written atomically on every change. Reads are
// safe from any thread; valueChanged(key) is emitted on the thread that made the change.
class UserDefaults final : public QObject {
    Q_OBJECT
public:
    explicit UserDefaults(QString filePath, QObject *parent = nullptr);

    // Where the application's store lives: <config folder>/settings.json.
    static QString applicationPath();

    QString filePath() const { return m_path; }

    bool contains(const QString &key) const;
    // An invalid QVariant when the key is missing. Ints come back as qint64, lists as
    // QVariantList, dictionaries as QVariantMap, dates as UTC QDateTime, data as QByteArray.
    QVariant value(const QString &key) const;
    // Stores a value; false (and nothing changes) when its type can't be stored or the file
    // can't be written (lastError says why). Setting the same value again writes nothing.
    bool setValue(const QString &key, const QVariant &value);
    bool remove(const QString &key);

    // An integer when the stored value is a number with an exact integer value (or a
    // boolean), else the default. A stored text is never parsed.
    qint64 intOrDefault(const QString &key, qint64 defaultValue) const;
    // A boolean when the stored value is a boolean (or the number 0 or 1), else the default.
    bool boolOrDefault(const QString &key, bool defaultValue) const;
    // The stored text, or the default for a missing key or another type.
    QString stringOrDefault(const QString &key, const QString &defaultValue = {}) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QDateTime> dateValue(const QString &key) const;
    std::optional<QByteArray> dataValue(const QString &key) const;

    QString lastError() const;

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    void load();
    bool persist(const QHash<QString, QVariant> &values);

    QString m_path;
    mutable QReadWriteLock m_lock;
    QHash<QString, QVariant> m_values;
    QString m_lastError;
    // The file on disk could not be read back: it is moved aside before the next write.
    bool m_setAsidePending = false;
};
