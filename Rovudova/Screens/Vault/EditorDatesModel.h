#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clock;
class EditorDraft;

// The editor's dates: the rotation reminder (none or one of the periods) and the expiry
// switch with its date, counted in calendar days of a time zone.
class EditorDatesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SecretEditorModel.dates gives it")
    // The rotation period in days, 0 for none; a stored period that is not among the choices
    // reads as it is (no segment marked) and stays until another is chosen.
    Q_PROPERTY(int rotateEveryDays READ rotateEveryDaysValue WRITE setRotateEveryDays NOTIFY draftChanged)
    Q_PROPERTY(QVariantList rotationChoices READ rotationChoiceList CONSTANT)
    // { value, title } per choice, in the language of the moment.
    Q_PROPERTY(QVariantList rotationOptions READ rotationOptions NOTIFY textsChanged)
    // The expiry switch; switching it runs expiryToggled.
    Q_PROPERTY(bool hasExpiry READ hasExpiry WRITE setHasExpiry NOTIFY hasExpiryChanged)
    // The draft's expiry, or now when it has none.
    Q_PROPERTY(QDateTime expiryDate READ expiryDateValue WRITE setExpiryDate NOTIFY draftChanged)

public:
    // What a switched-on expiry proposes: this many calendar days from now.
    static constexpr int defaultExpiryDays = 90;
    // The periods the rotation control offers; 0 is none.
    static const QList<int> &rotationChoices();

    EditorDatesModel(EditorDraft &draft, const Clock &clock, QObject *parent);

    int rotateEveryDaysValue() const;
    void setRotateEveryDays(int days);
    QVariantList rotationChoiceList() const;
    QVariantList rotationOptions() const;
    // "Không" for 0, else "<n> ngày", in the chosen language.
    Q_INVOKABLE QString rotationTitle(int days) const;

    bool hasExpiry() const { return m_hasExpiry; }
    void setHasExpiry(bool on);
    // Switched on: a draft without a date gets now + 90 calendar days (the time of day kept);
    // switched off: no date.
    void expiryToggled(bool on);
    QDateTime expiryDateValue() const;
    void setExpiryDate(const QDateTime &date);
    // The zone whose calendar days the expiry counts (the system's unless a test sets one).
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }
    // A new form: the switch shows whether the draft has a date.
    void reset(bool hasExpiry);

Q_SIGNALS:
    void draftChanged();
    void textsChanged();
    void hasExpiryChanged();

private:
    EditorDraft &m_draft;
    const Clock &m_clock;
    bool m_hasExpiry = false;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};
