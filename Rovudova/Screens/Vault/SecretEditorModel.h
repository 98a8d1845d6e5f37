#pragma once

#include "Detection/Detection.h"
#include "Model/Secret.h"
#include "Screens/Vault/EditorDatesModel.h"
#include "Screens/Vault/EditorDetectionModel.h"
#include "Screens/Vault/EditorDraft.h"
#include "Screens/Vault/EditorFieldsModel.h"
#include "Screens/Vault/EditorFooterModel.h"
#include "Screens/Vault/EditorIdentityModel.h"
#include "Screens/Vault/EditorValueModel.h"
#include "Vault/SecretSuggestion.h"

#include <QObject>
#include <QString>
#include <QVariant>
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
// Each section of the form has a small model of its own (`valueBox`, `detection`, `identity`,
// `fields`, `dates`, `footer`) over the draft they share (EditorDraft). This class keeps what
// the form opened with (isEdited()), the mode, the header, whether it may be saved and the
// save, and has the whole form follow each change of the draft. ingest() and applyDetection()
// are where the live detection merges what it recognised into every section at once.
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

    // The form's sections, from the top.
    Q_PROPERTY(EditorValueModel *valueBox READ valueBox CONSTANT)
    Q_PROPERTY(EditorDetectionModel *detection READ detection CONSTANT)
    Q_PROPERTY(EditorIdentityModel *identity READ identity CONSTANT)
    Q_PROPERTY(EditorFieldsModel *fields READ fields CONSTANT)
    Q_PROPERTY(EditorDatesModel *dates READ dates CONSTANT)
    Q_PROPERTY(EditorFooterModel *footer READ footer CONSTANT)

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
    const Secret &draft() const { return m_state->secret(); }
    // The draft or the value box differs from what the editor opened with (after prefill).
    bool isEdited() const { return draft() != m_openedDraft || rawInput() != m_openedRawInput; }
    const std::optional<Detection> &appliedDetection() const { return m_state->detection(); }
    const std::optional<SecretSuggestion> &suggestion() const { return m_state->suggestion(); }

    QString title() const;
    QString subtitle() const;
    QString saveTitle() const;
    int mood() const;
    bool canSave() const;

    EditorValueModel *valueBox() const { return m_valueBox; }
    EditorDetectionModel *detection() const { return m_detectionCard; }
    EditorIdentityModel *identity() const { return m_identity; }
    EditorFieldsModel *fields() const { return m_fields; }
    EditorDatesModel *dates() const { return m_dates; }
    EditorFooterModel *footer() const { return m_footer; }

    // The value input's text; the draft's value is what will be stored.
    const QString &rawInput() const { return m_state->rawInput(); }

    // Spaces, tabs and the other space separators gone from both ends; line breaks stay.
    static QString trimmedHorizontally(const QString &text);

    // The appear action: fills the form from the suggestion or the text, else puts the caret
    // in the value input. Nothing in edit mode.
    Q_INVOKABLE void prefill();
    // The value input changed to `text`.
    void valueEdited(const QString &text);
    // Recognises `text` and merges it into the draft: typed text keeps the user's characters
    // (only a leading NAME= of a quick save is split off); a pasted block of several
    // NAME=value pairs becomes one key with the other pairs as its fields.
    void ingest(const QString &text, bool fromTyping);
    void applyDetection(const Detection &detection, bool fromTyping);
    // The generator's password becomes the value (copied, with a toast), and a new key a
    // password named as one.
    void useGeneratedPassword(const QString &password);
    // Ingests the clipboard's text; nothing when it holds none.
    void pasteFromClipboard();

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
    // Every way out: the stored key's identity after a save, "" when nothing was saved.
    void closed(const QString &savedSecret);

private:
    void reset(Mode mode, Secret draft);
    QString failureText() const;
    void offerDownloadCleanup(const QString &path) const;
    void ingestTyped(const QString &text);
    void mergePairs(const Detection &whole, const QList<Detection::Pair> &pairs);
    // After every change of the draft: the form follows, and so do the duplicate warning and
    // the router's view of whether the draft was edited.
    void draftDidChange();
    void reportEdited() const;

    Services m_services;
    Mode m_mode = Mode::quickSave;
    std::optional<QString> m_text;
    // What the editor opened with, which isEdited() compares against.
    Secret m_openedDraft;
    QString m_openedRawInput;
    // The draft and what was applied to it, which the sections share.
    EditorDraft *m_state = nullptr;
    EditorValueModel *m_valueBox = nullptr;
    EditorDetectionModel *m_detectionCard = nullptr;
    EditorIdentityModel *m_identity = nullptr;
    EditorFieldsModel *m_fields = nullptr;
    EditorDatesModel *m_dates = nullptr;
    EditorFooterModel *m_footer = nullptr;
};
