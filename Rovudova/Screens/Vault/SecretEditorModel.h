#pragma once

#include "Detection/Detection.h"
#include "Model/Secret.h"
#include "Screens/Vault/EditorFieldList.h"
#include "Vault/SecretSuggestion.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clipboard;
class LanguageSwitcher;
class Clock;
class OneShotTimer;
class Toaster;
class UserDefaults;
class VaultStore;

// The secret editor: the one form that adds a key (quick save) or changes a stored one
// (edit). It works on a private copy, the draft, and touches the vault only in save(); the
// presenter closes the sheet when `closed` comes, which every way out emits (the close
// button with nothing, a save with the stored key).
//
// The value box with its live detection, the extra fields, the kind, rotation, expiry and
// note sections read and write the same draft: ingest() and applyDetection() are where the
// live detection merges what it recognised.
class SecretEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Quick save: an AppRouter quick-save request (its text and suggestion fill the form).
    Q_PROPERTY(QVariant request READ request WRITE setRequest NOTIFY modeChanged)
    // Edit: the identity of the stored key; the draft is the key as stored when this was set.
    Q_PROPERTY(QString secretId READ secretId WRITE setSecretId NOTIFY modeChanged)
    Q_PROPERTY(bool editing READ isEditing NOTIFY modeChanged)

    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY textsChanged)
    // A BeChot.Mood: proud while the applied detection is more than 0.7 sure.
    Q_PROPERTY(int mood READ mood NOTIFY detectionChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY draftChanged)

    // The value input's text; the draft's value is what will be stored.
    Q_PROPERTY(QString rawInput READ rawInput NOTIFY draftChanged)
    Q_PROPERTY(bool valueFocused READ valueFocused WRITE setValueFocused NOTIFY valueFocusedChanged)

    // The value box: the input shows the value in clear while this is on (the eye).
    Q_PROPERTY(bool showValue READ showValue NOTIFY showValueChanged)
    // The generator's popover under its button; closing the popover writes false.
    Q_PROPERTY(bool showGenerator READ showGenerator WRITE setShowGenerator NOTIFY showGeneratorChanged)
    // Two key beginnings of the catalogue and "mật khẩu".
    Q_PROPERTY(QString valuePlaceholder READ valuePlaceholder NOTIFY textsChanged)
    // The strength bar under the box: a password is being entered.
    Q_PROPERTY(bool showsStrengthBar READ showsStrengthBar NOTIFY draftChanged)

    // The detection card: shown for a quick save while a detection is applied.
    Q_PROPERTY(bool showsDetection READ showsDetection NOTIFY detectionChanged)
    Q_PROPERTY(QString detectionTitle READ detectionTitle NOTIFY detectionChanged)
    Q_PROPERTY(QString detectionIcon READ detectionIcon NOTIFY detectionChanged)
    Q_PROPERTY(QStringList detectionNotes READ detectionNotes NOTIFY detectionChanged)
    // Where the suggestion came from: { text, icon, danger }, or none.
    Q_PROPERTY(QVariantMap originLine READ originLine NOTIFY detectionChanged)
    // Another stored key holds the same value: the warning under the box names it.
    Q_PROPERTY(bool hasDuplicate READ hasDuplicate NOTIFY duplicateChanged)
    Q_PROPERTY(QString duplicateName READ duplicateName NOTIFY duplicateChanged)

    // The identity card. Writing the name or the environment name marks it as the user's.
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY draftChanged)
    Q_PROPERTY(QString envNameText READ envNameText WRITE setEnvNameText NOTIFY draftChanged)
    Q_PROPERTY(QString service READ service WRITE setService NOTIFY draftChanged)
    // { value, title, icon }: "Tự do" (""), then the catalogue's providers by id.
    Q_PROPERTY(QVariantList serviceOptions READ serviceOptions NOTIFY textsChanged)
    Q_PROPERTY(bool nameTouched READ nameTouched NOTIFY draftChanged)
    Q_PROPERTY(bool envTouched READ envTouched NOTIFY draftChanged)

    // The footer's vault picker: shown for a quick save while a team may be written to.
    Q_PROPERTY(bool showsVaultPicker READ showsVaultPicker NOTIFY teamsChanged)
    // { value, title, icon }: the personal vault (""), then each team the user may change.
    Q_PROPERTY(QVariantList vaultOptions READ vaultOptions NOTIFY teamsChanged)
    // The draft's team, "" for the personal vault.
    Q_PROPERTY(QString teamKey READ teamKey WRITE setTeamKey NOTIFY draftChanged)
    // The setting "clearAfterQuickSave", written at once.
    Q_PROPERTY(bool clearAfterSave READ clearAfterSave WRITE setClearAfterSave NOTIFY clearAfterSaveChanged)

    // The extra fields: the rows of the draft's list, and the menu's templates
    // ({ label, suffix, isSecret, icon }; their labels are the same in every language).
    Q_PROPERTY(EditorFieldList *fieldRows READ fieldRows CONSTANT)
    Q_PROPERTY(bool hasFields READ hasFields NOTIFY draftChanged)
    Q_PROPERTY(QVariantList fieldTemplates READ fieldTemplateOptions CONSTANT)

    // The kind chips: the draft's kind by its raw value, and { value, title, icon } per kind.
    Q_PROPERTY(QString kind READ kindValue NOTIFY draftChanged)
    Q_PROPERTY(QVariantList kindOptions READ kindOptions NOTIFY textsChanged)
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
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY draftChanged)

public:
    using TimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;

    struct Services {
        VaultStore &store;
        Clipboard &clipboard;
        Toaster &toaster;
        UserDefaults &defaults;
        const Clock &clock;
        // The pause before the downloaded file is offered to the Trash.
        TimerFactory makeTimer;
        std::function<bool(const QString &path)> fileExists;
        // The suggestion panel's offer to move a downloaded file to the Trash.
        std::function<void(const QString &path)> offerDownloadedFile;
        // Told in quick-save mode whether the user changed the draft (the router then keeps a
        // new request waiting instead of replacing it).
        std::function<void(bool edited)> draftEdited = {};
        // The texts are made again at its switches; none: they are not.
        LanguageSwitcher *language = nullptr;
    };

    enum class Mode { quickSave, edit };

    static constexpr const char *clearAfterSaveKey = "clearAfterQuickSave";
    // What a switched-on expiry proposes: this many calendar days from now.
    static constexpr int defaultExpiryDays = 90;

    struct FieldTemplate {
        QString label;
        QString suffix;
        bool isSecret = false;
    };
    // The nine companion values the menu offers, in its order.
    static const QList<FieldTemplate> &fieldTemplates();
    // The periods the rotation control offers; 0 is none.
    static const QList<int> &rotationChoices();
    // From the save to the Trash offer for the file the key came from.
    static constexpr std::chrono::milliseconds downloadOfferDelay{600};

    // The window's services (AppServices) with the shared clock.
    explicit SecretEditorModel(QObject *parent = nullptr);
    explicit SecretEditorModel(Services services, QObject *parent = nullptr);
    ~SecretEditorModel() override;

    // A fresh state for the mode: a quick save of this text or suggestion, or an edit of the
    // stored key (none when it is not stored).
    void startQuickSave(std::optional<QString> text, std::optional<SecretSuggestion> suggestion);
    bool startEdit(const QUuid &id);

    QVariant request() const;
    void setRequest(const QVariant &request);
    QString secretId() const;
    void setSecretId(const QString &id);

    Mode mode() const { return m_mode; }
    bool isEditing() const { return m_mode == Mode::edit; }
    const Secret &draft() const { return m_draft; }
    // The draft or the value box differs from what the editor opened with (after prefill).
    bool isEdited() const { return m_draft != m_openedDraft || m_rawInput != m_openedRawInput; }
    const std::optional<Detection> &detection() const { return m_detection; }
    const std::optional<SecretSuggestion> &suggestion() const { return m_suggestion; }

    QString title() const;
    QString subtitle() const;
    QString saveTitle() const;
    int mood() const;
    bool canSave() const;

    const QString &rawInput() const { return m_rawInput; }
    bool valueFocused() const { return m_valueFocused; }
    void setValueFocused(bool focused);

    QString nameText() const { return m_draft.name; }
    void setNameText(const QString &text);
    QString envNameText() const { return m_draft.envName; }
    void setEnvNameText(const QString &text);
    QString service() const { return m_draft.service; }
    void setService(const QString &service);
    QVariantList serviceOptions() const;
    bool nameTouched() const { return m_nameTouched; }
    bool envTouched() const { return m_envTouched; }

    bool showsVaultPicker() const;
    QVariantList vaultOptions() const;
    QString teamKey() const { return m_draft.team.value_or(QString()); }
    void setTeamKey(const QString &key);
    bool clearAfterSave() const;
    void setClearAfterSave(bool clear);

    // The extra fields. Rows are named by the field's identity.
    EditorFieldList *fieldRows() const { return m_fieldRows; }
    bool hasFields() const { return m_draft.fields && !m_draft.fields->isEmpty(); }
    QVariantList fieldTemplateOptions() const;
    QList<SecretField> draftFields() const { return m_draft.fields.value_or(QList<SecretField>()); }
    // An empty list is stored as none.
    void setDraftFields(QList<SecretField> fields);
    // What a template's suffix follows: the service's identity, else the environment name
    // without its ending (_API_KEY, _TOKEN, …), with "_"; empty without either.
    QString envNameStem() const;
    // A menu item: a field named from the stem and the suffix (none for an empty suffix), last.
    Q_INVOKABLE void addField(const QString &label, const QString &suffix, bool isSecret);
    void appendField(const QString &label, const QString &envName, bool isSecret);
    Q_INVOKABLE void removeField(const QString &fieldId);
    Q_INVOKABLE void toggleFieldSecret(const QString &fieldId);
    Q_INVOKABLE void setFieldLabel(const QString &fieldId, const QString &label);
    // Written through the environment-name filter.
    Q_INVOKABLE void setFieldEnvName(const QString &fieldId, const QString &text);
    Q_INVOKABLE void setFieldValue(const QString &fieldId, const QString &value);

    // Kind, rotation, expiry and note.
    QString kindValue() const { return SecretKinds::rawValue(m_draft.kind); }
    QVariantList kindOptions() const;
    void setKind(SecretKind kind);
    // A raw kind value; an unknown one changes nothing.
    Q_INVOKABLE void setKind(const QString &kind);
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
    QString note() const { return m_draft.note; }
    void setNote(const QString &note);
    // The zone whose calendar days the expiry counts (the system's unless a test sets one).
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }

    bool showValue() const { return m_showValue; }
    bool showGenerator() const { return m_showGenerator; }
    void setShowGenerator(bool shown);
    QString valuePlaceholder() const;
    bool showsStrengthBar() const { return m_draft.kind == SecretKind::password && !m_rawInput.isEmpty(); }

    bool showsDetection() const { return !isEditing() && m_detection.has_value(); }
    QString detectionTitle() const;
    QString detectionIcon() const;
    QStringList detectionNotes() const;
    QVariantMap originLine() const;
    // The first stored key other than the draft whose value is the draft's (compared as
    // canonically equivalent text); none for an empty value.
    std::optional<Secret> duplicateOf() const;
    bool hasDuplicate() const { return m_duplicate.has_value(); }
    QString duplicateName() const { return m_duplicate.value_or(QString()); }

    // The environment-name filter (the one that derives a missing name from the display name).
    Q_INVOKABLE QString sanitizeEnvName(const QString &text) const { return Secret::derivedEnvName(text); }
    // Spaces, tabs and the other space separators gone from both ends; line breaks stay.
    static QString trimmedHorizontally(const QString &text);

    // The appear action: fills the form from the suggestion or the text, else puts the caret
    // in the value input. Nothing in edit mode.
    Q_INVOKABLE void prefill();
    // The value input changed to `text`.
    Q_INVOKABLE void valueEdited(const QString &text);
    // Recognises `text` and merges it into the draft: typed text keeps the user's characters
    // (only a leading NAME= of a quick save is split off); a pasted block of several
    // NAME=value pairs becomes one key with the other pairs as its fields.
    void ingest(const QString &text, bool fromTyping);
    void applyDetection(const Detection &detection, bool fromTyping);

    // The value box's buttons.
    Q_INVOKABLE void openGenerator() { setShowGenerator(true); }
    Q_INVOKABLE void useGeneratedPassword(const QString &password);
    // Ingests the clipboard's text; nothing when it holds none.
    Q_INVOKABLE void pasteFromClipboard();
    Q_INVOKABLE void toggleShowValue();

    // Stores the draft. True when the vault file holds it: then the toast is shown and
    // `closed` emitted with it. Otherwise the form stays as it is, with the store's error in a
    // toast, and nothing else changes (the clipboard may hold the only other copy).
    Q_INVOKABLE bool save();
    // The header's close button (and Escape): `closed` with nothing.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void modeChanged();
    void textsChanged();
    void detectionChanged();
    void draftChanged();
    void valueFocusedChanged();
    void teamsChanged();
    void clearAfterSaveChanged();
    void showValueChanged();
    void showGeneratorChanged();
    void duplicateChanged();
    void hasExpiryChanged();
    // Every way out: the stored key's identity after a save, "" when nothing was saved.
    void closed(const QString &savedSecret);

private:
    void reset(Mode mode, Secret draft);
    QString failureText() const;
    void offerDownloadCleanup(const QString &path) const;
    void ingestTyped(const QString &text);
    void mergePairs(const Detection &whole, const QList<Detection::Pair> &pairs);
    void setShowValue(bool shown);
    // After every change of the draft: the form follows, and so does the duplicate warning.
    void draftDidChange();
    void reportEdited() const;
    void updateDuplicate();
    // The draft's field with that identity (a text from the rows), or none.
    SecretField *fieldWithId(const QString &fieldId);

    Services m_services;
    Mode m_mode = Mode::quickSave;
    std::optional<SecretSuggestion> m_suggestion;
    std::optional<QString> m_text;
    Secret m_draft;
    // What the editor opened with, which isEdited() compares against.
    Secret m_openedDraft;
    QString m_openedRawInput;
    QString m_rawInput;
    std::optional<Detection> m_detection;
    bool m_valueFocused = false;
    bool m_nameTouched = false;
    bool m_envTouched = false;
    bool m_hasExpiry = false;
    bool m_showValue = false;
    bool m_showGenerator = false;
    std::optional<QString> m_duplicate;
    EditorFieldList *m_fieldRows = new EditorFieldList(this);
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    // What the editor itself did to the applied detection: the pairs it merged, the name it
    // split off a typed text.
    qsizetype m_mergedCount = 0;
    std::optional<QString> m_splitName;
    // The stored values in canonical form, each with the places of the first two keys that
    // hold it (enough to pass over the draft's own); made again at the first look after the
    // store changed.
    struct ValuePlaces {
        qsizetype first = -1;
        qsizetype second = -1;
    };
    mutable QHash<QString, ValuePlaces> m_valuePlaces;
    mutable bool m_valuePlacesValid = false;
};
